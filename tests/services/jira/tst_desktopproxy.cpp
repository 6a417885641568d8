#include "platform/PlatformError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/HangUpServer.h"
#include "support/Settled.h"

#include <QNetworkProxyFactory>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QUrl site(u"https://jira.kestrelux.test"_qs);

JiraClient::Timeouts shortTimeouts()
{
    return JiraClient::Timeouts{5s, 5s, 5s};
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
