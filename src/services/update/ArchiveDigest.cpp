#include "services/update/ArchiveDigest.h"

#include "platform/PlatformError.h"
#include "services/update/Sodium.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <sodium.h>

#include <memory>

namespace {

constexpr qint64 digestChunk = 1024 * 1024;

} // namespace

ArchiveDigest ArchiveDigest::of(const QString &path)
{
    Sodium::initialize();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError::fromFile(file);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    crypto_generichash_state blake2b;
    crypto_generichash_init(&blake2b, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray chunk(digestChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            throw PlatformError::fromFile(file);
        if (read == 0)
            break;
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
    // Shared because the pool may copy the job; the copy that runs fulfils the one promise.
    auto promise = std::make_shared<QPromise<ArchiveDigest>>();
    QFuture<ArchiveDigest> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        try {
            promise->addResult(of(path));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}
