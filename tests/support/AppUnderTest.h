#pragma once

#include "app/Application.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/ThrowawayCollection.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class DemoService;
class MainWindow;
class RootView;

// The whole application as the process entry makes it, for journeys: preferences in a throw-away folder,
// the test session's own Secret Service as keychain (its items in a collection of their own, gone with the
// application, so that a token a journey saved for a loopback site is never found by a later one whose
// tracker happens to get the same port), the real clipboard, REST client, demo and image
// loader, an updater that stays idle, and the browser replaced by a list of the addresses it was asked to
// open (a journey opens no browser).
class AppUnderTest
{
public:
    // adjust: changes the desktop's parts before the store is made (a demo of a chosen clock, …);
    // adjustUpdates: the updater's surroundings (an install folder, a feed, a key…).
    explicit AppUnderTest(const std::function<void(StoreEnvironment &)> &adjust = {},
                          const std::function<void(UpdaterConfiguration &)> &adjustUpdates = {});
    ~AppUnderTest();

    // Starts as the process entry does and waits until the main window is shown, active and its first
    // session steps are over; false when that does not happen in time.
    bool start();
    // Starts with the demo remembered from an earlier launch and waits until its issues are listed.
    bool startInRememberedDemo();
    // Quits as the process does at its end (the windows gone, what they keep for the next start written),
    // then starts again from the same preferences and keychain, as start() does.
    bool restart();

    Application &application() { return *m_application; }
    AppStore &store() { return m_application->store(); }
    WindowManager &windows() { return m_application->windows(); }
    MainWindow *mainWindow() { return m_application->windows().mainWindow(); }
    RootView *rootView();
    UserDefaults &defaults() { return m_defaults; }
    Keychain &keychain() { return m_keychain; }
    // The demo the application made last, to read what it received; none before the demo starts.
    const std::shared_ptr<DemoService> &demo() const { return m_demo; }

    // Addresses the application handed to the browser, in order.
    QList<QUrl> opened;

private:
    void make();

    std::function<void(StoreEnvironment &)> m_adjust;
    std::function<void(UpdaterConfiguration &)> m_adjustUpdates;
    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    ThrowawayCollection m_collection;
    Keychain m_keychain;
    std::shared_ptr<DemoService> m_demo;
    std::unique_ptr<Application> m_application;
};
