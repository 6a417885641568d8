/*
 * Computes two digests of a file by feeding each chunk to both hashes, so that they describe the
 * same bytes; the background variant runs the same function on a worker thread.
 */
#include "services/update/ArchiveDigest.h"

#include "platform/PlatformError.h"
#include "services/WorkerThread.h"
#include "services/update/Sodium.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

namespace {

constexpr qint64 digestChunk = 1024 * 1024;

} // namespace

ArchiveDigest ArchiveDigest::of(const QString &path)
{
    // Comes before the first crypto_generichash call, as libsodium must be initialized before use.
    Sodium::initialize();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError::fromFile(file);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    crypto_generichash_state blake2b;
    // No key is given, so this is a plain hash; the output length enters into BLAKE2b's result, so
    // crypto_generichash_final() must be given the same one.
    crypto_generichash_init(&blake2b, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray chunk(digestChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        // An error (-1) is kept apart from the end of the file (0): taken for the end, it would
        // give the digest of a truncated file.
        if (read < 0)
            throw PlatformError::fromFile(file);
        if (read == 0)
            break;
        // Only the bytes just read count: a last chunk of 512 KiB leaves older bytes behind it in
        // the buffer.
        sha256.addData(QByteArrayView(chunk.constData(), read));
        crypto_generichash_update(&blake2b, reinterpret_cast<const unsigned char *>(chunk.constData()),
                                  quint64(read));
    }
    ArchiveDigest digest;
    digest.sha256 = QString::fromLatin1(sha256.result().toHex());
    digest.blake2b = QByteArray(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&blake2b, reinterpret_cast<unsigned char *>(digest.blake2b.data()),
                             crypto_generichash_BYTES_MAX);
    return digest;
}

QCoro::Task<ArchiveDigest> ArchiveDigest::inBackground(QString path)
{
    // The job holds its own copy of the path, as it may run after this call has returned.
    return WorkerThread::run(std::function([path] { return of(path); }));
}
