#pragma once

#include "models/AppearanceMode.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "services/update/Updater.h"
#include "store/AppStore.h"
#include "views/WindowOpener.h"

#include <QTemporaryDir>

#include <memory>

// A store on its own throw-away preferences, on a clock stopped at a fixed moment, with the demo workspace
// as its only backend and no delay: every screen drawn from it looks the same on every run.
class ScreenSession
{
public:
    explicit ScreenSession(AppearanceMode appearance);
    ~ScreenSession();
    ScreenSession(const ScreenSession &) = delete;
    ScreenSession &operator=(const ScreenSession &) = delete;

    AppStore &store() { return *m_store; }
    UserDefaults &defaults() { return m_defaults; }
    // The screens show single windows: whatever they would open is left closed.
    WindowOpener &windows() { return m_windows; }
    // Version 1.4 (build 140), with no built-in feed and automatic checks off.
    Updater &updater() { return *m_updater; }

    // Points the updater at a feed file announcing version 1.5 with these notes, and reads it once without
    // downloading: the updater ends `available`.
    void announceRelease(const QString &notes);
    // Asks the updater to check a feed file that does not exist: it ends `failed`.
    void failCheck();

    // Leaves the launch: signed out, there being no saved sign-in.
    void signOut();
    // Enters the demo workspace and waits until its lists are loaded.
    void startDemo();

private:
    class NoWindows final : public WindowOpener
    {
    public:
        void openIssueWindow(const QString &) override {}
        void showMainWindow() override {}
        void openSettings(const QString &) override {}
    };

    void settle();

    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    Keychain m_keychain;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Updater> m_updater;
    NoWindows m_windows;
};
