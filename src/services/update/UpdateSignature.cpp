/*
 * Checks a detached release signature in two stages: both texts are first parsed into fixed-size
 * binary fields, then the Ed25519 checks run on those fields. The parsers return nothing on
 * malformed input, and verify() turns each refusal into an UpdateError carrying a French reason.
 * Its order matters: key ids are matched before signatures are checked, and the trusted comment's
 * build is read only once the signature covering that comment has held.
 */
#include "services/update/UpdateSignature.h"

#include "services/update/Sodium.h"
#include "services/update/UpdateError.h"

#include <QList>

#include <sodium.h>

#include <optional>

namespace {

constexpr qsizetype keyIdBytes = 8;
const QString otherPublisher = QStringLiteral(". La mise à jour ne vient pas du même développeur.");

std::optional<QByteArray> strictBase64(QByteArrayView text)
{
    // Strict decoding stops at a stray character, line breaks included, instead of skipping it.
    // Empty text still decodes, to zero bytes, so callers must check the size.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

struct PublicKey
{
    QByteArray keyId;
    QByteArray key;
};

std::optional<PublicKey> readPublicKey(const QString &text)
{
    // Trimmed because a trailing newline alone would make the strict decoding fail.
    const std::optional<QByteArray> bytes = strictBase64(text.trimmed().toLatin1());
    // The mark, key id and key take 2 + 8 + 32 = 42 bytes; an empty setting yields 0 and is
    // refused here.
    if (!bytes || bytes->size() != 2 + keyIdBytes + crypto_sign_PUBLICKEYBYTES || !bytes->startsWith("Ed"))
        return std::nullopt;
    return PublicKey{bytes->mid(2, keyIdBytes), bytes->mid(2 + keyIdBytes)};
}

struct SignatureFile
{
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;
};

// "untrusted comment: …", the signature, "trusted comment: …", the signature of signature and comment.
std::optional<SignatureFile> readSignatureFile(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:"))
        return std::nullopt;
    const QByteArray trustedPrefix = "trusted comment: ";
    if (!lines[2].startsWith(trustedPrefix))
        return std::nullopt;
    // A file ending in a newline splits into five pieces, the last one empty, so blank extras are
    // accepted and others refused.
    for (qsizetype extra = 4; extra < lines.size(); ++extra) {
        if (!lines[extra].isEmpty())
            return std::nullopt;
    }
    const std::optional<QByteArray> signature = strictBase64(lines[1]);
    const std::optional<QByteArray> global = strictBase64(lines[3]);
    // Only prehashed signatures: the legacy kind signs the whole archive, which would have to sit in memory.
    if (!signature || signature->size() != 2 + keyIdBytes + crypto_sign_BYTES || !signature->startsWith("ED"))
        return std::nullopt;
    if (!global || global->size() != crypto_sign_BYTES)
        return std::nullopt;
    return SignatureFile{signature->mid(2, keyIdBytes), signature->mid(2 + keyIdBytes),
                         lines[2].mid(trustedPrefix.size()), *global};
}

// The lengths of signature and key are not checked here: libsodium reads 64 and 32 bytes from
// them, which the size checks in the two readers guarantee.
bool signatureHolds(const QByteArray &signature, const QByteArray &message, const QByteArray &key)
{
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

// Whether the comment names the build as one of its blank-separated words.
bool namesBuild(const QByteArray &comment, const QString &build)
{
    // Whole words are compared, so "build=123" does not match build 12.
    const QByteArray expected = "build=" + build.toUtf8();
    for (const QByteArray &word : comment.split(' ')) {
        if (word == expected)
            return true;
    }
    return false;
}

} // namespace

namespace UpdateSignature {

void verify(const QByteArray &blake2b, const QByteArray &signatureFile, const QString &publicKey,
            const QString &build)
{
    Sodium::initialize();
    const std::optional<PublicKey> key = readPublicKey(publicKey);
    if (!key)
        throw UpdateError::signature(QStringLiteral("exigence invalide"));
    const std::optional<SignatureFile> signature = readSignatureFile(signatureFile);
    if (!signature)
        throw UpdateError::signature(QStringLiteral("signature illisible"));
    if (signature->keyId != key->keyId)
        throw UpdateError::signature(QStringLiteral("clé de signature inconnue") + otherPublisher);
    // The second signature covers the 64 raw signature bytes followed by the comment without its
    // prefix, which binds the comment to this archive's digest.
    if (!signatureHolds(signature->signature, blake2b, key->key) ||
        !signatureHolds(signature->globalSignature, signature->signature + signature->trustedComment,
                        key->key))
        throw UpdateError::signature(QStringLiteral("signature Ed25519 invalide") + otherPublisher);
    if (!namesBuild(signature->trustedComment, build))
        throw UpdateError::signature(QStringLiteral("commentaire signé incohérent") + otherPublisher);
}

} // namespace UpdateSignature
