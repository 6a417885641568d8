/*
 * Reads a folder's Info.json over a set of defaults, so each early return still gives a complete
 * value.
 */
#include "platform/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

BundleInfo BundleInfo::read(const QString &folder)
{
    BundleInfo info;
    QFile file(QDir(folder).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    // Malformed JSON ends here too: it parses to an empty object, whose identifier reads as an
    // empty string.
    if (object.value(u"identifier").toString() != applicationId)
        return info;
    const auto text = [&object](QStringView key, QString &into) {
        const QJsonValue value = object.value(key);
        if (value.isString())
            into = value.toString();
    };
    text(u"version", info.version);
    text(u"build", info.build);
    if (const QJsonValue feed = object.value(u"feed"); feed.isString())
        info.feed = feed.toString();
    // Set only after the identifier matched, so a path means an installed bundle.
    info.bundlePath = QDir(folder).absolutePath();
    return info;
}

BundleInfo BundleInfo::running()
{
    // From Kestrelux.app/bin this gives Kestrelux.app, with links resolved.
    return read(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath());
}
