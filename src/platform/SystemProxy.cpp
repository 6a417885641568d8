#include "platform/SystemProxy.h"

#include <QHostAddress>

namespace {

bool isThisMachine(const QString &host)
{
    return host == u"localhost" || host.startsWith(u"localhost.") || QHostAddress(host).isLoopback();
}

} // namespace

QList<QNetworkProxy> SystemProxy::queryProxy(const QNetworkProxyQuery &query)
{
    if (isThisMachine(query.peerHostName()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    QList<QNetworkProxy> proxies = systemProxyForQuery(query);
    // A manager given no proxy at all would complain and go direct: say so.
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}
