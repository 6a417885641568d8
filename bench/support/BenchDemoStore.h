/*
 * Builds a store and an updater on a throw-away folder. The constructor writes the settings first,
 * starts the store with a demo backend whose delay is zero, then processes events until the
 * store's tasks are done. A QCoreApplication must already exist.
 */
#pragma once

#include "BenchFolder.h"
#include "platform/AppearancePalettes.h"
#include "services/demo/DemoService.h"
#include "services/update/Updater.h"
#include "store/AppStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>

#include <memory>

// The store in the demo workspace with its lists loaded, as the main window finds it after a launch.
class BenchDemoStore
{
public:
    BenchDemoStore()
    {
        m_folder.defaults().setBoolean(QStringLiteral("demoMode"), true);
        StoreEnvironment environment = m_folder.environment();
        const QString files = m_folder.filePath(QStringLiteral("demo"));
        environment.makeDemoBackend = [files]() -> std::shared_ptr<IssueService> {
            DemoService::Environment demo;
            demo.delay = [] { return std::chrono::milliseconds(0); };
            demo.folder = files;
            return DemoService::make(demo);
        };
        const auto palettes = std::make_shared<const AppearancePalettes>();
        environment.applyAppearance = [palettes](AppearanceMode mode) { palettes->apply(mode); };
        m_store = std::make_unique<AppStore>(environment);
        m_store->bootstrap();
        const QDeadlineTimer deadline(10'000);
        // Each pass handles events for at most about 20 ms. After ten seconds construction goes on
        // even if tasks are still running.
        while (m_store->runningTasks() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        UpdaterConfiguration updates;
        updates.workRoot = m_folder.filePath(QStringLiteral("updates"));
        updates.settings = m_folder.defaults();
        updates.network = std::make_shared<QNetworkAccessManager>();
        m_updater = std::make_unique<Updater>(std::move(updates));
    }

    AppStore &store() { return *m_store; }
    // Idle, as at a launch before its first check.
    Updater &updater() { return *m_updater; }

private:
    // Declared first and so destroyed last: the folder outlives the updater and the store, which
    // both keep their files in it.
    BenchFolder m_folder;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Updater> m_updater;
};
