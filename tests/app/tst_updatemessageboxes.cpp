/*
 * Shows alerts through UpdateMessageBoxes and checks what the user would see and which answer
 * comes back. Each test first arms whenOpen, then waits on show() through settle: the poll timer
 * fires during that wait, finds the box and presses a button or key, which lets the wait end. What
 * the callback read from the box is compared only afterwards.
 */
#include "app/UpdateMessageBoxes.h"
#include "support/Settled.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Lets QFETCH and the test table carry these types, which QVariant must know.
Q_DECLARE_METATYPE(UpdateAlert)
Q_DECLARE_METATYPE(std::optional<int>)

// The alerts of a menu check as real message boxes, answered as a user would.
class UpdateMessageBoxesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alert_answersWithTheButtonChosen_data();
    void alert_answersWithTheButtonChosen();
    void alert_showsOutsideTextAsItIs();
};

namespace {

QMessageBox *openBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A hidden box is passed over, so one already answered but not yet destroyed is not taken
        // for the new one.
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Once a box is on screen, hands it to act: the alert is opened, not run, so the test's own loop goes on.
void whenOpen(std::function<void(QMessageBox *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QMessageBox *box = openBox()) {
            // Deferred because this lambda belongs to the timer's connection: deleting the timer
            // here would destroy the captures still in use.
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(10);
}

UpdateAlert readyAlert()
{
    // The order of the labels matters: the answer is an index into them, 0 for installing and 1
    // for later.
    return UpdateAlert{u"Kestrelux 2.0 est prêt à être installé"_qs,
                       u"Une nouvelle palette"_qs,
                       UpdateAlert::Style::information,
                       {u"Redémarrer et installer"_qs, u"Plus tard"_qs}};
}

} // namespace

void UpdateMessageBoxesTest::alert_answersWithTheButtonChosen_data()
{
    QTest::addColumn<UpdateAlert>("alert");
    // A button's text, or the name of a key.
    QTest::addColumn<QString>("press");
    QTest::addColumn<std::optional<int>>("answer");
    const UpdateAlert upToDate{u"Kestrelux est à jour"_qs,
                               u"Tu utilises la dernière version (1.0 (10))."_qs,
                               UpdateAlert::Style::information,
                               {}};
    QTest::newRow("install") << readyAlert() << u"Redémarrer et installer"_qs << std::optional(0);
    QTest::newRow("later") << readyAlert() << u"Plus tard"_qs << std::optional(1);
    QTest::newRow("Return chooses the first") << readyAlert() << u"Return"_qs << std::optional(0);
    QTest::newRow("Escape chooses later") << readyAlert() << u"Escape"_qs << std::optional(1);
    // With no labels of its own the alert has no index to give, so the answer is an empty
    // optional, distinct from 0.
    QTest::newRow("the platform's own button") << upToDate << u"Return"_qs << std::optional<int>();
}

void UpdateMessageBoxesTest::alert_answersWithTheButtonChosen()
{
    QFETCH(UpdateAlert, alert);
    QFETCH(QString, press);
    QFETCH(std::optional<int>, answer);
    UpdateMessageBoxes boxes;
    QString title;
    whenOpen([press, &title](QMessageBox *box) {
        // Read before anything is pressed, while the box is still open.
        title = box->text();
        if (press == u"Return" || press == u"Escape") {
            QTest::keyClick(box, press == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == press)
                button->click();
        }
    });

    const Settled<std::optional<int>> chosen = settle(boxes.show(alert));

    QVERIFY(!chosen.error);
    // The answer is itself optional, so an empty one is a valid result here, not a failure.
    QCOMPARE(*chosen.value, answer);
    QCOMPARE(title, alert.title);
}

void UpdateMessageBoxesTest::alert_showsOutsideTextAsItIs()
{
    UpdateMessageBoxes boxes;
    const UpdateAlert failure{
        u"Mise à jour impossible"_qs, u"<b>refusé</b> & **non**"_qs, UpdateAlert::Style::warning, {}};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts at a value the final comparison rejects, so a label that is not found fails the test.
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    whenOpen([&](QMessageBox *box) {
        icon = box->icon();
        // Qt's internal name for the label holding the informative text.
        const auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_qs);
        format = informative ? informative->textFormat() : Qt::AutoText;
        text = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });

    std::move(settle(boxes.show(failure))).result();

    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, failure.text);
}

QTEST_MAIN(UpdateMessageBoxesTest)
#include "tst_updatemessageboxes.moc"
