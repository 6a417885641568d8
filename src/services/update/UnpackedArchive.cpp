#include "services/update/UnpackedArchive.h"

#include "platform/BundleInfo.h"
#include "services/update/UpdateError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

UpdateError refusedContent()
{
    return UpdateError::signature(QStringLiteral("contenu de l'archive refusé."));
}

// What a link holds, as written.
QString linkText(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    if (length < 0 || length >= target.size())
        throw refusedContent();
    return QFile::decodeName(target.first(length));
}

// The most links followed to resolve one, as the kernel allows.
constexpr int linkHops = 40;

// Follows the link's text from the folder that holds it, through the application folder's own entries and
// links, as the system would resolve it, and refuses it when a step climbs above the application folder or
// leads nowhere. Judged on the text alone: resolved through the real folders, a link could climb out of the
// work folder and come back in through its name, and the installed copy has another name.
void checkLink(const QString &root, QStringList at, const QString &text)
{
    if (text.startsWith(u'/'))
        throw refusedContent();
    QStringList pending = text.split(u'/', Qt::SkipEmptyParts);
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            if (at.isEmpty())
                throw refusedContent();
            at.removeLast();
            continue;
        }
        at.append(part);
        const QString path = root + u'/' + at.join(u'/');
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            throw refusedContent();
        if (S_ISLNK(status.st_mode)) {
            const QString target = linkText(path);
            if (++hops > linkHops || target.startsWith(u'/'))
                throw refusedContent();
            at.removeLast();
            pending = target.split(u'/', Qt::SkipEmptyParts) + pending;
        } else if (!pending.isEmpty() && !S_ISDIR(status.st_mode)) {
            throw refusedContent();
        }
    }
}

// Nothing but files, folders and links that stay inside the folder. The folder is copied elsewhere to be
// installed, so a link must say where it leads relative to itself: an absolute one would lead out of the
// installed copy.
void checkContent(const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        throw refusedContent();
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            throw refusedContent();
        if (S_ISLNK(status.st_mode)) {
            QStringList at = path.mid(root.size() + 1).split(u'/');
            at.removeLast();
            checkLink(root, std::move(at), linkText(path));
        } else if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            throw refusedContent();
        }
    }
}

} // namespace

namespace UnpackedArchive {

QString bundle(const QString &workFolder, const QString &build)
{
    const QString app = QDir(workFolder).filePath(QStringLiteral("Kestrelux.app"));
    const QFileInfo appInfo(app);
    if (appInfo.isSymLink() || !appInfo.isDir())
        throw UpdateError::missingApp();
    // Only the application folder is installed: what it holds must stay inside it.
    checkContent(app);

    const QFileInfo launcher(QDir(app).filePath(QStringLiteral("bin/kestrelux")));
    if (launcher.isSymLink())
        throw refusedContent();
    if (!launcher.isFile())
        throw UpdateError::missingLauncher();
    if (!launcher.isExecutable())
        throw UpdateError::launcherNotExecutable();
    const BundleInfo info = BundleInfo::read(app);
    if (!info.bundlePath || info.build != build)
        throw UpdateError::signature(QStringLiteral(
            "identité du paquet incohérente. La mise à jour ne vient pas du même développeur."));
    return appInfo.absoluteFilePath();
}

} // namespace UnpackedArchive
