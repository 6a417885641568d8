#include "platform/FolderSwap.h"

#include "platform/PlatformError.h"
#include "platform/StagingMark.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::optional<struct stat> statusOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The permission bits that apply to this user for a file of that owner and group.
mode_t applicableBits(const struct stat &file, const FolderSwap::Identity &who, mode_t forOwner,
                      mode_t forGroup, mode_t forOthers)
{
    if (file.st_uid == who.user)
        return file.st_mode & forOwner;
    if (who.groups.contains(file.st_gid))
        return file.st_mode & forGroup;
    return file.st_mode & forOthers;
}

// Whether the user may add, rename and remove entries of the folder, and, when asked, list them.
bool mayChangeEntries(const struct stat &folder, const FolderSwap::Identity &who, bool listing)
{
    if (who.user == 0)
        return true;
    if (applicableBits(folder, who, S_IWUSR, S_IWGRP, S_IWOTH) == 0 ||
        applicableBits(folder, who, S_IXUSR, S_IXGRP, S_IXOTH) == 0)
        return false;
    return !listing || applicableBits(folder, who, S_IRUSR, S_IRGRP, S_IROTH) != 0;
}

// In a sticky folder (a shared one, like /tmp) only the owner of an entry or of the folder may move it.
bool mayMove(const struct stat &folder, const struct stat &entry, const FolderSwap::Identity &who)
{
    if (who.user == 0 || (folder.st_mode & S_ISVTX) == 0)
        return true;
    return entry.st_uid == who.user || folder.st_uid == who.user;
}

// Whether the entry is a folder (not a link) that this program's installer staged under that name: its mark
// is a plain file that holds the folder's own name. A folder copied or renamed by the user keeps the name of
// another one, if any.
bool isMarkedStaging(const QFileInfo &entry)
{
    if (entry.isSymLink() || !entry.isDir())
        return false;
    const QString markPath = entry.absoluteFilePath() + u'/' + QLatin1String(stagingMarkName);
    const std::optional<struct stat> status = statusOf(markPath);
    if (!status || !S_ISREG(status->st_mode))
        return false;
    QFile mark(markPath);
    if (!mark.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = QFile::encodeName(entry.fileName());
    return mark.read(name.size() + 1) == name;
}

} // namespace

namespace FolderSwap {

void removeEntry(const QFileInfo &entry)
{
    if (entry.isSymLink() || !entry.isDir())
        QFile::remove(entry.absoluteFilePath());
    else
        QDir(entry.absoluteFilePath()).removeRecursively();
}

Identity Identity::ofThisProcess()
{
    Identity identity;
    identity.user = ::geteuid();
    identity.groups.append(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> more(count);
        if (::getgroups(count, more.data()) == count)
            identity.groups.append(more);
    }
    return identity;
}

std::optional<QString> obstacle(const QString &folder, const Identity &identity)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const std::optional<struct stat> parentStatus = statusOf(parent);
    if (!parentStatus || !S_ISDIR(parentStatus->st_mode) || !mayChangeEntries(*parentStatus, identity, false))
        return parent;
    const std::optional<struct stat> folderStatus = statusOf(folder);
    if (!folderStatus || !mayMove(*parentStatus, *folderStatus, identity))
        return folder;
    if (!S_ISDIR(folderStatus->st_mode))
        return std::nullopt;

    // The old copy is removed once swapped out: every folder in it must let this user remove its entries.
    QList<std::pair<QString, struct stat>> pending{{folder, *folderStatus}};
    while (!pending.isEmpty()) {
        const auto [path, status] = pending.takeLast();
        if (!mayChangeEntries(status, identity, true))
            return path;
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            const QString entry = path + u'/' + name;
            const std::optional<struct stat> entryStatus = statusOf(entry);
            if (!entryStatus || !mayMove(status, *entryStatus, identity))
                return path;
            if (S_ISDIR(entryStatus->st_mode))
                pending.append({entry, *entryStatus});
        }
    }
    return std::nullopt;
}

bool canExchangeIn(const QString &folder)
{
    const QString prefix = stagingPrefix(QDir(folder).filePath(QStringLiteral("Kestrelux.app")));
    QTemporaryDir first(prefix + QStringLiteral("XXXXXX"));
    QTemporaryDir second(prefix + QStringLiteral("XXXXXX"));
    if (!first.isValid() || !second.isValid())
        return false;
    return ::renameat2(AT_FDCWD, QFile::encodeName(first.path()).constData(), AT_FDCWD,
                       QFile::encodeName(second.path()).constData(), RENAME_EXCHANGE) == 0;
}

void removeLeftovers(const QString &installed, const QString &lockFile)
{
    // An installer at work holds the lock from the application's end until it has swapped and cleaned up; the
    // application made the file before it started the installer, so without the file no installer is at work,
    // and none is made here, where the work folders may not be (or may not be this user's).
    const int lock = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    if (lock < 0 && errno != ENOENT)
        return;
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return;
    }
    const QFileInfo app(installed);
    const QString staged = QFileInfo(stagingPrefix(installed)).fileName();
    const QFileInfoList entries =
        QDir(app.absolutePath())
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(staged) && isMarkedStaging(entry))
            removeEntry(entry);
    }
    if (lock >= 0)
        ::close(lock);
}

void markAsStaged(const QString &folder)
{
    QFile mark(folder + u'/' + QLatin1String(stagingMarkName));
    const QByteArray name = QFile::encodeName(QFileInfo(folder).fileName());
    if (!mark.open(QIODevice::WriteOnly | QIODevice::NewOnly) || mark.write(name) != name.size() ||
        !mark.flush())
        throw PlatformError::fromFile(mark);
}

bool hasRoomFor(const QString &folder, const QString &destination)
{
    struct statvfs space = {};
    if (::statvfs(QFile::encodeName(destination).constData(), &space) != 0)
        return false;
    const qint64 block = qint64(space.f_frsize > 0 ? space.f_frsize : space.f_bsize);
    qint64 bytes = block;
    qint64 entries = 1;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const std::optional<struct stat> status = statusOf(walk.next());
        if (!status)
            continue;
        ++entries;
        bytes += S_ISREG(status->st_mode) ? (qint64(status->st_size) + block - 1) / block * block : block;
    }
    if (space.f_files > 0 && qint64(space.f_favail) < entries)
        return false;
    return qint64(space.f_bavail) * block >= bytes;
}

QString stagingPrefix(const QString &installed)
{
    const QFileInfo app(installed);
    return QDir(app.absolutePath()).filePath(u'.' + app.fileName() + QStringLiteral(".staging-"));
}

} // namespace FolderSwap
