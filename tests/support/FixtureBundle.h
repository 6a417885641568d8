#pragma once

#include "support/TestZip.h"

#include <QList>
#include <QString>

// A stand-in for an installed application folder "Kestrelux.app": an Info.json of this application and a
// launcher bin/kestrelux that only writes its build into the file "launched" beside the folder, so that a
// test sees which version an installer started.
namespace FixtureBundle {

// The folder's entries for an archive, each name starting with the prefix.
QList<ZipEntry> entries(const QString &version, const QString &build,
                        const QByteArray &prefix = QByteArrayLiteral("Kestrelux.app/"));
// Writes the folder at the path (its parents made as needed), its Info.json naming the feed; false when
// something cannot be written.
bool write(const QString &folder, const QString &version, const QString &build,
           const QString &feed = QString());
// What the launcher of a folder in the parent wrote; empty before it ran.
QString launched(const QString &parent);

} // namespace FixtureBundle
