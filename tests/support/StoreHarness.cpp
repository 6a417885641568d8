/*
 * Builds the environment an AppStore runs on from callbacks that record into the harness or answer
 * from its fakes. Each call of environment() gives a new set, but they all point back to the one
 * harness, so its stores share the clock, counters and lists. makeDemoStore() changes the demo
 * backend and also runs the store's start-up.
 */
#include "support/StoreHarness.h"

#include "support/DemoWorkspace.h"

#include <QTest>

// m_folder is declared ahead of m_defaults, so the folder exists when the path of the preferences
// file is made from it.
StoreHarness::StoreHarness()
    : m_defaults(m_folder.filePath(QStringLiteral("Kestrelux.ini")))
{
    Q_ASSERT(m_folder.isValid());
    credentials = std::make_shared<FakeCredentialsStore>(m_defaults, m_keychain);
}

StoreEnvironment StoreHarness::environment()
{
    StoreEnvironment environment;
    environment.defaults = m_defaults;
    environment.credentials = credentials;
    // The backend is read when the store asks for one, so a test may put another in its place
    // until then. The credentials passed in play no part.
    environment.makeRestBackend = [this](const JiraCredentials &) -> std::shared_ptr<IssueService> {
        ++restBackendsMade;
        return backend;
    };
    environment.makeDemoBackend = [this]() -> std::shared_ptr<IssueService> {
        ++demoBackendsMade;
        return backend;
    };
    environment.copyText = [this](const QString &text) { copied.append(text); };
    environment.openUrl = [this](const QUrl &url) {
        opened.append(url);
        return true;
    };
    environment.now = [this] { return time.now(); };
    environment.sleep = [this](std::chrono::milliseconds duration) { return time.sleep(duration); };
    environment.isApplicationActive = [this] { return applicationActive; };
    environment.applyAppearance = [this](AppearanceMode mode) { appliedAppearances.append(mode); };
    environment.publishAccent = [this](AccentChoice accent) { publishedAccents.append(accent); };
    environment.authorizeImages = [this](std::optional<QUrl> origin, std::optional<QString> header) {
        imageAuthorizations.append({std::move(origin), std::move(header)});
    };
    environment.allowLocalImages = [this](std::optional<QString> folder) {
        localImageFolders.append(std::move(folder));
    };
    return environment;
}

std::unique_ptr<AppStore> StoreHarness::makeStore()
{
    return std::make_unique<AppStore>(environment());
}

std::unique_ptr<AppStore> StoreHarness::makeDemoStore(const DemoWorkspace &workspace)
{
    // Set before the store is built, so that bootstrap() finds the demo session remembered. The
    // flag stays in the harness's preferences afterwards.
    m_defaults.setBoolean(QStringLiteral("demoMode"), true);
    StoreEnvironment demo = environment();
    // Replaces the harness's own factory, so demoBackendsMade does not count this backend.
    demo.makeDemoBackend = [&workspace]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
    auto store = std::make_unique<AppStore>(demo);
    QCoro::waitFor(store->bootstrap());
    // Tasks may still be running when bootstrap() has ended; this waits for them too.
    waitUntilIdle(*store);
    return store;
}

bool StoreHarness::waitUntilIdle(const AppStore &store, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor([&] { return store.runningTasks() == 0; }, int(timeout.count()));
}
