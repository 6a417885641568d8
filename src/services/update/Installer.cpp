#include "services/update/Installer.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor on which the script holds the relaunch lock, and leaves it to the copy it starts.
constexpr int relaunchDescriptor = 8;

} // namespace

namespace Installer {

const QString &script()
{
    // The relaunch lock is taken first, while the application still runs (it waits for that before it ends),
    // and passes to the copy started at the end, which lets go of it once it answers later starts: a start in
    // between finds it held from one end to the other and waits for that copy rather than run in its place,
    // perhaps from the folder being replaced. The removal of the copy swapped out does not hold it.
    //
    // flock (util-linux) waits for the application's lock: the kernel drops it when the application's process
    // ends, whatever its process id becomes afterwards. When the lock cannot be had at all, nothing is
    // touched. The lock stays held through the swap and, by rm, through the removal of the copy swapped out,
    // so that the application started meanwhile leaves the staged folder alone; the application does not
    // inherit it. The removal runs beside the application rather than before it: for a large copy it takes
    // seconds, which the user would spend without a window.
    static const QString text = QStringLiteral(R"sh(lock=$1 app=$2 staged=$3 exchange=$4 relaunch=$5
exec 8>>"$relaunch" || exit 1
/usr/bin/flock 8 || exit 1
exec 9>>"$lock" || exit 1
/usr/bin/flock 9 || exit 1
"$exchange" "$staged" "$app"
/bin/rm -rf -- "$staged" 8>&- &
exec "$app/bin/kestrelux" </dev/null 9>&-
)sh");
    return text;
}

QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &exchangeTool, const QString &relaunchLock)
{
    // "kestrelux-install" is the script's $0, the name its errors carry.
    const QStringList positional{lock, app, staged, exchangeTool, relaunchLock};
    return QStringList{QStringLiteral("-c"), script(), QStringLiteral("kestrelux-install")} + positional;
}

void launch(const QString &lock, const QString &app, const QString &staged, const QString &exchangeTool,
            const QString &relaunchLock)
{
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments(shellArguments(lock, app, staged, exchangeTool, relaunchLock));
    shell.setWorkingDirectory(QStringLiteral("/"));
    shell.setStandardInputFile(QProcess::nullDevice());
    if (!shell.startDetached())
        throw PlatformError::file(int(shell.error()), shell.errorString());
}

bool startedThisProcess(const QString &relaunchLock)
{
    // Only the script leaves that descriptor open on that very file.
    struct stat held = {};
    struct stat file = {};
    return ::fstat(relaunchDescriptor, &held) == 0 &&
           ::stat(QFile::encodeName(relaunchLock).constData(), &file) == 0 && held.st_dev == file.st_dev &&
           held.st_ino == file.st_ino;
}

void releaseRelaunchLock()
{
    ::close(relaunchDescriptor);
}

RelaunchWatch::RelaunchWatch(QString relaunchLock)
    : m_path(std::move(relaunchLock))
{
}

RelaunchWatch::~RelaunchWatch()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool RelaunchWatch::installerAtWork()
{
    // Opened again each time: an installer makes the file when it starts.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        return false;
    if (::flock(m_descriptor, LOCK_SH | LOCK_NB) == 0) {
        ::flock(m_descriptor, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

} // namespace Installer
