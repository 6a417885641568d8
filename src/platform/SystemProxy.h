#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The proxies the desktop's settings name for a request, read as the system's own networking reads them: Qt
// asks libproxy, which follows the desktop's settings and the environment's "http_proxy", "https_proxy" and
// "no_proxy". A connection to this machine never goes through a proxy, as Qt's own system configuration
// decides. Each manager of the program is given one, rather than the whole process, so that what a manager
// does with its requests stays with it.
//
// Asking the system can take as long as an automatic configuration takes to fetch, which may be for ever: the
// window's thread never asks it. A request made there has its proxies found ahead by prepare(), on a thread
// of its own and within the request's deadline; they are kept for the request's origin while the settings
// stay the same, and every request to that origin uses them. An answer to go direct is asked again after a
// short while: the system gives it too when an automatic configuration could not be fetched (its host not
// reachable yet, as at the start of a session), and fetches the configuration again when asked again.
class SystemProxy final : public QNetworkProxyFactory
{
public:
    SystemProxy();

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // Finds the proxies for requests to the address's origin, unless they are known under the current
    // settings, waiting at most `within`; a search under way for the same origin is waited for, not started
    // again. Throws a PlatformError that names the proxy configuration when it could not be read in that
    // time. Nothing to do for an address on this machine, or a manager without a SystemProxy.
    static QCoro::Task<> prepare(QNetworkAccessManager &network, QUrl address,
                                 std::chrono::milliseconds within);

    // The proxy a request to the address goes through, as found ahead; none when it goes direct or when
    // nothing was found for it.
    static std::optional<QNetworkProxy> proxyFor(const QNetworkAccessManager &network, const QUrl &address);

    // Whether a question to the system is still unanswered, on any thread. Qt waits for the thread that
    // asks the system's proxy library when the process ends, which a question never answered (an automatic
    // configuration whose host accepts and never answers) would make wait for ever.
    static bool isAskingTheSystem();

    // What the user reads when the proxy configuration could not be read in time.
    static QString unreadableConfigurationText();

    // How long an answer to go direct is used before the system is asked again.
    static constexpr std::chrono::seconds directAnswerLasts{5};

private:
    using Clock = std::chrono::steady_clock;
    using Proxies = QFuture<QList<QNetworkProxy>>;

    // The system asked for an origin's proxies: its answer once it has come. An answer to go direct that has
    // lasted its while is asked again behind the requests, which go on using it meanwhile: asking again may
    // take as long as a configuration takes to fetch, which a network without a proxy should never wait for.
    struct Search
    {
        Proxies proxies;
        Clock::time_point asked;
        // The question asked again, while its answer has not replaced the one above.
        std::optional<std::pair<Proxies, Clock::time_point>> renewal;

        // Takes a renewed answer once it has come; asks again when the answer is to go direct and has lasted
        // its while. `origin`: the address the question is about.
        void renew(const QUrl &origin, Clock::time_point now);
    };

    // Shared with the searches under way, which may outlive the factory.
    struct Found
    {
        // What the settings were when the entries below were found.
        QString settings;
        // By origin; a search under way is an unfinished future.
        QHash<QString, Search> byOrigin;
        // The proxies found last, under any settings: for a request not prepared, such as a redirection the
        // manager follows by itself.
        std::optional<QList<QNetworkProxy>> last;

        // Forgets the entries once the settings have changed.
        void follow(const QString &settingsNow);
    };

    std::shared_ptr<Found> m_found;
};
