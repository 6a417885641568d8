#pragma once

#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "services/jira/CredentialsStore.h"
#include "store/StoreEnvironment.h"
#include "views/WindowOpener.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

// Views measured alone open no other window.
class NoWindows final : public WindowOpener
{
public:
    void openIssueWindow(const QString &) override {}
    void showMainWindow() override {}
    void openSettings(const QString &) override {}
};

// A throw-away folder for a measured store's settings and files, removed with it.
class BenchFolder
{
public:
    BenchFolder()
        : m_defaults(m_folder.filePath(QStringLiteral("Kestrelux.ini")))
    {
    }

    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    UserDefaults &defaults() { return m_defaults; }

    // A store's environment on this folder: the real clock and timers, an application in the background
    // (so nothing refreshes on activation while a figure is taken).
    StoreEnvironment environment()
    {
        StoreEnvironment environment;
        environment.defaults = m_defaults;
        environment.credentials = std::make_shared<CredentialsStore>(m_defaults, m_keychain);
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
        environment.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
        environment.isApplicationActive = [] { return false; };
        return environment;
    }

private:
    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    Keychain m_keychain;
};
