#include "services/AttachmentCache.h"

#include "models/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace {

// Longest file name Linux file systems accept, in bytes.
constexpr qsizetype maxComponentBytes = 255;
// An extension longer than this is part of the name, not a type worth keeping when a name is shortened.
constexpr qsizetype maxExtensionBytes = 32;

const QString fallbackFileName = u"fichier"_qs;

// Bytes a file name takes on disk: what QFile::encodeName() writes, which is how Qt hands names to the
// system. Not toUtf8(), which writes half a surrogate pair as one byte where the file system gets three.
qsizetype bytesOnDisk(QStringView name)
{
    return QFile::encodeName(name.toString()).size();
}

bool isPlainPathComponent(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Half a surrogate pair is written as U+FFFD: two such ids, or one and U+FFFD itself, would share a
    // folder.
    if (!name.isValidUtf16())
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            return false;
    }
    return bytesOnDisk(name) <= maxComponentBytes;
}

// The site as one folder name. Sites are scheme, host and port; the scheme and the port hold no "_", so
// distinct sites give distinct names whatever their host holds.
std::optional<QString> siteComponent(const QUrl &site)
{
    const QString host = site.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    const int port = site.port(site.scheme() == u"https" ? 443 : 80);
    const QString name = site.scheme() + u'_' + host + u'_' + QString::number(port);
    if (!isPlainPathComponent(name))
        return std::nullopt;
    return name;
}

// Bytes the character starting at index takes in UTF-8, and how many UTF-16 units it spans. Half a surrogate
// pair counts as the U+FFFD it becomes on disk.
std::pair<qsizetype, qsizetype> encodedCharacter(QStringView text, qsizetype index)
{
    const char16_t unit = text[index].unicode();
    if (unit < 0x80)
        return {1, 1};
    if (unit < 0x800)
        return {2, 1};
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return {4, 2};
    return {3, 1};
}

// Keeps the extension while dropping whole characters from the end of the stem, in one pass over the name.
QString shortened(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QStringView extension = dot > 0 ? name.mid(dot) : QStringView();
    qsizetype extensionBytes = bytesOnDisk(extension);
    if (extensionBytes > maxExtensionBytes) {
        extension = QStringView();
        extensionBytes = 0;
    }
    const QStringView stem = name.first(name.size() - extension.size());
    qsizetype kept = 0;
    qsizetype bytes = extensionBytes;
    while (kept < stem.size()) {
        const auto [size, units] = encodedCharacter(stem, kept);
        if (bytes + size > maxComponentBytes)
            break;
        bytes += size;
        kept += units;
    }
    QString result = stem.first(kept).toString();
    result += extension;
    return result;
}

} // namespace

namespace AttachmentCache {

std::optional<QUrl> folder(const QUrl &site, const Attachment &attachment)
{
    if (!isPlainPathComponent(attachment.id))
        return std::nullopt;
    const std::optional<QString> siteName = siteComponent(site);
    if (!siteName)
        return std::nullopt;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(caches + u"/Kestrelux/attachments/"_qs + *siteName + u'/' + attachment.id +
                               u'/');
}

std::error_code makeFolder(const QUrl &folder)
{
    namespace fs = std::filesystem;
    std::error_code code;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString path = QDir::cleanPath(folder.toLocalFile());
    const QString ours = caches + u"/Kestrelux"_qs;
    if (caches.isEmpty() || !(path == ours || path.startsWith(ours + u'/')))
        return std::make_error_code(std::errc::invalid_argument);
    // The caches folder itself is the desktop's: made when missing, left as it is.
    fs::create_directories(QFile::encodeName(caches).toStdString(), code);
    if (code)
        return code;
    fs::path level(QFile::encodeName(caches).toStdString());
    const QStringList steps = path.mid(caches.size() + 1).split(u'/');
    for (const QString &step : steps) {
        level /= QFile::encodeName(step).toStdString();
        fs::create_directory(level, code);
        if (code)
            return code;
        // A link in the way is not followed: only a real folder of ours is tightened.
        if (!fs::is_directory(fs::symlink_status(level, code)))
            return code ? code : std::make_error_code(std::errc::not_a_directory);
        fs::permissions(level, fs::perms::owner_all, fs::perm_options::replace, code);
        if (code)
            return code;
    }
    return code;
}

std::optional<QUrl> file(const QUrl &site, const Attachment &attachment)
{
    const std::optional<QUrl> within = folder(site, attachment);
    if (!within)
        return std::nullopt;
    const QString folderPath = QDir::cleanPath(within->toLocalFile());
    const QString path = QDir::cleanPath(folderPath + u'/' + fileName(attachment.filename));
    if (QFileInfo(path).absolutePath() != folderPath)
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QString fileName(QStringView filename)
{
    QString name = Text::withoutBidiControls(filename);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'/' || c == u':' || c.category() == QChar::Other_Control) {
            name[i] = u'-';
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            name[i] = QChar::ReplacementCharacter;
        }
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        return fallbackFileName;
    if (bytesOnDisk(name) > maxComponentBytes)
        return shortened(name);
    return name;
}

} // namespace AttachmentCache
