#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <functional>

// Glyph pictures for menu items, rendered once per look and kept for the life of the process: menus are
// rebuilt often, and each look then costs one lookup. Main thread only.
class MenuIconCache
{
public:
    // The picture stored under `key`; when there is none yet, `render` makes it (a null image stands for a
    // picture that could not be made, and is kept like any other).
    static QIcon icon(const QString &key, const std::function<QImage()> &render);
    static bool contains(const QString &key);

private:
    static QHash<QString, QIcon> &table();
};
