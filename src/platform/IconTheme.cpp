/*
 * Chooses a fallback icon theme by gathering the folders that may hold it, then switching Qt's
 * global icon settings only once its index file is found.
 */
#include "platform/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace IconTheme {

void useInstalledThemeWhenNoneIsSet()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != u"hicolor")
        return;
    const QString installed = QStringLiteral("Adwaita");
    // Without a desktop the search paths may lack the system's icon folders: take them from the data folders.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        // Comparing cleaned paths keeps a folder already searched from being added twice, for
        // example when it comes with a trailing slash.
        if (!paths.contains(clean))
            paths.append(clean);
    }
    const bool found = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &folder) {
        return QFileInfo::exists(folder + u'/' + installed + u"/index.theme"_qs);
    });
    // Leaves here with Qt's settings untouched, since only the local list has grown.
    if (!found)
        return;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(installed);
}

} // namespace IconTheme
