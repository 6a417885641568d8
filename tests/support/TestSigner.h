#pragma once

#include <QByteArray>
#include <QString>

// A publisher's key pair made for one test, signing as minisign does: the prehashed Ed25519 kind ("ED"),
// with a trusted comment signed together with the signature.
class TestSigner
{
public:
    TestSigner();

    // The base64 line of the public key, as the build setting holds it.
    QString publicKey() const;
    // The signature file of the content.
    QByteArray sign(const QByteArray &content, const QByteArray &trustedComment) const;
    // The same for a file, read a piece at a time.
    QByteArray signFile(const QString &path, const QByteArray &trustedComment) const;

private:
    QByteArray signDigest(const QByteArray &blake2b, const QByteArray &trustedComment) const;

    QByteArray m_keyId;
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};
