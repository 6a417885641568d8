#include "ScreenList.h"
#include "ScreenSession.h"
#include "platform/IconTheme.h"
#include "platform/QtTranslations.h"
#include "views/components/ImageLoader.h"
#include "views/theme/AppStyle.h"
#include "views/theme/Motion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QTextStream>

#include <utility>

// Usage: kestrelux-screens FOLDER — writes FOLDER/<screen>-light.png and FOLDER/<screen>-dark.png.
int main(int argc, char *argv[])
{
    // On a screen as large as a desktop's: windows and columns as a user sees them, not squeezed to fit the
    // offscreen platform's default 800 × 600. A second, small screen beside it holds what is drawn as a
    // small screen shows it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KX_SCREENS);
    qputenv("TZ", "Europe/Paris");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelux"));
    QApplication::setStyle(AppStyle::create());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Shortcuts in menus and help texts read as the application writes them ("Ctrl+Maj+.").
    QtTranslations::install(app);
    // File-type icons as an installed desktop shows them, not the drawn stand-in of a machine without a
    // theme.
    IconTheme::useInstalledThemeWhenNoneIsSet();
    // Every screen is drawn at rest: what comes in (a popup, a toast, a column lit by a drag) where it
    // settles, not on its way there.
    Motion::setEnabled(false);

    const QStringList arguments = QApplication::arguments();
    const QDir folder(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("screens"));
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "Cannot make " << folder.path() << "\n";
        return 1;
    }

    int failures = 0;
    const std::pair<QString, AppearanceMode> looks[] = {{QStringLiteral("light"), AppearanceMode::light},
                                                        {QStringLiteral("dark"), AppearanceMode::dark}};
    for (const auto &[suffix, appearance] : looks) {
        for (const Screen &screen : screenList()) {
            ScreenSession session(appearance);
            const std::unique_ptr<QWidget> widget = screen.make(session);
            widget->show();
            QApplication::processEvents();
            // The pictures the screen shows arrive from the demo's files, read away from the interface.
            const QDeadlineTimer deadline(5000);
            while (ImageLoader::shared().isLoading() && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            // A picture that arrived makes its views grow, one level of layout per turn of the event loop.
            const QDeadlineTimer laidOut(200);
            while (!laidOut.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            const QString file =
                folder.filePath(screen.name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
            if (!widget->grab().save(file)) {
                QTextStream(stderr) << "Cannot write " << file << "\n";
                ++failures;
                continue;
            }
            QTextStream(stdout) << file << "\n";
        }
    }
    return failures == 0 ? 0 : 1;
}
