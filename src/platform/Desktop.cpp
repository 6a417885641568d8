/*
 * Passes clipboard, address and focus requests straight to Qt, keeping no state of its own.
 */
#include "platform/Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

namespace Desktop {

void copyText(const QString &text)
{
    // Clipboard mode leaves the separate mouse selection of X11 untouched.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

bool openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool isApplicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace Desktop
