#include "services/update/Installer.h"

#include "platform/PlatformError.h"

#include <QProcess>

namespace Installer {

const QString &script()
{
    // flock (util-linux) waits for the application's lock: the kernel drops it when the application's process
    // ends, whatever its process id becomes afterwards. When the lock cannot be had at all, nothing is
    // touched. The lock stays held through the swap and, by rm, through the removal of the copy swapped out,
    // so that the application started meanwhile leaves the staged folder alone; the application does not
    // inherit it. The removal runs beside the application rather than before it: for a large copy it takes
    // seconds, which the user would spend without a window.
    static const QString text = QStringLiteral(R"sh(lock=$1 app=$2 staged=$3 exchange=$4
exec 9>>"$lock" || exit 1
/usr/bin/flock 9 || exit 1
"$exchange" "$staged" "$app"
/bin/rm -rf -- "$staged" &
exec "$app/bin/kestrelux" </dev/null 9>&-
)sh");
    return text;
}

QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &exchangeTool)
{
    // "kestrelux-install" is the script's $0, the name its errors carry.
    return {QStringLiteral("-c"), script(), QStringLiteral("kestrelux-install"), lock, app, staged,
            exchangeTool};
}

void launch(const QString &lock, const QString &app, const QString &staged, const QString &exchangeTool)
{
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments(shellArguments(lock, app, staged, exchangeTool));
    shell.setWorkingDirectory(QStringLiteral("/"));
    shell.setStandardInputFile(QProcess::nullDevice());
    if (!shell.startDetached())
        throw PlatformError::file(int(shell.error()), shell.errorString());
}

} // namespace Installer
