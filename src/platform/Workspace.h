#pragma once

#include <QString>

// The desktop's file manager and default applications, for local files.
namespace Workspace {

// Opens a file manager window with the file selected; where the desktop offers no such call, opens the folder
// that holds the file.
void reveal(const QString &path);
// Whether handing the file to its default application could run code: a file with an execute bit, one whose
// content type is a program, a script, a desktop launcher, an installer or shortcut (Java Web Start, Flatpak,
// Snap, Internet shortcut), or a page or drawing whose scripts a browser would run (HTML, SVG).
bool runsWhenOpened(const QString &path);

} // namespace Workspace
