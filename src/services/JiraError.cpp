/*
 * Builds the tracker's errors through named factories and turns each into the French text for the
 * user. The factories share one private constructor, which shortens the payload, so no path can
 * store a site's text uncut. errorDescription() then picks the text by kind and, for Http, by
 * status and by whether a payload is present.
 */
#include "services/JiraError.h"

#include "models/Text.h"

#include <utility>

JiraError::JiraError(Kind kind, int status, QString payload)
    : m_kind(kind)
    , m_status(status)
    , m_payload(Text::shortened(payload, siteTextLimit))
{
}

JiraError JiraError::http(int status, QString message)
{
    return JiraError(Kind::Http, status, std::move(message));
}

JiraError JiraError::decoding(QString description)
{
    return JiraError(Kind::Decoding, 0, std::move(description));
}

JiraError JiraError::transitionUnavailable(QString statusName)
{
    return JiraError(Kind::TransitionUnavailable, 0, std::move(statusName));
}

JiraError JiraError::invalidResponse()
{
    return JiraError(Kind::InvalidResponse, 0, QString());
}

JiraError JiraError::invalidSite()
{
    return JiraError(Kind::InvalidSite, 0, QString());
}

JiraError JiraError::tooLarge()
{
    return JiraError(Kind::TooLarge, 0, QString());
}

JiraError JiraError::webPage()
{
    return JiraError(Kind::WebPage, 0, QString());
}

bool JiraError::speaksForItself(int status)
{
    // Keep in step with errorDescription(), which has a dedicated text for each of these statuses
    // when the payload is empty; a 500 without a message only gets "Erreur Jira 500."
    return status == 401 || status == 403 || status == 404;
}

QString JiraError::errorDescription() const
{
    switch (m_kind) {
    case Kind::Http:
        // A 401 always means wrong credentials, whatever the body says; a message of only spaces still counts
        // as a message, so only a truly empty one falls back to the generic texts.
        if (m_status == 401)
            return QStringLiteral("Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API.");
        // The fixed sentence comes first and the site's message, if there is one, is added after
        // it.
        if (m_status == 403) {
            const QString refused = QStringLiteral("Accès refusé par Jira (403).");
            return m_payload.isEmpty() ? refused : refused + u' ' + m_payload;
        }
        if (!m_payload.isEmpty())
            return m_payload;
        // Reached only with an empty payload: a 404 that came with a message has already returned
        // that message.
        if (m_status == 404)
            return QStringLiteral("Ressource introuvable dans Jira (404).");
        return QStringLiteral("Erreur Jira %1.").arg(m_status);
    case Kind::Decoding:
        return QStringLiteral("Réponse Jira illisible : ") + m_payload;
    case Kind::TransitionUnavailable:
        return QStringLiteral("Le workflow Jira ne permet pas de passer à « ") + m_payload +
               QStringLiteral(" » depuis le statut actuel.");
    case Kind::InvalidResponse:
        return QStringLiteral("Réponse inattendue de Jira.");
    case Kind::InvalidSite:
        return QStringLiteral("Adresse du site Jira invalide. Exemple : https://ton-equipe.atlassian.net");
    case Kind::TooLarge:
        return QStringLiteral("Le site a envoyé une réponse trop volumineuse.");
    case Kind::WebPage:
        return QStringLiteral("Le site a répondu par une page web au lieu de Jira (une page de connexion ou "
                              "un proxy) : vérifie l'adresse du site ou reconnecte-toi.");
    }
    // Each kind returns above. A new Kind needs its own case, since reaching this line is
    // undefined behaviour.
    Q_UNREACHABLE();
}
