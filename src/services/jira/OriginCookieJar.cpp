#include "services/jira/OriginCookieJar.h"

OriginCookieJar::OriginCookieJar(QObject *parent)
    : QNetworkCookieJar(parent)
{
}

OriginCookieJar::~OriginCookieJar() = default;

QString OriginCookieJar::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == u"https" ? 443 : 80);
    return scheme + u"://"_qs + url.host(QUrl::FullyEncoded).toLower() + u':' + QString::number(port);
}

QList<QNetworkCookie> OriginCookieJar::cookiesForUrl(const QUrl &url) const
{
    const auto jar = m_jars.find(originOf(url));
    return jar == m_jars.end() ? QList<QNetworkCookie>() : jar->second->cookiesForUrl(url);
}

bool OriginCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    std::unique_ptr<QNetworkCookieJar> &jar = m_jars[originOf(url)];
    if (!jar)
        jar = std::make_unique<QNetworkCookieJar>();
    return jar->setCookiesFromUrl(cookies, url);
}
