#pragma once

#include <QString>
#include <QStringList>

// The swap of the installed application folder for a new one, done by a shell once the application has
// ended: a running program cannot safely replace itself. The script is one fixed text; the paths reach it as
// positional arguments only, so that no character in them (quotes, "$(…)", line ends) can change what runs.
//
// The script waits until it can take the lock file that the application holds until it ends, puts the
// installed folder aside, renames the staged folder (on the same file system) into its place, puts the old
// one back when that fails, removes what is left over and starts whatever application is then installed.
namespace Installer {

// The script's text, for `sh -c` with the arguments: lock file, installed folder, staged folder, backup.
const QString &script();
// The arguments of /bin/sh that run the script for these paths.
QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &backup);
// Starts the script on its own, detached from the application, which it outlives. Throws PlatformError when
// the shell cannot be started.
void launch(const QString &lock, const QString &app, const QString &staged, const QString &backup);

} // namespace Installer
