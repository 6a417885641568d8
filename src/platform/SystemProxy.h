#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

// The proxies the desktop's settings name for a request, read as the system's own networking reads them: Qt
// asks libproxy, which follows the desktop's settings and the environment's "http_proxy", "https_proxy" and
// "no_proxy". A connection to this machine never goes through a proxy, as Qt's own system configuration
// decides. Each manager of the program is given one, rather than the whole process, so that what a manager
// does with its requests stays with it.
class SystemProxy final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};
