#include "app/SingleInstance.h"
#include "app/TrayController.h"
#include "app/UpdateMessageBoxes.h"
#include "app/WindowManager.h"
#include "platform/IconTheme.h"
#include "platform/Keychain.h"
#include "platform/QtTranslations.h"
#include "platform/UserDefaults.h"
#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "services/jira/JiraClient.h"
#include "services/update/Updater.h"
#include "store/AppStore.h"
#include "store/StoreEnvironment.h"
#include "views/components/AppGlyph.h"
#include "views/components/ImageLoader.h"
#include "views/theme/AppStyle.h"
#include "views/theme/Appearance.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelux"));
    QApplication::setOrganizationName(QStringLiteral("Kestrelux"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrelux.Kestrelux"));
    // The light and dark looks are palettes that the Fusion style draws every control from.
    QApplication::setStyle(AppStyle::create());
    QtTranslations::install(app);
    IconTheme::useInstalledThemeWhenNoneIsSet();

    SingleInstance instance(SingleInstance::userServerName());
    if (!instance.claim())
        return 0;
    QApplication::setWindowIcon(AppGlyph::icon());

    const UserDefaults defaults;
    Keychain keychain;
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
    environment.authorizeImages = [](std::optional<QString> host, std::optional<QString> header) {
        ImageLoader::shared().authorize(std::move(host), std::move(header));
    };
    environment.allowLocalImages = [](std::optional<QString> folder) {
        ImageLoader::shared().allowLocalFolder(std::move(folder));
    };
    AppStore store(environment);

    // The windows show the updater: it is made before them and outlives them.
    UpdateMessageBoxes updateAlerts;
    Updater updater(UpdaterConfiguration::forThisProcess());
    updater.setAlerts(&updateAlerts);
    WindowManager windows(store, updater, defaults);
    QObject::connect(&instance, &SingleInstance::activationRequested, &windows,
                     &WindowManager::showMainWindow);
    // Without a tray to reopen it from, closing the last window ends the application.
    std::unique_ptr<TrayController> tray;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray = std::make_unique<TrayController>(store, windows);
    windows.showMainWindow();

    updater.start();
    return app.exec();
}
