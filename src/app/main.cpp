#include "app/Application.h"
#include "app/DesktopApplication.h"
#include "app/SingleInstance.h"
#include "platform/IconTheme.h"
#include "platform/Keychain.h"
#include "platform/QtTranslations.h"
#include "platform/SystemProxy.h"
#include "platform/UserDefaults.h"
#include "services/update/Installer.h"
#include "services/update/ReleaseDownload.h"
#include "views/components/AppGlyph.h"
#include "views/theme/AppStyle.h"

#include <cstdio>
#include <cstdlib>

namespace {

int run(int argc, char *argv[])
{
    DesktopApplication app(argc, argv);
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
    // An application on its way out shows nothing again: a new launch meanwhile runs on its own.
    QObject::connect(&application.quitting(), &QuitSequence::started, &instance, &SingleInstance::release);
    application.start();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const int status = run(argc, argv);
    // Everything of the application has ended. Qt's proxy library thread, which the end of the process waits
    // for, may still be inside a question it will never answer: the process then ends without that wait.
    if (SystemProxy::isAskingTheSystem()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
