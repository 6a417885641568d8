#pragma once

#include <QImage>
#include <QList>
#include <QUrl>

// What the desktop's clipboard holds for a paste into an issue.
namespace Pasteboard {

// The local files the clipboard holds (a file manager's copy), in order; web addresses are left out.
QList<QUrl> fileUrls();
// The picture the clipboard holds (a screenshot, an image copied in a browser); a null image when none.
QImage image();

} // namespace Pasteboard
