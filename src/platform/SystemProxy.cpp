#include "platform/SystemProxy.h"

#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

bool isThisMachine(const QString &host)
{
    return host == u"localhost" || host.startsWith(u"localhost.") || QHostAddress(host).isLoopback();
}

// What the system's answer depends on: the environment's proxy variables, and the files in which the desktop
// keeps its proxy settings (GNOME's in its settings database, KDE's in its own file), which change whenever
// one of their settings does.
QString settingsNow()
{
    QString settings;
    for (const char *name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"}) {
        settings += QString::fromLocal8Bit(qgetenv(name));
        settings += u'\n';
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &file :
         {config + QStringLiteral("/dconf/user"), config + QStringLiteral("/kioslaverc")}) {
        const QFileInfo info(file);
        settings += QString::number(info.lastModified().toMSecsSinceEpoch()) + u' ' +
                    QString::number(info.size()) + u'\n';
    }
    return settings;
}

int defaultPort(const QUrl &address)
{
    return address.port(address.scheme() == u"https" ? 443 : 80);
}

QString originOf(const QUrl &address)
{
    return address.scheme() + QStringLiteral("://") + address.host() + u':' +
           QString::number(defaultPort(address));
}

QList<QNetworkProxy> orDirect(QList<QNetworkProxy> proxies)
{
    // A manager given no proxy at all would complain and go direct: say so.
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}

// Questions to the system not answered yet, on any thread: counted for the whole process, as the proxy
// library's one thread that answers them belongs to the whole process.
std::atomic<int> unanswered{0};

QList<QNetworkProxy> askSystem(const QNetworkProxyQuery &query)
{
    ++unanswered;
    const auto answered = qScopeGuard([] { --unanswered; });
    return QNetworkProxyFactory::systemProxyForQuery(query);
}

// Asks the system on a thread of its own, which may wait for as long as the configuration takes to come, or
// for ever: it holds no thread of the shared pool, for which the end of the process would wait.
QFuture<QList<QNetworkProxy>> searched(const QUrl &origin)
{
    const auto promise = std::make_shared<QPromise<QList<QNetworkProxy>>>();
    QFuture<QList<QNetworkProxy>> future = promise->future();
    promise->start();
    std::thread([promise, query = QNetworkProxyQuery(origin)] {
        promise->addResult(orDirect(askSystem(query)));
        promise->finish();
    }).detach();
    return future;
}

bool onTheWindowsThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void SystemProxy::Found::follow(const QString &settingsNow)
{
    if (settingsNow == settings)
        return;
    settings = settingsNow;
    byOrigin.clear();
}

SystemProxy::SystemProxy()
    : m_found(std::make_shared<Found>())
{
}

QList<QNetworkProxy> SystemProxy::queryProxy(const QNetworkProxyQuery &query)
{
    if (isThisMachine(query.peerHostName()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    m_found->follow(settingsNow());
    const auto found = m_found->byOrigin.constFind(originOf(query.url()));
    if (found != m_found->byOrigin.cend() && found->isFinished())
        return found->result();
    // Not found ahead: a redirection the manager follows by itself goes the way the last request went. A
    // manager on a thread of its own may wait for the system.
    if (onTheWindowsThread() && m_found->last)
        return *m_found->last;
    return orDirect(askSystem(query));
}

QCoro::Task<> SystemProxy::prepare(QNetworkAccessManager &network, QUrl address,
                                   std::chrono::milliseconds within)
{
    auto *factory = dynamic_cast<SystemProxy *>(network.proxyFactory());
    if (!factory || isThisMachine(address.host()))
        co_return;
    const std::shared_ptr<Found> found = factory->m_found;
    found->follow(settingsNow());
    const QString origin = originOf(address);
    auto search = found->byOrigin.constFind(origin);
    if (search == found->byOrigin.cend()) {
        QUrl root;
        root.setScheme(address.scheme());
        root.setHost(address.host());
        root.setPort(defaultPort(address));
        root.setPath(QStringLiteral("/"));
        search = found->byOrigin.insert(origin, searched(root));
    }
    const QFuture<QList<QNetworkProxy>> proxies = *search;
    if (!proxies.isFinished()) {
        QFutureWatcher<QList<QNetworkProxy>> watcher;
        watcher.setFuture(proxies);
        const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished,
                                             std::max(within, std::chrono::milliseconds(1)));
        if (!finished)
            throw PlatformError::network(QNetworkReply::ProxyTimeoutError, unreadableConfigurationText());
    }
    found->last = proxies.result();
}

std::optional<QNetworkProxy> SystemProxy::proxyFor(const QNetworkAccessManager &network, const QUrl &address)
{
    const auto *factory = dynamic_cast<const SystemProxy *>(network.proxyFactory());
    if (!factory)
        return std::nullopt;
    const auto found = factory->m_found->byOrigin.constFind(originOf(address));
    if (found == factory->m_found->byOrigin.cend() || !found->isFinished())
        return std::nullopt;
    const QNetworkProxy first = found->result().constFirst();
    if (first.type() == QNetworkProxy::NoProxy)
        return std::nullopt;
    return first;
}

bool SystemProxy::isAskingTheSystem()
{
    return unanswered.load() > 0;
}

QString SystemProxy::unreadableConfigurationText()
{
    return QStringLiteral("La configuration du proxy n'a pas pu être lue");
}
