/*
 * Both overrides turn the URL into an origin key and delegate to the plain Qt jar held under it in
 * the shared map, which storing creates on first use.
 */
#include "services/jira/OriginCookieJar.h"

OriginCookieJar::OriginCookieJar(QObject *parent)
    : OriginCookieJar(std::make_shared<Origins>(), parent)
{
}

OriginCookieJar::OriginCookieJar(std::shared_ptr<Origins> origins, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_origins(std::move(origins))
{
}

OriginCookieJar::~OriginCookieJar() = default;

QString OriginCookieJar::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // An https URL without a port and one with port 443 thus share a key.
    const int port = url.port(scheme == u"https" ? 443 : 80);
    return scheme + u"://"_qs + url.host(QUrl::FullyEncoded).toLower() + u':' + QString::number(port);
}

QList<QNetworkCookie> OriginCookieJar::cookiesForUrl(const QUrl &url) const
{
    const auto jar = m_origins->find(originOf(url));
    return jar == m_origins->end() ? QList<QNetworkCookie>() : jar->second->cookiesForUrl(url);
}

bool OriginCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // A new origin gets a null entry here, filled at once because cookiesForUrl dereferences any
    // entry it finds.
    std::unique_ptr<QNetworkCookieJar> &jar = (*m_origins)[originOf(url)];
    if (!jar)
        jar = std::make_unique<QNetworkCookieJar>();
    return jar->setCookiesFromUrl(cookies, url);
}
