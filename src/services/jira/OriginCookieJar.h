#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

// A cookie jar that keeps each origin's cookies (scheme, host and port) to that origin alone. Qt's own jar
// matches cookies on host and path only, as browsers do, so a cookie the site set would also go to another
// port of its host, where any server could read it; Kestrelux signs in by token and needs no cookie to cross
// origins. Within one origin the cookies follow Qt's rules (domain, path, expiry, secure).
class OriginCookieJar final : public QNetworkCookieJar
{
public:
    // The cookies of one session, by origin ("scheme://host:port", the port spelled out even when it is the
    // scheme's own). Several jars may hold the same: one per connection of the session, each connection
    // owning its own jar while the cookies stay as long as any of them.
    using Origins = std::map<QString, std::unique_ptr<QNetworkCookieJar>>;

    explicit OriginCookieJar(QObject *parent = nullptr);
    explicit OriginCookieJar(std::shared_ptr<Origins> origins, QObject *parent = nullptr);
    ~OriginCookieJar() override;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

private:
    static QString originOf(const QUrl &url);

    std::shared_ptr<Origins> m_origins;
};
