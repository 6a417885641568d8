#include "app/Application.h"
#include "app/SingleInstance.h"
#include "platform/IconTheme.h"
#include "platform/Keychain.h"
#include "platform/QtTranslations.h"
#include "platform/UserDefaults.h"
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
    if (!instance.claim())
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
