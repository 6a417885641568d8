/*
 * Sets up updaters that work entirely inside a folder given by the test: work files, settings and,
 * for a released copy, the bundle. updaterTestConfiguration() gives the common base, and
 * releasedCopy() adds the bundle path and public key to it.
 */
#include "support/UpdaterFixture.h"

#include "support/TestSigner.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>

QString builtProgram(const QString &name)
{
    // The tests are built into tests/ of the build, its programs into bin/.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../bin/"_qs + name);
}

QDateTime updaterTestNow()
{
    return QDateTime(QDate(2025, 3, 20), QTime(14, 5, 9), Qt::UTC);
}

UpdaterConfiguration updaterTestConfiguration(const QString &folder)
{
    UpdaterConfiguration configuration;
    configuration.version = u"1.0"_qs;
    configuration.build = u"10"_qs;
    configuration.workRoot = folder + u"/work"_qs;
    configuration.exchangeTool = builtProgram(u"kestrelux-exchange"_qs);
    configuration.settings = UserDefaults(folder + u"/settings.ini"_qs);
    configuration.network = std::make_shared<QNetworkAccessManager>();
    configuration.clock = [] { return updaterTestNow(); };
    // Quitting does nothing, so an updater that asks for it does not end the test's own process.
    configuration.quit = [] {};
    configuration.launchDelay = std::chrono::hours(1);
    return configuration;
}

UpdaterConfiguration TestUpdater::releasedCopy(const QString &folder)
{
    UpdaterConfiguration configuration = updaterTestConfiguration(folder);
    configuration.bundlePath = folder + u"/Kestrelux.app"_qs;
    QDir().mkpath(*configuration.bundlePath);
    // The signer is gone after this line, so nothing can be signed for this key later.
    configuration.publicKey = TestSigner().publicKey();
    return configuration;
}
