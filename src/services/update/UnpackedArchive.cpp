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

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// Nothing but files, folders and links whose end, all links followed, lies inside the folder. The folder is
// copied elsewhere to be installed, so a link must say where it leads relative to itself: an absolute one
// would lead out of the installed copy.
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
            if (linkText(path).startsWith(u'/'))
                throw refusedContent();
            const QString end = QFileInfo(path).canonicalFilePath();
            if (end.isEmpty() || !isInside(end, root))
                throw refusedContent();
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
    if (launcher.isSymLink() || !launcher.isFile() || !launcher.isExecutable())
        throw refusedContent();
    const BundleInfo info = BundleInfo::read(app);
    if (!info.bundlePath || info.build != build)
        throw UpdateError::signature(QStringLiteral(
            "identité du paquet incohérente. La mise à jour ne vient pas du même développeur."));
    return appInfo.absoluteFilePath();
}

} // namespace UnpackedArchive
