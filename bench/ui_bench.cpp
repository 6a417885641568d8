#include "app/MainWindow.h"
#include "platform/AppearancePalettes.h"
#include "platform/Keychain.h"
#include "services/demo/DemoService.h"
#include "services/jira/CredentialsStore.h"
#include "store/AppStore.h"
#include "views/WindowOpener.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class NoWindows final : public WindowOpener
{
public:
    void openIssueWindow(const QString &) override {}
    void showMainWindow() override {}
    void openSettings(const QString &) override {}
};

// The store in the demo workspace with its lists loaded, as the main window finds it after a launch.
class DemoStore
{
public:
    DemoStore()
        : m_defaults(m_folder.filePath(QStringLiteral("Kestrelux.ini")))
    {
        m_defaults.setBoolean(QStringLiteral("demoMode"), true);
        StoreEnvironment environment;
        environment.defaults = m_defaults;
        environment.credentials = std::make_shared<CredentialsStore>(m_defaults, m_keychain);
        const QString files = m_folder.filePath(QStringLiteral("demo"));
        environment.makeDemoBackend = [files]() -> std::shared_ptr<IssueService> {
            DemoService::Environment demo;
            demo.delay = [] { return std::chrono::milliseconds(0); };
            demo.folder = files;
            return DemoService::make(demo);
        };
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
        environment.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
        environment.isApplicationActive = [] { return false; };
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
    QTemporaryDir m_folder;
    UserDefaults m_defaults;
    Keychain m_keychain;
    std::unique_ptr<AppStore> m_store;
};

// The main window made, shown and drawn once, as at a launch into a loaded workspace: the time to the first
// frame.
void mainWindowFirstFrame(benchmark::State &state)
{
    DemoStore demo;
    if (demo.store().phase() != AppStore::Phase::ready) {
        state.SkipWithError("the demo workspace did not load");
        return;
    }
    NoWindows opener;
    for (auto _ : state) {
        auto *window = new MainWindow(demo.store(), opener);
        window->show();
        const QPixmap frame = window->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(mainWindowFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
