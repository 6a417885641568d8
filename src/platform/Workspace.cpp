#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace Workspace {

void reveal(const QString &path)
{
    const QFileInfo file(path);
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    showItems << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}
              << QString();
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    // Asked without waiting, so a file manager slow to answer never freezes the window.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(showItems, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *call) {
        if (call->isError())
            QDesktopServices::openUrl(folder);
        call->deleteLater();
    });
}

bool runsWhenOpened(const QString &path)
{
    const QFileInfo file(path);
    if (file.isExecutable() && !file.isDir())
        return true;
    // Content types that desktops run, or offer to run, instead of showing them.
    static const QStringList runnable{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
        QStringLiteral("application/vnd.snap"),
        QStringLiteral("application/x-mswinurl"),
        // A browser runs the scripts of a page or a drawing opened from a local file, with that file's
        // rights.
        QStringLiteral("text/html"),
        QStringLiteral("application/xhtml+xml"),
        QStringLiteral("image/svg+xml"),
        // The same drawing compressed, which the type database does not count as a kind of SVG.
        QStringLiteral("image/svg+xml-compressed"),
    };
    // Installers and shortcuts the desktop acts on by their name alone, whatever this machine's type
    // database knows of them.
    static const QStringList runnableSuffixes{
        QStringLiteral("jnlp"), QStringLiteral("flatpakref"), QStringLiteral("flatpakrepo"),
        QStringLiteral("snap"), QStringLiteral("url"),
    };
    if (runnableSuffixes.contains(file.suffix(), Qt::CaseInsensitive))
        return true;
    const QMimeDatabase types;
    // Both the name and the content count: a script renamed ".txt" still starts with "#!".
    const QMimeType byName = types.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    const QMimeType byContent = types.mimeTypeForFile(file, QMimeDatabase::MatchContent);
    return std::any_of(runnable.cbegin(), runnable.cend(), [&](const QString &type) {
        return byName.inherits(type) || byContent.inherits(type);
    });
}

} // namespace Workspace
