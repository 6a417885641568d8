#pragma once

#include <QString>
#include <QStringList>

// The swap of the installed application folder for a new one, done by a shell once the application has
// ended: a running program cannot safely replace itself. The script is one fixed text; the paths reach it as
// positional arguments only, so that no character in them (quotes, "$(…)", line ends) can change what runs.
//
// The script waits until it can take the lock file that the application holds until it ends, and keeps it
// while it works; it exchanges the staged folder (on the same file system) with the installed one in a single
// step, so that an application is in place whenever the script stops, then starts the application that is
// then installed while it removes whichever copy is left under the staged name. Its tools are named by
// absolute path: the application's PATH chooses none of them.
namespace Installer {

// The script's text, for `sh -c` with the arguments: lock file, installed folder, staged folder, and the
// program that exchanges two folders (kestrelux-exchange, beside the running executable).
const QString &script();
// The arguments of /bin/sh that run the script for these paths.
QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &exchangeTool);
// Starts the script on its own, detached from the application, which it outlives. Throws PlatformError when
// the shell cannot be started.
void launch(const QString &lock, const QString &app, const QString &staged, const QString &exchangeTool);

} // namespace Installer
