#pragma once

#include <QString>

// The desktop's file manager and default applications, for local files.
namespace Workspace {

// Opens a file manager window with the file selected; where the desktop offers no such call, opens the folder
// that holds the file.
void reveal(const QString &path);
// Whether handing the file to its default application could run it as a program: a file with an execute bit,
// or one whose content type is a program, a script or a desktop launcher.
bool runsWhenOpened(const QString &path);

} // namespace Workspace
