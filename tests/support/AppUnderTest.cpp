/*
 * Builds an Application on a temporary folder and a keychain collection, and drives it for a
 * journey. make() assembles its surroundings, for the constructor and again for restart(), and the
 * start functions wait until the store is idle. The folder, preferences and keychain belong to the
 * fixture, so they outlive each Application and carry over what it saved.
 */
#include "support/AppUnderTest.h"

#include "app/MainWindow.h"
#include "services/demo/DemoService.h"
#include "support/StoreHarness.h"
#include "support/UpdaterFixture.h"

#include <QtTest>

AppUnderTest::AppUnderTest(const std::function<void(StoreEnvironment &)> &adjust,
                           const std::function<void(UpdaterConfiguration &)> &adjustUpdates)
    : m_adjust(adjust)
    , m_adjustUpdates(adjustUpdates)
    , m_defaults(m_folder.filePath(QStringLiteral("defaults.ini")))
    , m_keychain(m_collection.path())
{
    make();
}

void AppUnderTest::make()
{
    StoreEnvironment environment = Application::desktopEnvironment(m_defaults, m_keychain);
    environment.openUrl = [this](const QUrl &url) {
        opened.append(url);
        return true;
    };
    environment.makeDemoBackend = [this]() -> std::shared_ptr<IssueService> {
        m_demo = DemoService::make();
        return m_demo;
    };
    // What did not reach a site stays with the application's own folder, from one start to the next.
    environment.unsentFolder = m_folder.filePath(QStringLiteral("unsent"));
    // Called after the settings above, so a journey's own choice replaces them.
    if (m_adjust)
        m_adjust(environment);
    UpdaterConfiguration updates = updaterTestConfiguration(m_folder.path());
    if (m_adjustUpdates)
        m_adjustUpdates(updates);
    m_application = std::make_unique<Application>(std::move(environment), std::move(updates));
}

AppUnderTest::~AppUnderTest() = default;

bool AppUnderTest::start()
{
    if (m_collection.path().isEmpty()) {
        qWarning() << "no keychain collection for the application:" << m_collection.error();
        return false;
    }
    m_application->start();
    MainWindow *window = mainWindow();
    if (!window)
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) && StoreHarness::waitUntilIdle(store());
}

bool AppUnderTest::startInRememberedDemo()
{
    m_defaults.setBoolean(u"demoMode"_qs, true);
    if (!start())
        return false;
    return QTest::qWaitFor([this] { return !store().flatVisibleKeys().isEmpty(); }) &&
           store().phase() == AppStore::Phase::ready && StoreHarness::waitUntilIdle(store());
}

bool AppUnderTest::restart()
{
    // The old application goes before the new one is made, so the two never share the preferences
    // and folder at once. What it left to deleteLater() is deleted here explicitly, since no event
    // loop need turn before make().
    m_application.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    make();
    return start();
}

RootView *AppUnderTest::rootView()
{
    MainWindow *window = mainWindow();
    return window ? window->rootView() : nullptr;
}
