#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The account the REST client speaks for.
struct JiraCredentials
{
    // Scheme, host and port only: no user information, path, query or fragment.
    QUrl site;
    // Empty for a Data Center personal access token.
    QString email;
    QString token;

    bool operator==(const JiraCredentials &) const = default;

    // The site address a user typed, made into a site address, or nothing when it cannot be one.
    // Only https is accepted, except plain http on this machine's own loopback addresses.
    static std::optional<QUrl> normalizeSite(QStringView typed);

    // The full value of the "Authorization" header.
    QString authorizationHeader() const;
};
