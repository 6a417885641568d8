#pragma once

#include "platform/AppearancePalettes.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "BenchFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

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
        while (m_store->runningTasks() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    AppStore &store() { return *m_store; }

private:
    BenchFolder m_folder;
    std::unique_ptr<AppStore> m_store;
};
