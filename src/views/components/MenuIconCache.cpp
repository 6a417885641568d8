/*
 * Looks an icon up by its key and, on a miss, renders it and stores the result, even an empty
 * icon, so a failed rendering is not repeated.
 */
#include "views/components/MenuIconCache.h"

#include <QHash>
#include <QPixmap>

// The key must tell apart everything that changes the picture, since a hit never calls `render`.
QIcon MenuIconCache::icon(const QString &key, const std::function<QImage()> &render)
{
    auto &cache = table();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QImage picture = render();
    const QIcon made = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
    cache.insert(key, made);
    return made;
}

bool MenuIconCache::contains(const QString &key)
{
    return table().contains(key);
}

QHash<QString, QIcon> &MenuIconCache::table()
{
    static QHash<QString, QIcon> cache;
    return cache;
}
