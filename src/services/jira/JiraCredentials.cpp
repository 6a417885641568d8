#include "services/jira/JiraCredentials.h"

#include "models/Text.h"

#include <QHostAddress>

namespace {

// A bare site name ("acme") stands for a hosted site of that name.
constexpr auto cloudDomainSuffix = QLatin1StringView(".atlassian.net");

bool isLoopbackHost(const QString &host)
{
    if (host == u"localhost")
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A dotless host that is an address literal or "localhost" names this machine or a network
// address, never a hosted site.
bool isSiteName(const QString &host)
{
    return !host.contains(u'.') && host != u"localhost" && QHostAddress(host).isNull();
}

} // namespace

std::optional<QUrl> JiraCredentials::normalizeSite(QStringView typed)
{
    QString text = Text::trimWhitespace(typed);
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(u"://"))
        text.prepend(u"https://");

    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    if (isSiteName(host)) {
        host += cloudDomainSuffix;
        url.setHost(host);
    }

    // Credentials travel in clear over http, so it is only accepted when they never leave the machine.
    const QString scheme = url.scheme();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(host)))
        return std::nullopt;

    // A password typed into the address must not end up in settings or the keychain's account name.
    url.setUserInfo(QString());
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString JiraCredentials::authorizationHeader() const
{
    if (email.isEmpty())
        return u"Bearer "_qs + token;
    const QByteArray pair = (email + u':' + token).toUtf8();
    return u"Basic "_qs + QString::fromLatin1(pair.toBase64());
}
