#include "app/UpdateMessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroSignal>

namespace {

// The box of one alert, deleted once its answer is read. Not deleted on close: the answer reaches the
// waiting task through a queued call, which a box already deleted would never make.
struct OpenBox
{
    QPointer<QMessageBox> box;
    ~OpenBox()
    {
        if (box)
            box->deleteLater();
    }
};

} // namespace

QCoro::Task<std::optional<int>> UpdateMessageBoxes::show(UpdateAlert alert)
{
    const OpenBox open{new QMessageBox(QApplication::activeWindow())};
    QMessageBox *const box = open.box;
    box->setIcon(alert.style == UpdateAlert::Style::warning ? QMessageBox::Warning
                                                            : QMessageBox::Information);
    // Versions, notes and failure messages come from outside: shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.title);
    box->setInformativeText(alert.text);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (const QString &title : std::as_const(alert.buttons)) {
        QString label = title;
        label.replace(u'&', QStringLiteral("&&"));
        // The first button answers Return, the last one Escape.
        const bool first = buttons.isEmpty();
        QPushButton *button =
            box->addButton(label, first ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (first)
            box->setDefaultButton(button);
        buttons.append(button);
    }
    if (buttons.isEmpty())
        box->setStandardButtons(QMessageBox::Ok);
    box->open();

    co_await qCoro(box, &QDialog::finished);
    if (!open.box)
        co_return std::nullopt;
    const qsizetype chosen = buttons.indexOf(open.box->clickedButton());
    if (chosen < 0)
        co_return std::nullopt;
    co_return int(chosen);
}
