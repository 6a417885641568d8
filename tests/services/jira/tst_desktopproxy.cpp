#include "platform/PlatformError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/HangUpServer.h"
#include "support/PacServer.h"
#include "support/Settled.h"

#include "platform/SystemProxy.h"

#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QUrl site(u"https://jira.kestrelux.test"_qs);

JiraClient::Timeouts shortTimeouts()
{
    return JiraClient::Timeouts{5s, 5s, 5s};
}

// The longest wait between two ticks of a timer on the window's thread, which ticks every 10 ms while it
// lives.
class TurnWatch
{
public:
    TurnWatch()
    {
        m_sinceTick.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_timer.start(10);
    }
    qint64 longestMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// Both tasks run at once; ends when both have, whatever they gave.
QCoro::Task<> bothEnded(QCoro::Task<JiraUser> first, QCoro::Task<JiraUser> second)
{
    for (QCoro::Task<JiraUser> *task : {&first, &second}) {
        try {
            co_await std::move(*task);
        } catch (...) {
        }
    }
}

// A port of this machine on which nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// The REST client goes through the proxy the desktop's settings name, as the system's own networking does:
// the environment's "https_proxy", else "http_proxy", except for the hosts "no_proxy" names and for this
// machine.
class DesktopProxyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Whether the process as a whole follows the system's proxies is a choice of each build of Qt: the
        // client must follow them whatever that choice.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
    }
    void cleanup()
    {
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        qunsetenv("no_proxy");
    }

    void request_goesThroughTheDesktopsProxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("https_proxy") << QByteArray("https_proxy") << QByteArray() << true;
        QTest::newRow("http_proxy alone, for https too") << QByteArray("http_proxy") << QByteArray() << true;
        QTest::newRow("no_proxy naming another host")
            << QByteArray("https_proxy") << QByteArray("intranet.example") << true;
        QTest::newRow("no_proxy naming the site")
            << QByteArray("https_proxy") << QByteArray("jira.kestrelux.test") << false;
        QTest::newRow("no_proxy naming its domain")
            << QByteArray("https_proxy") << QByteArray("intranet.example,.kestrelux.test") << false;
    }
    void request_goesThroughTheDesktopsProxy()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, noProxy);
        QFETCH(bool, throughProxy);
        // A proxy that refuses every tunnel: what it was asked for is all this needs.
        HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(proxy.start());
        qputenv(variable.constData(), proxy.site().toEncoded());
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy);
        JiraClient client(JiraCredentials{site, u"anne@example.com"_qs, u"secret"_qs}, shortTimeouts());

        const Settled<JiraUser> outcome = settle(client.currentUser(), 30'000);

        QVERIFY(outcome.failure<PlatformError>());
        const QStringList asked =
            throughProxy ? QStringList{u"CONNECT jira.kestrelux.test:443"_qs} : QStringList();
        QCOMPARE(proxy.requestLines(), asked);
    }

    // Three reads in a row, and two at once, under each proxy setting: the window's thread keeps turning
    // while the proxy is found, each read ends within its deadline, and the configuration is fetched once per
    // setting.
    void proxyBeingFound_leavesTheWindowFree_data()
    {
        // Whether an automatic configuration is run depends on the scripting module the system's proxy
        // library has: its reads are not judged by where they went.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<bool>("judged");
        QTest::addColumn<bool>("throughProxy");
        QTest::addColumn<QString>("failure");
        const QString refused = u"Le proxy %1 n'a pas permis la connexion"_qs;
        QTest::newRow("configuration at once") << u"pac now"_qs << 1 << false << false << QString();
        QTest::newRow("configuration after 3 s") << u"pac 3s"_qs << 1 << false << false << QString();
        QTest::newRow("configuration never")
            << u"pac never"_qs << 1 << true << false << SystemProxy::unreadableConfigurationText();
        QTest::newRow("configuration host unreachable")
            << u"pac unreachable"_qs << 0 << false << false << QString();
        QTest::newRow("plain proxy") << u"plain"_qs << 0 << true << true << refused;
        QTest::newRow("unreachable proxy") << u"closed"_qs << 0 << true << false << refused;
        QTest::newRow("unknown proxy")
            << u"unknown"_qs << 0 << true << false << u"Proxy introuvable : proxy.invalid:3128"_qs;
    }
    void proxyBeingFound_leavesTheWindowFree()
    {
        QFETCH(QString, setting);
        QFETCH(int, fetches);
        QFETCH(bool, judged);
        QFETCH(bool, throughProxy);
        QFETCH(QString, failure);
        HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(proxy.start());
        const QByteArray script = PacServer::throughProxy(proxy.site());
        std::optional<std::chrono::milliseconds> delay = 0ms;
        if (setting == u"pac 3s")
            delay = 3s;
        else if (setting == u"pac never")
            delay = std::nullopt;
        PacServer configuration(script, delay);
        QByteArray value = "pac+" + configuration.url().toEncoded();
        if (setting == u"pac unreachable")
            value = "pac+http://127.0.0.1:" + QByteArray::number(closedPort()) + "/proxy.pac";
        else if (setting == u"plain")
            value = proxy.site().toEncoded();
        else if (setting == u"closed")
            value = "http://127.0.0.1:" + QByteArray::number(closedPort());
        else if (setting == u"unknown")
            value = "http://proxy.invalid:3128";
        const QString proxyName = QUrl::fromEncoded(value).authority();
        qputenv("https_proxy", value);
        constexpr auto deadline = 6s;
        JiraClient client(JiraCredentials{site, u"anne@example.com"_qs, u"secret"_qs},
                          JiraClient::Timeouts{deadline, deadline, deadline});

        const TurnWatch turns;
        QStringList failures;
        const auto read = [&] {
            QElapsedTimer took;
            took.start();
            const Settled<JiraUser> outcome = settle(client.currentUser(), 60'000);
            // Generous: the deadline is the client's, the bound only tells ending from hanging.
            QVERIFY2(took.elapsed() < std::chrono::milliseconds(deadline + 4s).count(),
                     qPrintable(QString::number(took.elapsed())));
            const std::optional<PlatformError> error = outcome.failure<PlatformError>();
            QVERIFY(error);
            failures.append(error->localizedDescription());
        };
        for (int i = 0; i < 3; ++i) {
            read();
            if (QTest::currentTestFailed())
                return;
        }
        if (judged) {
            const QStringList connects(throughProxy ? 3 : 0, u"CONNECT jira.kestrelux.test:443"_qs);
            QCOMPARE(proxy.requestLines(), connects);
            QCOMPARE(failures, QStringList(3, QString(failure).replace(u"%1"_qs, proxyName)));
        }
        // Two at once: each takes the proxy found, or waits on the search under way.
        const Settled<void> together = settle(bothEnded(client.currentUser(), client.currentUser()), 60'000);
        QVERIFY(!together.error);

        QVERIFY2(turns.longestMs() < 1000, qPrintable(QString::number(turns.longestMs())));
        QCOMPARE(configuration.fetches(), fetches);
    }

    // An automatic configuration whose host is not ready yet for the first request (as at the start of a
    // session) leaves that request without a proxy; once the host serves it, the next requests follow it.
    // The request that asks again does not wait for the answer: a network without a proxy never waits on a
    // configuration being fetched.
    void configurationNotReadyAtFirst_isFollowedOnceServed()
    {
        HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(proxy.start());
        PacServer configuration(PacServer::throughProxy(proxy.site()), 0ms, 1);
        qputenv("https_proxy", "pac+" + configuration.url().toEncoded());
        JiraClient client(JiraCredentials{site, u"anne@example.com"_qs, u"secret"_qs}, shortTimeouts());

        QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());
        QCOMPARE(configuration.fetches(), 1);
        QTest::qWait(int(std::chrono::milliseconds(SystemProxy::directAnswerLasts).count()));
        QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());
        QVERIFY(proxy.requestLines().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(configuration.fetches(), 2, 30'000);

        // The script is run once fetched: a request or two may still go the way the last one went.
        for (int request = 0; request < 20 && proxy.requestLines().isEmpty(); ++request) {
            QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());
            if (proxy.requestLines().isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!proxy.requestLines().isEmpty(),
                 "Not through the proxy the configuration names: is a runner of "
                 "configuration scripts installed (scripts/setup)?");
        QCOMPARE(proxy.requestLines(), QStringList{u"CONNECT jira.kestrelux.test:443"_qs});
        QCOMPARE(configuration.fetches(), 2);
    }

    // The proxy found for the site is kept only while the settings stay the same.
    void changedSettings_areFollowed()
    {
        HangUpServer first("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        HangUpServer second("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(first.start());
        QVERIFY(second.start());
        JiraClient client(JiraCredentials{site, u"anne@example.com"_qs, u"secret"_qs}, shortTimeouts());
        const QStringList once{u"CONNECT jira.kestrelux.test:443"_qs};

        qputenv("https_proxy", first.site().toEncoded());
        QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());
        qputenv("https_proxy", second.site().toEncoded());
        QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());
        qputenv("no_proxy", "jira.kestrelux.test");
        QVERIFY(settle(client.currentUser(), 30'000).failure<PlatformError>());

        QCOMPARE(first.requestLines(), once);
        QCOMPARE(second.requestLines(), once);
    }

    void siteOnThisMachine_isReachedDirectly()
    {
        HangUpServer proxy;
        QVERIFY(proxy.start());
        qputenv("http_proxy", proxy.site().toEncoded());
        qputenv("https_proxy", proxy.site().toEncoded());
        FakeTracker tracker;
        QVERIFY(tracker.start());
        tracker.state().myself = FakeTracker::userRecord(u"u-anne"_qs, u"Anne"_qs);
        JiraClient client(JiraCredentials{tracker.site(), u"anne@example.com"_qs, u"secret"_qs},
                          shortTimeouts());

        const JiraUser me = settle(client.currentUser()).result();

        QCOMPARE(me.id, u"u-anne"_qs);
        QCOMPARE(tracker.requestLines(), QStringList{u"GET rest/api/3/myself"_qs});
        QVERIFY(proxy.requestLines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DesktopProxyTest)
#include "tst_desktopproxy.moc"
