#include "services/update/Installer.h"

#include "services/PlatformError.h"

#include <QProcess>

namespace Installer {

const QString &script()
{
    // flock (util-linux) waits for the application's lock: the kernel drops it when the application's process
    // ends, whatever its process id becomes afterwards. When the lock cannot be had at all, nothing is
    // touched. The installed folder is removed only once it has been put aside, and put back only from there.
    static const QString text = QStringLiteral(R"sh(lock=$1 app=$2 staged=$3 backup=$4
flock -- "$lock" true || exit 1
rm -rf -- "$backup"
if mv -T -- "$app" "$backup"; then
  if mv -T -- "$staged" "$app"; then
    rm -rf -- "$backup"
  else
    rm -rf -- "$app"
    mv -T -- "$backup" "$app"
  fi
fi
rm -rf -- "$staged"
exec "$app/bin/kestrelux" </dev/null
)sh");
    return text;
}

QStringList shellArguments(const QString &lock, const QString &app, const QString &staged,
                           const QString &backup)
{
    // "kestrelux-install" is the script's $0, the name its errors carry.
    return {QStringLiteral("-c"), script(), QStringLiteral("kestrelux-install"), lock, app, staged, backup};
}

void launch(const QString &lock, const QString &app, const QString &staged, const QString &backup)
{
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments(shellArguments(lock, app, staged, backup));
    shell.setWorkingDirectory(QStringLiteral("/"));
    shell.setStandardInputFile(QProcess::nullDevice());
    if (!shell.startDetached())
        throw PlatformError::file(int(shell.error()), shell.errorString());
}

} // namespace Installer
