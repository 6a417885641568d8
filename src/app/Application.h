#pragma once

#include "app/QuitSequence.h"
#include "app/UpdateMessageBoxes.h"
#include "app/WindowManager.h"
#include "services/update/Updater.h"
#include "services/update/UpdaterConfiguration.h"
#include "store/AppStore.h"
#include "store/StoreEnvironment.h"

#include <chrono>
#include <memory>

class Keychain;
class TrayController;

// The running application: one store, one updater and the windows that show them, made in the order they
// depend on each other (the updater before the windows that show it, so it outlives them) and torn down in
// reverse. The process entry makes one from the user's own preferences; whole-application tests make one
// from preferences and a keychain of their own.
class Application
{
public:
    // The desktop session's parts for the store with the given preferences: credentials in the keychain,
    // REST and demo backends, the theme's appearance and accent, and the shared image loader. The keychain
    // must outlive the store.
    static StoreEnvironment desktopEnvironment(const UserDefaults &defaults, Keychain &keychain);

    // longestEnd: the bound of the end, from the request to quit to the end of the event loop.
    Application(StoreEnvironment environment, UpdaterConfiguration updates,
                std::chrono::milliseconds longestEnd = QuitSequence::longestEnd);
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Shows the main window (whose first showing starts the session), the tray icon where the desktop has a
    // tray, and starts the updater's schedule.
    void start();

    AppStore &store() { return m_store; }
    Updater &updater() { return m_updater; }
    WindowManager &windows() { return m_windows; }
    // How every way of quitting ends the application: the windows and the tray icon go at once, the store's
    // writes are sent, then the event loop ends.
    QuitSequence &quitting() { return m_quitting; }

private:
    UpdateMessageBoxes m_updateAlerts;
    AppStore m_store;
    Updater m_updater;
    WindowManager m_windows;
    std::unique_ptr<TrayController> m_tray;
    QuitSequence m_quitting;
};
