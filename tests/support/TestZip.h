#pragma once

#include <QByteArray>
#include <QList>

// One entry of a test archive: a file, a folder (name ending in "/") or a symbolic link (data = its target).
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    // The Unix type and permission bits, as unzip restores them.
    quint32 mode = 0100644;

    static ZipEntry file(QByteArray name, QByteArray data, quint32 permissions = 0644);
    static ZipEntry folder(QByteArray name);
    static ZipEntry link(QByteArray name, QByteArray target);
};

// A zip archive of stored (uncompressed) entries, written exactly as given: names such as "../x" or "/x" and
// links that point anywhere are kept, which the zip tool would refuse to make.
QByteArray zipArchive(const QList<ZipEntry> &entries);
