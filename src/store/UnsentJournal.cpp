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
    // Within what a start reads, the newest kept first: the user's latest work is what they remember.
    if (kept.size() > mostEntries)
        kept.remove(0, kept.size() - mostEntries);
    QList<QJsonObject> records;
    QList<qint64> sizes;
    qint64 total = 0;
    for (const UnsentWork &work : std::as_const(kept)) {
        records.append(work.toJson());
        // Its bytes in the file, with the comma that joins it to the next.
        sizes.append(QJsonDocument(records.last()).toJson(QJsonDocument::Compact).size() + 1);
        total += sizes.last();
    }
    // What the file says besides its entries takes far less than this.
    constexpr qint64 frame = 64 * 1024;
    while (!records.isEmpty() && total + frame > mostFileBytes) {
        total -= sizes.takeFirst();
        records.removeFirst();
    }
    if (records.isEmpty())
        return false;
    QJsonArray entries;
    for (const QJsonObject &record : std::as_const(records))
        entries.append(record);
    const QJsonObject document{{u"version"_qs, fileVersion},
                               {u"site"_qs, account.site},
                               {u"account"_qs, account.user},
                               {u"entries"_qs, entries}};
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before a byte is written: the user's texts are nobody else's to read, even for a moment.
    if (!file.setPermissions(userOnly)) {
        file.cancelWriting();
        return false;
    }
    file.write(bytes);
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
    // Larger than this program writes: not its file, and not worth the wait of reading it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > mostFileBytes)
        return {};
    const QJsonObject document = QJsonDocument::fromJson(file.read(mostFileBytes)).object();
    const QJsonArray entries = document.value(u"entries").toArray();
    if (document.value(u"version").toInt() != fileVersion ||
        document.value(u"site").toString() != account.site ||
        document.value(u"account").toString() != account.user || !document.value(u"entries").isArray() ||
        entries.size() > mostEntries)
        return {};
    QList<UnsentWork> works;
    for (const QJsonValue &entry : entries) {
        if (std::optional<UnsentWork> work = UnsentWork::fromJson(entry.toObject()))
            works.append(std::move(*work));
    }
    return works;
}
