#include "platform/PlatformError.h"

#include <QCoreApplication>

#include <utility>

PlatformError::PlatformError(Domain domain, int code, QString message, bool timedOut)
    : m_domain(domain)
    , m_code(code)
    , m_message(std::move(message))
    , m_timedOut(timedOut)
{
}

PlatformError PlatformError::fromReply(const QNetworkReply &reply, bool timedOut)
{
    if (timedOut)
        return networkTimeout();
    return network(reply.error(), reply.errorString());
}

PlatformError PlatformError::network(QNetworkReply::NetworkError code, QString message)
{
    return PlatformError(Domain::Network, code, std::move(message), false);
}

PlatformError PlatformError::networkTimeout()
{
    // Qt's own wording for a network time-out, so it is translated with the rest of Qt's messages.
    return PlatformError(Domain::Network, QNetworkReply::TimeoutError,
                         QCoreApplication::translate("QNativeSocketEngine", "Network operation timed out"),
                         true);
}

PlatformError PlatformError::fromFile(const QFileDevice &file)
{
    return PlatformError(Domain::File, file.error(), file.errorString(), false);
}

PlatformError PlatformError::file(int code, QString message)
{
    return PlatformError(Domain::File, code, std::move(message), false);
}

PlatformError PlatformError::keychain(int code, QString message)
{
    return PlatformError(Domain::Keychain, code, std::move(message), false);
}

bool PlatformError::isAbort() const
{
    return m_domain == Domain::Network && m_code == QNetworkReply::OperationCanceledError && !m_timedOut;
}

QString PlatformError::localizedDescription() const
{
    if (!m_message.isEmpty())
        return m_message;
    // Some platform calls fail without a word; the user still needs a sentence.
    return QCoreApplication::translate("QIODevice", "Unknown error");
}
