/*
 * Pairs each picture of the settings window with a function that builds it from a ScreenSession.
 * Making the list builds no widget: the functions run later, when main.cpp calls make with a fresh
 * session for each screen and appearance. Each one first starts the demo or signs out, then lets
 * settingsOn set the accent and build the view on that session.
 */
#include "SettingsScreens.h"

#include "ScreenSession.h"
#include "views/settings/SettingsView.h"

namespace {

// The view is built on the session's store and updater, so it must go before the session does, as
// in main.cpp, where it is declared second.
std::unique_ptr<QWidget> settingsOn(ScreenSession &session, const QString &tab, AccentChoice accent)
{
    session.store().setAccentChoice(accent);
    return std::make_unique<SettingsView>(session.store(), session.updater(), session.defaults(), tab);
}

Screen inDemo(const QString &name, const QString &tab, AccentChoice accent)
{
    // Captured by value: the function runs after inDemo has returned, when the strings passed to
    // it are gone.
    return {name, [tab, accent](ScreenSession &session) {
                session.startDemo();
                return settingsOn(session, tab, accent);
            }};
}

} // namespace

QList<Screen> settingsScreens()
{
    return {
        inDemo(QStringLiteral("settings-account-demo"), QStringLiteral("account"), AccentChoice::indigo),
        {QStringLiteral("settings-account-signed-out"),
         [](ScreenSession &session) {
             session.signOut();
             return settingsOn(session, QStringLiteral("account"), AccentChoice::green);
         }},
        // The window as small as it goes, as on a small screen: the tab scrolls.
        {QStringLiteral("settings-account-small"),
         [](ScreenSession &session) {
             session.startDemo();
             std::unique_ptr<QWidget> settings =
                 settingsOn(session, QStringLiteral("account"), AccentChoice::indigo);
             settings->resize(settings->minimumSizeHint());
             return settings;
         }},
        inDemo(QStringLiteral("settings-appearance"), QStringLiteral("appearance"), AccentChoice::indigo),
        inDemo(QStringLiteral("settings-appearance-orange"), QStringLiteral("appearance"),
               AccentChoice::orange),
        inDemo(QStringLiteral("settings-shortcuts"), QStringLiteral("shortcuts"), AccentChoice::indigo),
        inDemo(QStringLiteral("settings-shortcuts-green"), QStringLiteral("shortcuts"), AccentChoice::green),
        inDemo(QStringLiteral("settings-updates"), QStringLiteral("updates"), AccentChoice::pink),
    };
}
