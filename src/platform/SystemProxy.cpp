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
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <dlfcn.h>
#include <link.h>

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

// Every library loaded now stays loaded until the process ends. The system's proxy library loads modules to
// read the desktop's settings and to run configuration scripts (one brings a JavaScript engine, with threads
// and thread-local data of its own), and unloads them when Qt lets it go at the end of the process: the
// engine's threads, and the destructors of its thread-local data as the library's thread ends, would then run
// code no longer there.
void keepLoadedLibraries()
{
    std::vector<std::string> loaded;
    // Collected first: opening a library while the list is walked would take the loader's locks in the
    // other order than another thread loading one does.
    dl_iterate_phdr(
        [](dl_phdr_info *library, size_t, void *names) {
            if (library->dlpi_name && *library->dlpi_name)
                static_cast<std::vector<std::string> *>(names)->emplace_back(library->dlpi_name);
            return 0;
        },
        &loaded);
    for (const std::string &name : loaded) {
        // Only what is loaded already; marked never to be unloaded, whoever closes it.
        if (void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    }
}

QList<QNetworkProxy> askSystem(const QNetworkProxyQuery &query)
{
    ++unanswered;
    const auto answered = qScopeGuard([] { --unanswered; });
    QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    // Once it has answered, whatever the system's library loaded to answer is loaded.
    keepLoadedLibraries();
    return proxies;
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

void SystemProxy::Search::renew(const QUrl &origin, Clock::time_point now)
{
    if (renewal && renewal->first.isFinished()) {
        std::tie(proxies, asked) = *std::exchange(renewal, std::nullopt);
        return;
    }
    if (!renewal && proxies.isFinished() && proxies.result().constFirst().type() == QNetworkProxy::NoProxy &&
        now - asked >= directAnswerLasts)
        renewal.emplace(searched(origin), now);
}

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
    if (found != m_found->byOrigin.cend() && found->proxies.isFinished())
        return found->proxies.result();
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
    QUrl root;
    root.setScheme(address.scheme());
    root.setHost(address.host());
    root.setPort(defaultPort(address));
    root.setPath(QStringLiteral("/"));
    const auto now = Clock::now();
    auto search = found->byOrigin.find(origin);
    if (search == found->byOrigin.end())
        search = found->byOrigin.insert(origin, Search{searched(root), now, std::nullopt});
    else
        search->renew(root, now);
    const Proxies proxies = search->proxies;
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
    if (found == factory->m_found->byOrigin.cend() || !found->proxies.isFinished())
        return std::nullopt;
    const QNetworkProxy first = found->proxies.result().constFirst();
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
