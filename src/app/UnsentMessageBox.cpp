/*
 * Builds the warning from the report's heading and details, both forced to plain text.
 */
#include "app/UnsentMessageBox.h"

#include <QLabel>
#include <QMessageBox>

namespace UnsentMessageBox {

QMessageBox *make(const UnsentReport &report, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(UnsentReport::title());
    box->setTextFormat(Qt::PlainText);
    box->setText(report.heading());
    box->setInformativeText(report.details());
    // The box's text format does not cover this label, which exists only once a non-empty
    // informative text is set.
    if (auto *details = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

} // namespace UnsentMessageBox
