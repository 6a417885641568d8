#include "services/AttachmentCache.h"

#include <QStandardPaths>

namespace {

// Longest file name Linux file systems accept, in bytes.
constexpr qsizetype maxComponentBytes = 255;

bool isPlainPathComponent(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            return false;
    }
    return name.toUtf8().size() <= maxComponentBytes;
}

} // namespace

namespace AttachmentCache {

std::optional<QUrl> folder(const Attachment &attachment)
{
    if (!isPlainPathComponent(attachment.id))
        return std::nullopt;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(caches + QStringLiteral("/Kestrelux/attachments/") + attachment.id + u'/');
}

} // namespace AttachmentCache
