/*
 * Checks how the desktop's light or dark preference travels from a settings portal over D-Bus into
 * the application's palette. A private dbus-daemon is started once for all tests. Each test opens
 * fresh connections to it, one for a PortalStandIn where it needs a portal and one for the
 * Appearance under test. Appearance asks asynchronously, so tests wait for hasAsked() before they
 * read the scheme or apply a mode. The application palette is shared by all tests and is put back
 * after each one.
 */
#include "models/AppearanceMode.h"
#include "platform/AppearancePalettes.h"
#include "platform/ColorSchemePortal.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"
#include "views/settings/SettingsView.h"
#include "views/theme/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Both optional types are columns of test data, which Qt Test stores in a QVariant.
Q_DECLARE_METATYPE(std::optional<uint>)
Q_DECLARE_METATYPE(std::optional<ColorSchemePortal::Scheme>)

// A stand-in for the desktop's settings portal: answers "ReadOne" (or, playing an older portal, only "Read")
// for the appearance's colour scheme, and announces changes as the portal does.
class PortalStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // None: the portal has no such setting.
    std::optional<uint> value;
    // When set, ReadOne is refused as an unknown method, which pushes the caller to the older
    // Read.
    bool onlyRead = false;

    void change(uint scheme)
    {
        // The value is stored before the signal goes out, so a caller that reads again on hearing
        // it gets the new one.
        value = scheme;
        Q_EMIT SettingChanged(u"org.freedesktop.appearance"_qs, u"color-scheme"_qs,
                              QDBusVariant(QVariant::fromValue(scheme)));
    }

public Q_SLOTS:
    // After an error reply Qt D-Bus ignores what the slot returns, so the empty value never
    // reaches the caller.
    QDBusVariant ReadOne(const QString &space, const QString &key)
    {
        if (onlyRead) {
            sendErrorReply(QDBusError::UnknownMethod, u"No such method"_qs);
            return {};
        }
        return answer(space, key);
    }
    // The older method wraps its answer twice: a scheme of 1 travels as a variant holding a
    // variant holding 1, where ReadOne sends a single variant. The reader has to unwrap both.
    QDBusVariant Read(const QString &space, const QString &key)
    {
        const QDBusVariant inner = answer(space, key);
        return QDBusVariant(QVariant::fromValue(inner));
    }

Q_SIGNALS:
    void SettingChanged(const QString &space, const QString &key, const QDBusVariant &value);

private:
    // A wrong namespace, a wrong key and an unset value all give the same "not found" error.
    QDBusVariant answer(const QString &space, const QString &key)
    {
        if (space != u"org.freedesktop.appearance" || key != u"color-scheme" || !value) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_qs, u"Requested setting not found"_qs);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(*value));
    }
};

// The desktop's light or dark preference, read from a portal stand-in on a session bus of the test's own
// (a private dbus-daemon, so that no other test sees the stand-in), as "Système" follows it.
class ColorSchemePortalTest : public QObject
{
    Q_OBJECT

    TestUpdater m_updater;

private:
    // Holds the bus configuration and, through its listen address, the daemon's socket, so it has
    // to last as long as the daemon.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QPalette m_desktop;
    // Numbers the connections. Qt hands back the existing connection when a name is used again, so
    // without it the portal and its client would share one.
    int m_connections = 0;

    QDBusConnection connection()
    {
        const QString name = u"kx-portal-test-%1"_qs.arg(++m_connections);
        return QDBusConnection::connectToBus(m_address, name);
    }

    // The stand-in, registered under the portal's name on its own connection.
    std::unique_ptr<PortalStandIn> standIn(QDBusConnection &bus)
    {
        auto portal = std::make_unique<PortalStandIn>();
        // The object is exported before the service name is claimed, so whoever sees the name
        // finds the object already there.
        bool registered =
            bus.registerObject(ColorSchemePortal::objectPath(), portal.get(),
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        registered = registered && bus.registerService(ColorSchemePortal::serviceName());
        if (!registered)
            return nullptr;
        return portal;
    }

private Q_SLOTS:
    // Starts the bus that every test connects to. The configuration names no service directories,
    // so this bus cannot launch a real portal by itself.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile config(m_folder.filePath(u"bus.conf"_qs));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" +
                     m_folder.path().toUtf8() +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // The file must be flushed before the daemon reads it.
        config.close();
        // With --nofork the daemon stays the process that QProcess started, so cleanupTestCase()
        // can end it. --print-address=1 writes the bus address to standard output.
        m_daemon.start(u"dbus-daemon"_qs,
                       {u"--config-file="_qs + config.fileName(), u"--nofork"_qs, u"--print-address=1"_qs});
        QVERIFY(m_daemon.waitForStarted());
        // Waits for a whole line, as a partial read would give a cut address.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        // Taken before any test applies a mode. This is the palette that "system" must bring back.
        m_desktop = QGuiApplication::palette();
    }

