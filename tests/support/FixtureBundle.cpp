/*
 * Makes a small application folder, either as archive entries or on disk, whose launcher leaves a
 * trace when it runs. Both forms take their contents from infoJson and launcher, so an unpacked
 * archive and a written folder differ in the feed alone, which entries leaves empty. launched
 * reads the trace back from the folder's parent.
 */
#include "support/FixtureBundle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray infoJson(const QString &version, const QString &build, const QString &feed = QString())
{
    return QJsonDocument(QJsonObject{{u"version"_qs, version},
                                     {u"build"_qs, build},
                                     {u"feed"_qs, feed},
                                     {u"identifier"_qs, u"org.kestrelux.Kestrelux"_qs}})
        .toJson();
}

QByteArray launcher(const QString &build)
{
    // The shell strips /bin/kestrelux from the path it was started by, so
    // /tmp/Kestrelux.app/bin/kestrelux writes /tmp/launched. It must therefore be started by a
    // path with that ending. printf adds no line end, so launched gives back exactly the build.
    return "#!/bin/sh\nprintf %s '" + build.toUtf8() + "' > \"${0%/bin/kestrelux}/../launched\"\n";
}

} // namespace

namespace FixtureBundle {

QList<ZipEntry> entries(const QString &version, const QString &build, const QByteArray &prefix)
{
    return {ZipEntry::folder(prefix),
            ZipEntry::file(prefix + "Info.json", infoJson(version, build)),
            ZipEntry::folder(prefix + "bin/"),
            ZipEntry::file(prefix + "bin/kestrelux", launcher(build), 0755),
            ZipEntry::folder(prefix + "share/"),
            ZipEntry::link(prefix + "share/launcher", "../bin/kestrelux")};
}

bool write(const QString &folder, const QString &version, const QString &build, const QString &feed)
{
    if (!QDir().mkpath(folder + u"/bin"_qs))
        return false;
    QFile info(folder + u"/Info.json"_qs);
    QFile run(folder + u"/bin/kestrelux"_qs);
    if (!info.open(QIODevice::WriteOnly) || !run.open(QIODevice::WriteOnly))
        return false;
    info.write(infoJson(version, build, feed));
    run.write(launcher(build));
    // Adds the execute bits to those the new file has, as a file opened for writing is not created
    // executable.
    return run.setPermissions(run.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QString launched(const QString &parent)
{
    QFile file(parent + u"/launched"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace FixtureBundle
