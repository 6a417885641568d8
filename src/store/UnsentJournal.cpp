#include "store/UnsentJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

constexpr int fileVersion = 1;
// Far above what a user writes before an end; a larger file is not this program's.
constexpr qint64 mostFileBytes = 64LL * 1024 * 1024;

constexpr QFileDevice::Permissions userOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions userOnlyFolder = userOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser;

} // namespace

UnsentJournal::UnsentJournal(QString folder)
    : m_folder(std::move(folder))
{
}

QString UnsentJournal::filePath(const Account &account) const
{
    // The site and account as bytes that cannot be confused with another pair, hashed: the name holds
    // neither, and no text of them can reach outside the folder.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(account.site.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(account.user.toUtf8());
    return QDir(m_folder).filePath(QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".json"));
}

bool UnsentJournal::privateFolder() const
{
    const QFileInfo info(m_folder);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        if (!QDir().mkpath(parent) || !QDir().mkdir(m_folder, userOnlyFolder))
            return false;
    } else if (!info.isDir() || info.isSymLink()) {
        return false;
    }
    return QFile::setPermissions(m_folder, userOnlyFolder);
}

bool UnsentJournal::add(const Account &account, const QList<UnsentWork> &works) const
{
    if (!isKeeping() || works.isEmpty() || !privateFolder())
        return false;
    const QString path = filePath(account);
    QList<UnsentWork> kept = read(account, path);
    kept.append(works);
    QJsonArray entries;
    for (const UnsentWork &work : std::as_const(kept))
        entries.append(work.toJson());
    const QJsonObject document{{u"version"_qs, fileVersion},
                               {u"site"_qs, account.site},
                               {u"account"_qs, account.user},
                               {u"entries"_qs, entries}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before a byte is written: the user's texts are nobody else's to read, even for a moment.
    if (!file.setPermissions(userOnly)) {
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
    return file.commit();
}

QList<UnsentWork> UnsentJournal::take(const Account &account) const
{
    if (!isKeeping())
        return {};
    const QString path = filePath(account);
    if (!QFileInfo::exists(path))
        return {};
    QList<UnsentWork> kept = read(account, path);
    QFile::remove(path);
    return kept;
}

QList<UnsentWork> UnsentJournal::read(const Account &account, const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > mostFileBytes)
        return {};
    const QJsonObject document = QJsonDocument::fromJson(file.read(mostFileBytes)).object();
    if (document.value(u"version").toInt() != fileVersion ||
        document.value(u"site").toString() != account.site ||
        document.value(u"account").toString() != account.user || !document.value(u"entries").isArray())
        return {};
    QList<UnsentWork> works;
    for (const QJsonValue &entry : document.value(u"entries").toArray()) {
        if (std::optional<UnsentWork> work = UnsentWork::fromJson(entry.toObject()))
            works.append(std::move(*work));
    }
    return works;
}