    // Runs after failed tests too, so a dark palette left behind cannot affect the next one.
    void cleanup() { QGuiApplication::setPalette(m_desktop); }

    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    // The portal's number 1 means dark and 2 light. 0, an unknown 7 and a missing setting all
    // count as no preference, which leaves the desktop's own palette in place.
    void readsTheDesktopsPreference_data()
    {
        QTest::addColumn<std::optional<uint>>("value");
        QTest::addColumn<bool>("onlyRead");
        QTest::addColumn<std::optional<ColorSchemePortal::Scheme>>("scheme");
        QTest::addColumn<QString>("palette");
        using Scheme = ColorSchemePortal::Scheme;
        QTest::newRow("dark") << std::optional<uint>(1) << false << std::optional(Scheme::dark) << u"dark"_qs;
        QTest::newRow("light") << std::optional<uint>(2) << false << std::optional(Scheme::light)
                               << u"light"_qs;
        QTest::newRow("no preference")
            << std::optional<uint>(0) << false << std::optional(Scheme::noPreference) << u"desktop"_qs;
        QTest::newRow("a value it does not know")
            << std::optional<uint>(7) << false << std::optional(Scheme::noPreference) << u"desktop"_qs;
        QTest::newRow("no such setting")
            << std::optional<uint>() << false << std::optional(Scheme::noPreference) << u"desktop"_qs;
        // ReadOne fails here, so the dark result can only have come through Read and its double
        // wrapping.
        QTest::newRow("an older portal, Read only")
            << std::optional<uint>(1) << true << std::optional(Scheme::dark) << u"dark"_qs;
    }
    void readsTheDesktopsPreference()
    {
        QFETCH(std::optional<uint>, value);
        QFETCH(bool, onlyRead);
        QFETCH(std::optional<ColorSchemePortal::Scheme>, scheme);
        QFETCH(QString, palette);
        QDBusConnection portalBus = connection();
        QVERIFY(portalBus.isConnected());
        const std::unique_ptr<PortalStandIn> portal = standIn(portalBus);
        QVERIFY(portal);
        // Set before Appearance exists, since it asks the portal on its own and the answer must
        // already be in place.
        portal->value = value;
        portal->onlyRead = onlyRead;

        Appearance appearance(connection());
        // The reply needs turns of the event loop, which QTRY_VERIFY provides.
        QTRY_VERIFY(appearance.portal().hasAsked());
        QCOMPARE(appearance.portal().scheme(), scheme);
        appearance.apply(AppearanceMode::system);
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        const QColor expected = palette == u"dark"    ? AppearancePalettes::dark().color(QPalette::Window)
                                : palette == u"light" ? AppearancePalettes::light().color(QPalette::Window)
                                                      : m_desktop.color(QPalette::Window);
        QCOMPARE(window, expected);
        // The user's own choice wins over the desktop's.
        appearance.apply(AppearanceMode::light);
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window),
                 AppearancePalettes::light().color(QPalette::Window));
        // Qt keeps a named connection open after this object is gone, so the service name would
        // stay taken. The next row could not claim it, and the test without a portal would find
        // one.
        portalBus.unregisterService(ColorSchemePortal::serviceName());
        portalBus.unregisterObject(ColorSchemePortal::objectPath());
    }

    void withoutAPortalSystemIsTheDesktopsPalette()
    {
        // Nobody owns the portal's name on this bus. The scheme stays empty, which differs from
        // the "no preference" given by a portal that lacks the setting.
        Appearance appearance(connection());
        QTRY_VERIFY(appearance.portal().hasAsked());
        QCOMPARE(appearance.portal().scheme(), std::optional<ColorSchemePortal::Scheme>());
        // Dark goes first so that "system" has something to undo. Without it the check would pass
        // even if nothing were restored.
        appearance.apply(AppearanceMode::dark);
        appearance.apply(AppearanceMode::system);
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), m_desktop.color(QPalette::Window));
        QCOMPARE(QGuiApplication::palette().color(QPalette::WindowText),
                 m_desktop.color(QPalette::WindowText));
    }

    void aChangeWhileTheSettingsAreOpenRestylesThem()
    {
        QDBusConnection portalBus = connection();
        const std::unique_ptr<PortalStandIn> portal = standIn(portalBus);
        QVERIFY(portal);
        portal->value = 2;
        // Shared because the callback below keeps its own reference for as long as the environment
        // or the store holds it.
        auto appearance = std::make_shared<Appearance>(connection());
        QTRY_VERIFY(appearance->portal().hasAsked());

        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        // Sends the store's appearance changes to the Appearance on the private bus.
        environment.applyAppearance = [appearance](AppearanceMode mode) { appearance->apply(mode); };
        AppStore store(environment);
        store.setAppearance(AppearanceMode::system);
        SettingsView view(store, m_updater, harness.defaults(), u"appearance"_qs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.palette().color(QPalette::Window), AppearancePalettes::light().color(QPalette::Window));

        // The change crosses the bus as a signal, so the view's colour is polled rather than read
        // at once.
        portal->change(1);
        QTRY_COMPARE(view.palette().color(QPalette::Window),
                     AppearancePalettes::dark().color(QPalette::Window));
        portal->change(0);
        QTRY_COMPARE(view.palette().color(QPalette::Window), m_desktop.color(QPalette::Window));

        // Chosen in the window, light stays light whatever the desktop says next.
        store.setAppearance(AppearanceMode::light);
        portal->change(1);
        // Waits until the change to dark has arrived. Otherwise the view could still be light
        // merely because the signal was on its way, and the next check would prove nothing.
        QTRY_COMPARE(appearance->portal().scheme(), std::optional(ColorSchemePortal::Scheme::dark));
        QCOMPARE(view.palette().color(QPalette::Window), AppearancePalettes::light().color(QPalette::Window));
        // Back on "Système", the desktop's latest word shows.
        store.setAppearance(AppearanceMode::system);
        // The scheme was remembered while light was forced, so dark shows at once without asking
        // the portal again.
        QCOMPARE(view.palette().color(QPalette::Window), AppearancePalettes::dark().color(QPalette::Window));
        portalBus.unregisterService(ColorSchemePortal::serviceName());
    }
};

QTEST_MAIN(ColorSchemePortalTest)
#include "tst_colorschemeportal.moc"
