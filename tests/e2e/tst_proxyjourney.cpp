#include "support/HangUpServer.h"
#include "support/PacServer.h"
#include "support/RunningProgram.h"
#include "support/SavedSignIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Generous: it tells a request made from one never made.
constexpr int settlesWithinMs = 30'000;

// GNOME's proxy settings as its settings database would hold them, in the key file that GSettings reads
// instead when told to (the program's own settings folder), for a desktop that names itself GNOME.
QProcessEnvironment gnomeAutomaticProxy(const QTemporaryDir &folder, const QUrl &configuration)
{
    const QString settings = folder.filePath(u"config/glib-2.0/settings"_qs);
    QDir().mkpath(settings);
    QFile file(settings + u"/keyfile"_qs);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("[system/proxy]\nmode='auto'\nautoconfig-url='" + configuration.toEncoded() + "'\n");
    file.close();
    QProcessEnvironment environment;
    environment.insert(u"DESKTOP_SESSION"_qs, u"gnome"_qs);
    environment.insert(u"GSETTINGS_BACKEND"_qs, u"keyfile"_qs);
    return environment;
}

} // namespace

// The real program follows the desktop's proxy settings in force when it starts, from its first request.
class ProxyJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRequest_goesThroughTheProxyTheConfigurationNames_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("GNOME's settings") << u"gnome"_qs;
        QTest::newRow("environment") << u"environment"_qs;
    }
    void firstRequest_goesThroughTheProxyTheConfigurationNames()
    {
        QFETCH(QString, desktop);
        // Refuses every tunnel: what it is asked for is all this needs.
        HangUpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(proxy.start());
        PacServer configuration(PacServer::throughProxy(proxy.site()), 0ms);
        QTemporaryDir folder;
        const QString site = SavedSignIn::siteElsewhere();
        const SavedSignIn signIn(folder, site);
        QVERIFY(signIn.saved());
        QProcessEnvironment settings;
        if (desktop == u"gnome")
            settings = gnomeAutomaticProxy(folder, configuration.url());
        else
            settings.insert(u"https_proxy"_qs, u"pac+"_qs + configuration.url().toString());
        QVERIFY(!settings.isEmpty());
        RunningProgram program(folder, settings);
        QVERIFY(program.started());

        QVERIFY2(QTest::qWaitFor([&] { return !proxy.requestLines().isEmpty(); }, settlesWithinMs),
                 "The proxy the configuration names was never asked for a tunnel: the system's proxy library "
                 "reads no GNOME settings or runs no configuration scripts (scripts/setup installs both)");
        QCOMPARE(configuration.fetches(), 1);
        QCOMPARE(proxy.requestLines().constFirst(), u"CONNECT "_qs + QUrl(site).host() + u":443"_qs);
    }
};

QTEST_MAIN(ProxyJourneyTest)
#include "tst_proxyjourney.moc"
