#pragma once

#include "platform/Failure.h"

#include <QFileDevice>
#include <QNetworkReply>
#include <QString>

// A failure of the platform below us (network, files, keychain), carrying the platform's own message. Qt's
// messages read in French once the application has installed Qt's French translations; a network failure
// reads in French in any case, in this program's words.
class PlatformError final : public Failure
{
public:
    enum class Domain
    {
        Network,
        File,
        Keychain,
    };

    // A failed reply, with Qt's code and a French text for it. Qt reports its own transfer time-out with the
    // same code as a deliberate abort, so the caller, who armed the time-out, says which one happened; a
    // time-out becomes a visible TimeoutError.
    static PlatformError fromReply(const QNetworkReply &reply, bool timedOut);
    static PlatformError network(QNetworkReply::NetworkError code, QString message);
    // With this program's own French text for the code, which reads the same whatever translations the
    // system has.
    static PlatformError network(QNetworkReply::NetworkError code);
    static PlatformError networkTimeout();
    // A failed file operation, with Qt's code and message.
    static PlatformError fromFile(const QFileDevice &file);
    // code: a QFileDevice::FileError, or an errno value when the failure comes from below Qt.
    static PlatformError file(int code, QString message);
    // code: the keyring service's own error code.
    static PlatformError keychain(int code, QString message);

    Domain domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    bool timedOut() const { return m_timedOut; }
    // True for a network request that was aborted on purpose; a time-out is not an abort.
    bool isAbort() const;

    QString localizedDescription() const override;

    // By value; the Failure base holds nothing to compare.
    bool operator==(const PlatformError &other) const
    {
        return m_domain == other.m_domain && m_code == other.m_code && m_message == other.m_message &&
               m_timedOut == other.m_timedOut;
    }

private:
    PlatformError(Domain domain, int code, QString message, bool timedOut);

    Domain m_domain;
    int m_code;
    QString m_message;
    bool m_timedOut;
};
