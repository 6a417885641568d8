#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// One entry of a test archive: a file, a folder (name ending in "/") or a symbolic link (data = its target).
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    // The Unix type and permission bits, as unzip restores them.
    quint32 mode = 0100644;
    // Whether the data is compressed (deflate) in the archive.
    bool deflated = false;
    // The uncompressed size the archive announces, when it is not the data's.
    std::optional<quint32> announcedSize;

    static ZipEntry file(QByteArray name, QByteArray data, quint32 permissions = 0644);
    // A file compressed in the archive, which may announce another size than its data's.
    static ZipEntry compressed(QByteArray name, QByteArray data, std::optional<quint32> announcedSize = {});
    static ZipEntry folder(QByteArray name);
    static ZipEntry link(QByteArray name, QByteArray target);
};

// A zip archive of the entries, stored unless compressed, written exactly as given: names such as "../x" or
// "/x" and links that point anywhere are kept, which the zip tool would refuse to make.
QByteArray zipArchive(const QList<ZipEntry> &entries);
