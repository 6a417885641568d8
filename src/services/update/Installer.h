#pragma once

#include <QString>
#include <QStringList>

// The swap of the installed application folder for a new one, done by a shell once the application has
// ended: a running program cannot safely replace itself. The script is one fixed text; the paths reach it as
// positional arguments only, so that no character in them (quotes, "$(…)", line ends) can change what runs.
//
// The script first takes the relaunch lock, which it keeps until the copy it starts lets go of it, and tells
// a start meanwhile that a new copy is on its way. It then waits until it can take the lock file that the
// application holds until it ends, and keeps it while it works; it exchanges the staged folder (on the same
// file system) with the installed one in a single step, so that an application is in place whenever the
// script stops, then starts the application that is then installed while it removes whichever copy is left
// under the staged name. Its tools are named by absolute path: the application's PATH chooses none of them.
namespace Installer {

// The script's text, for `sh -c` with the arguments: lock file, installed folder, staged folder, the program
// that exchanges two folders (kestrelux-exchange, beside the running executable) and the relaunch lock file.
const QString &script();
// The arguments of /bin/sh that run the script for these paths.
QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &exchangeTool, const QString &relaunchLock);
// Starts the script on its own, detached from the application, which it outlives. Throws PlatformError when
// the shell cannot be started.
void launch(const QString &lock, const QString &app, const QString &staged, const QString &exchangeTool,
            const QString &relaunchLock);

// Whether this process is the copy an installer started: it then holds the installer's relaunch lock, through
// the descriptor the script leaves open for it.
bool startedThisProcess(const QString &relaunchLock);
// Lets go of the relaunch lock that the installer handed this process, once it answers later starts.
void releaseRelaunchLock();

// Tells whether an installer is at work: from its start until the copy it starts answers later starts, it
// holds the relaunch lock. Keeps the file open between two looks.
class RelaunchWatch
{
public:
    explicit RelaunchWatch(QString relaunchLock);
    ~RelaunchWatch();
    RelaunchWatch(const RelaunchWatch &) = delete;
    RelaunchWatch &operator=(const RelaunchWatch &) = delete;

    bool installerAtWork();

private:
    QString m_path;
    int m_descriptor = -1;
};

} // namespace Installer
