#include "app/Application.h"
#include "app/SingleInstance.h"
#include "platform/IconTheme.h"
#include "platform/Keychain.h"
#include "platform/QtTranslations.h"
#include "platform/UserDefaults.h"
#include "services/update/Installer.h"
#include "services/update/ReleaseDownload.h"
#include "views/components/AppGlyph.h"
#include "views/theme/AppStyle.h"

#include <QApplication>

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
    // While an installer replaces the installed copy, a start waits for the copy it starts and hands over to
    // it: run now, it could be the very build being replaced, from a folder about to go. The copy the
    // installer starts holds its lock until it answers later starts.
    const QString relaunchLock = ReleaseDownload::relaunchLock(UpdaterConfiguration::workRootOfThisProcess());
    bool claimed = false;
    if (Installer::startedThisProcess(relaunchLock)) {
        claimed = instance.claim();
        Installer::releaseRelaunchLock();
    } else {
        Installer::RelaunchWatch installer(relaunchLock);
        claimed = instance.claim([&installer] { return installer.installerAtWork(); });
    }
    if (!claimed)
        return 0;
    QApplication::setWindowIcon(AppGlyph::icon());

    const UserDefaults defaults;
    Keychain keychain;
    Application application(Application::desktopEnvironment(defaults, keychain),
                            UpdaterConfiguration::forThisProcess());
    QObject::connect(&instance, &SingleInstance::activationRequested, &application.windows(),
                     &WindowManager::showMainWindow);
    application.start();
    return app.exec();
}
