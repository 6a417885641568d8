#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

// The two digests of a downloaded archive, taken in one pass over the file: the SHA-256 that the feed
// announces, and the BLAKE2b-512 that the publisher's signature covers.
struct ArchiveDigest
{
    // 64 lowercase hexadecimal characters.
    QString sha256;
    // 64 bytes.
    QByteArray blake2b;

    // Reads the file in chunks of 1 MiB, so that an archive of any size takes bounded memory. Throws
    // PlatformError when the file cannot be opened or read.
    static ArchiveDigest of(const QString &path);
    // The same, on a thread of the global pool, so that the interface goes on meanwhile.
    static QCoro::Task<ArchiveDigest> inBackground(QString path);

    bool operator==(const ArchiveDigest &) const = default;
};
