#pragma once

#include <QByteArray>
#include <QString>

// The publisher's signature of a release archive, in minisign's format: the prehashed Ed25519 variant
// ("ED", a signature of the archive's BLAKE2b-512 digest) and a trusted comment signed together with it.
// The trusted comment carries "build=<build>", which ties the archive to the build the feed announces, so
// that an older signed archive cannot be passed off as a newer release.
namespace UpdateSignature {

// Checks the signature file's text against the archive's BLAKE2b-512 digest, the publisher's public key (the
// base64 line of a minisign public key) and the build the feed announced. Throws UpdateError::signature with
// the reason when anything is wrong; with no key or an unreadable one, nothing passes.
void verify(const QByteArray &blake2b, const QByteArray &signatureFile, const QString &publicKey,
            const QString &build);

} // namespace UpdateSignature
