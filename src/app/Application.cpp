#include "app/Application.h"

#include "app/TrayController.h"
#include "platform/Keychain.h"
#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "services/jira/JiraClient.h"
#include "views/components/FocusRing.h"
#include "views/components/ImageLoader.h"
#include "views/theme/Appearance.h"
#include "views/theme/Theme.h"

#include <QDir>
#include <QStandardPaths>
#include <QSystemTrayIcon>

StoreEnvironment Application::desktopEnvironment(const UserDefaults &defaults, Keychain &keychain)
{
    StoreEnvironment environment = StoreEnvironment::desktop();
    environment.defaults = defaults;
    environment.credentials = std::make_shared<CredentialsStore>(defaults, keychain);
    environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
        return std::make_shared<JiraClient>(account);
    };
    environment.makeDemoBackend = []() -> std::shared_ptr<IssueService> { return DemoService::make(); };
    // The theme's look replaces the bare palettes, so that a change of appearance also repaints every window.
    const auto appearance = std::make_shared<Appearance>();
    environment.applyAppearance = [appearance](AppearanceMode mode) { appearance->apply(mode); };
    environment.publishAccent = Theme::publishAccent;
    environment.authorizeImages = [](std::optional<QUrl> origin, std::optional<QString> header) {
        ImageLoader::shared().authorize(std::move(origin), std::move(header));
    };
    environment.allowLocalImages = [](std::optional<QString> folder) {
        ImageLoader::shared().allowLocalFolder(std::move(folder));
    };
    environment.unsentFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(QStringLiteral("unsent"));
    return environment;
}

// The end waits for a write no longer than the write itself may take.
static_assert(QuitSequence::longestEnd == JiraClient::Timeouts{}.request);

Application::Application(StoreEnvironment environment, UpdaterConfiguration updates,
                         std::chrono::milliseconds longestEnd)
    : m_store(environment)
    , m_updater(std::move(updates))
    , m_windows(m_store, m_updater, environment.defaults)
    , m_quitting(m_store, longestEnd)
{
    m_updater.setAlerts(&m_updateAlerts);
    // The update's relaunch is the program's own restart: what is being written comes back in the new copy.
    QObject::connect(&m_updater, &Updater::relaunching, &m_store, &AppStore::keepWhatIsWritten);
    QObject::connect(&m_quitting, &QuitSequence::started, &m_quitting, [this] {
        if (m_tray)
            m_tray->icon()->hide();
    });
    FocusRing::followPointer(*QCoreApplication::instance());
}

Application::~Application() = default;

void Application::start()
{
    // Without a tray to reopen it from, closing the last window ends the application.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray = std::make_unique<TrayController>(m_store, m_windows);
    m_windows.showMainWindow();
    m_updater.start();
}
