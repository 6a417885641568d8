#pragma once

#include <QIcon>
#include <QMimeType>
#include <QString>

struct Attachment;

// The icon of a file's type, from the desktop's icon theme; where the theme has none (or there is no theme,
// as on the offscreen platform) a plain page drawn by the program. The desktop's type registry decides the
// type; the program keeps no table of its own.
namespace FileIcon {

// The type of an attachment: its MIME type when the registry knows it (names compared exactly, so
// "IMAGE/PNG" is not known), else the type of its name's extension (the text after the last dot of the
// name, none without a dot), else generic data (application/octet-stream).
QMimeType type(const QString &mimeType, const QString &filename);
QMimeType type(const Attachment &attachment);

// The theme's icon for the type, else for the type's generic icon, else the theme's generic file icon,
// else the drawn page.
QIcon icon(const QMimeType &type);
QIcon icon(const Attachment &attachment);

} // namespace FileIcon
