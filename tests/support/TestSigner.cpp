/*
 * Signs bytes or files with an Ed25519 key pair of its own, in minisign's text format. sign()
 * hashes content held in memory and signFile() hashes a file piece by piece; equal bytes give the
 * same BLAKE2b digest, which signDigest() turns into the signature text. The keys are drawn anew
 * for each object, so a signature verifies only with the publicKey() of the signer that made it.
 */
#include "support/TestSigner.h"

#include <QFile>

#include <sodium.h>

namespace {

const unsigned char *signerBytes(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

TestSigner::TestSigner()
    : m_keyId(8, Qt::Uninitialized)
    , m_publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized)
    , m_secretKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized)
{
    // Has to come before the random bytes and the key pair. It returns 1 when the library was
    // already started, so only a negative result is a failure and several signers can exist.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    randombytes_buf(m_keyId.data(), size_t(m_keyId.size()));
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()),
                        reinterpret_cast<unsigned char *>(m_secretKey.data()));
}

QString TestSigner::publicKey() const
{
    // 2 bytes of "Ed", 8 of key id and 32 of key make 42, hence 56 base64 characters without
    // padding.
    return QString::fromLatin1(("Ed" + m_keyId + m_publicKey).toBase64());
}

QByteArray TestSigner::sign(const QByteArray &content, const QByteArray &trustedComment) const
{
    QByteArray digest(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                       signerBytes(content), quint64(content.size()), nullptr, 0);
    return signDigest(digest, trustedComment);
}

QByteArray TestSigner::signFile(const QString &path, const QByteArray &trustedComment) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the file to sign");
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    while (!file.atEnd()) {
        // Keeps at most 1 MiB of the file in memory: a file of 2.5 MiB takes three updates.
        const QByteArray piece = file.read(1024 * 1024);
        crypto_generichash_update(&state, signerBytes(piece), quint64(piece.size()));
    }
    QByteArray digest(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()));
    return signDigest(digest, trustedComment);
}

QByteArray TestSigner::signDigest(const QByteArray &blake2b, const QByteArray &trustedComment) const
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, signerBytes(blake2b),
                         quint64(blake2b.size()), signerBytes(m_secretKey));
    // The second signature covers the first one's 64 bytes followed by the trusted comment, so
    // changing either breaks it. The untrusted comment is not covered.
    const QByteArray signedTogether = signature + trustedComment;
    QByteArray global(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(global.data()), nullptr,
                         signerBytes(signedTogether), quint64(signedTogether.size()),
                         signerBytes(m_secretKey));
    // "ED" marks a signature made over the digest instead of the content itself, while the public
    // key keeps "Ed". The trusted comment takes up one line of the text, so it must not contain a
    // line break.
    return "untrusted comment: signature from a test key\n" + ("ED" + m_keyId + signature).toBase64() +
           "\ntrusted comment: " + trustedComment + "\n" + global.toBase64() + "\n";
}
