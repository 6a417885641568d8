/*
 * Reads the clipboard afresh at each call and answers with an empty result, never an error, when
 * it has nothing suitable.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Pasteboard {

QList<QUrl> fileUrls()
{
    QList<QUrl> files;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard becomes null data, so the one test below covers both cases.
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

QImage image()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image(QClipboard::Clipboard) : QImage();
}

} // namespace Pasteboard
