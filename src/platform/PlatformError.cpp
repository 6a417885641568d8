/*
 * Turns failures of the network, files and keychain into one value type: a domain, a code, a
 * message and a time-out flag. Callers go through the static factories, which all end in the
 * private constructor and fix the domain and the flag for their case. Network failures can take
 * their sentence from a table here; the other factories keep the message they are given or read
 * from the file. The flag exists so that a time-out is not taken for a deliberate abort.
 */
#include "platform/PlatformError.h"

#include <QCoreApplication>

#include <utility>

namespace {

// A network failure in French whatever translations the system has: Qt's own texts are English without
// them, and some ("Decompression failed: ") are never translated. Every code Qt has says what failed.
QString networkText(QNetworkReply::NetworkError code)
{
    // No default case, so a code without an entry falls out of the switch to the general sentence
    // at the end. NoError breaks to the same place and reads "La requête réseau a échoué (code
    // 0)".
    switch (code) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connexion refusée");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connexion fermée par le serveur");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Serveur introuvable");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("L'opération réseau a expiré");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Opération annulée");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("La connexion sécurisée avec le serveur a échoué");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Le réseau est indisponible");
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Le système n'autorise pas cette requête en arrière-plan");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Trop de redirections");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Redirection vers une adresse non sécurisée refusée");
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("La connexion au serveur a échoué");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("Le proxy n'a pas permis la connexion");
    case QNetworkReply::ContentAccessDenied:
        return QStringLiteral("Accès refusé à cette adresse");
    case QNetworkReply::ContentOperationNotPermittedError:
        return QStringLiteral("Cette opération n'est pas permise à cette adresse");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("Rien n'a été trouvé à cette adresse");
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("Le serveur demande une authentification");
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("La requête n'a pas pu être envoyée de nouveau");
    case QNetworkReply::ContentConflictError:
        return QStringLiteral("La demande est en conflit avec l'état du serveur");
    case QNetworkReply::ContentGoneError:
        return QStringLiteral("Ce qui était à cette adresse n'y est plus");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("Adresse non prise en charge");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError:
        // A broken answer, a compressed body that does not expand among them.
        return QStringLiteral("Le serveur a envoyé une réponse illisible");
    case QNetworkReply::InternalServerError:
        return QStringLiteral("Le serveur a rencontré une erreur interne");
    case QNetworkReply::OperationNotImplementedError:
        return QStringLiteral("Le serveur ne prend pas en charge cette opération");
    case QNetworkReply::ServiceUnavailableError:
        return QStringLiteral("Le service est momentanément indisponible");
    case QNetworkReply::UnknownServerError:
        return QStringLiteral("Le serveur a répondu par une erreur");
    }
    // A code of a later Qt: what failed, with the code as a detail.
    return QStringLiteral("La requête réseau a échoué (code %1)").arg(int(code));
}

} // namespace

PlatformError::PlatformError(Domain domain, int code, QString message, bool timedOut)
    : m_domain(domain)
    , m_code(code)
    , m_message(std::move(message))
    , m_timedOut(timedOut)
{
}

// Tests the flag before looking at the reply: a transfer time-out carries OperationCanceledError,
// which isAbort() would otherwise report as an abort. The reply's own error string is not used.
PlatformError PlatformError::fromReply(const QNetworkReply &reply, bool timedOut)
{
    if (timedOut)
        return networkTimeout();
    return network(reply.error(), networkText(reply.error()));
}

// The message is kept as given, even when empty; localizedDescription() then supplies the general
// text, not the sentence for the code.
PlatformError PlatformError::network(QNetworkReply::NetworkError code, QString message)
{
    return PlatformError(Domain::Network, code, std::move(message), false);
}

PlatformError PlatformError::network(QNetworkReply::NetworkError code)
{
    return network(code, networkText(code));
}

// The one factory that sets the flag. network(TimeoutError) gives the same code and text but
// timedOut() stays false, so the two values compare unequal.
PlatformError PlatformError::networkTimeout()
{
    return PlatformError(Domain::Network, QNetworkReply::TimeoutError,
                         networkText(QNetworkReply::TimeoutError), true);
}

// Copies the error and its text at the time of the call, so later operations on the file do not
// change this value.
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

// The domain must be tested along with the code, since codes overlap between domains:
// OperationCanceledError is 5, and so is QFileDevice::OpenError, which must not pass for an abort.
bool PlatformError::isAbort() const
{
    return m_domain == Domain::Network && m_code == QNetworkReply::OperationCanceledError && !m_timedOut;
}

QString PlatformError::localizedDescription() const
{
    // The context "QIODevice" looks the sentence up among Qt's own translations; without them it
    // stays in English.
    if (!m_message.isEmpty())
        return m_message;
    // Some platform calls fail without a word; the user still needs a sentence.
    return QCoreApplication::translate("QIODevice", "Unknown error");
}
