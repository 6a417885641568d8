#include "app/MainWindow.h"
#include "platform/AppearancePalettes.h"
#include "platform/Failure.h"
#include "services/jira/JiraClient.h"
#include "services/update/Updater.h"
#include "store/AppStore.h"
#include "support/BenchFolder.h"
#include "support/BenchMainWindow.h"
#include "support/HugeDocuments.h"
#include "support/TurnTiming.h"
#include "support/WidgetBenchmarks.h"
#include "views/detail/IssueDetailView.h"
#include "views/issues/IssueListView.h"
#include "views/theme/AppStyle.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>

// What a site sends, as large as a hostile or broken site sends it, read by the REST client from a tracker on
// 127.0.0.1 that runs in a process of its own (bench/site/BenchSite.cpp), and shown:
//   longTitle5MB       an issue whose summary is one unbroken run of 5 MB, its detail opened;
//   markedSummary100k  an issue whose summary is one letter carrying 100,000 combining marks, its detail
//   opened; summaryRows600     600 issues with summaries of 100 KB, listed in the main window from the
//   sign-in on; comments60x1MB     an issue with 60 comments of 1 MB, its detail opened; mentions1M an issue
//   whose description is a million mentions (a 61 MB answer), its detail opened.
// For each: the time from the open (or the sign-in) to the first frame that shows the text, the longest turn
// of the event loop from the open on (the text then scrolled, repainted and resized), the process's peak
// resident memory, and its resident memory once the detail is closed. quitDuringDecode asks the application
// to quit while the million mentions are read, and times how long the end of the process then waits for its
// worker threads. Run each in a process of its own (--benchmark_filter=siteText/<shape>$): the peak is the
// process's. Turns are timed as bench/support/TurnTiming.h says, but a turn that finds nothing to do lets the
// processor go for a moment, so that the site's process and the reading threads get it on a busy machine.

namespace {

using namespace TurnTiming;

enum class Shape
{
    longTitle5MB,
    markedSummary100k,
    summaryRows600,
    comments60x1MB,
    mentions1M,
};

constexpr std::array<Shape, 5> shapes{Shape::longTitle5MB, Shape::markedSummary100k, Shape::summaryRows600,
                                      Shape::comments60x1MB, Shape::mentions1M};

const char *name(Shape shape)
{
    switch (shape) {
    case Shape::longTitle5MB:
        return "longTitle5MB";
    case Shape::markedSummary100k:
        return "markedSummary100k";
    case Shape::summaryRows600:
        return "summaryRows600";
    case Shape::comments60x1MB:
        return "comments60x1MB";
    case Shape::mentions1M:
        return "mentions1M";
    }
    return "";
}

const QString key = QStringLiteral("P0-1");
constexpr int windowWidth = 760;
constexpr int windowHeight = 820;
// Far past any figure worth taking: what is not drawn by then is reported as a failure.
constexpr int deadlineMs = 600'000;

// A turn of the event loop, timed; one that found nothing to do lets the processor go for a moment.
void idleTurn(LongestTurn &longest)
{
    QElapsedTimer spent;
    spent.start();
    turn(longest);
    if (spent.nsecsElapsed() < 200'000)
        QThread::usleep(500);
}

// The site's process, listening on 127.0.0.1 until it is released.
class BenchSite
{
public:
    explicit BenchSite(Shape shape)
    {
        m_process.start(QStringLiteral(KX_BENCH_SITE), {QString::fromLatin1(name(shape))});
        if (!m_process.waitForStarted(10'000))
            return;
        // Making the largest texts takes the site a few seconds.
        const QDeadlineTimer deadline(120'000);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(1'000);
        m_port = m_process.readLine().trimmed().toUShort();
    }
    ~BenchSite()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10'000))
            m_process.kill();
        m_process.waitForFinished(10'000);
    }

    bool isListening() const { return m_port != 0; }
    QString address() const { return u"http://127.0.0.1:"_qs + QString::number(m_port); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The store of the application with the REST client, signed out, and the updater a main window needs.
class RestStore
{
public:
    RestStore()
    {
        StoreEnvironment environment = m_folder.environment();
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        const auto palettes = std::make_shared<const AppearancePalettes>();
        environment.applyAppearance = [palettes](AppearanceMode mode) { palettes->apply(mode); };
        m_store = std::make_unique<AppStore>(environment);
        m_store->bootstrap();
        waitUntilIdle();
        UpdaterConfiguration updates;
        updates.workRoot = m_folder.filePath(QStringLiteral("updates"));
        updates.settings = m_folder.defaults();
        updates.network = std::make_shared<QNetworkAccessManager>();
        m_updater = std::make_unique<Updater>(std::move(updates));
    }

    AppStore &store() { return *m_store; }
    Updater &updater() { return *m_updater; }

    // Starts signing in to the site as the sign-in form does.
    void signIn(const BenchSite &site)
    {
        m_signIn = std::make_unique<QCoro::Task<>>(connect(site.address()));
    }
    // Why the sign-in failed, if it did.
    const QString &failure() const { return m_failure; }
    bool isReady() const { return m_store->phase() == AppStore::Phase::ready; }
    // Signed in (or refused) and every load the store started is over.
    bool isIdle() const { return !m_signingIn && m_store->runningTasks() == 0; }
    void waitUntilIdle()
    {
        const QDeadlineTimer deadline(deadlineMs);
        LongestTurn ignored;
        do {
            idleTurn(ignored);
        } while (!isIdle() && !deadline.hasExpired());
    }

private:
    QCoro::Task<> connect(QString site)
    {
        m_signingIn = true;
        try {
            co_await m_store->connect(site, u"anne@example.com"_qs, u"jeton"_qs);
        } catch (const Failure &error) {
            m_failure = error.localizedDescription();
        }
        m_signingIn = false;
    }

    BenchFolder m_folder;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<QCoro::Task<>> m_signIn;
    bool m_signingIn = false;
    QString m_failure;
};

// Tells whether a widget whose object name satisfies `wanted`, or one inside it, was painted.
class NamedPaintWatch final : public QObject
{
public:
    explicit NamedPaintWatch(std::function<bool(const QString &)> wanted)
        : m_wanted(std::move(wanted))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            for (QObject *object = watched; object && !m_painted; object = object->parent())
                m_painted = m_wanted(object->objectName());
        }
        return false;
    }

private:
    std::function<bool(const QString &)> m_wanted;
    bool m_painted = false;
};

// What the first frame of each shape shows: the title, the description, or for the comments (which may lie
// below what the window shows) the detail once the store holds them.
bool showsTheText(Shape shape, const QString &objectName)
{
    switch (shape) {
    case Shape::longTitle5MB:
    case Shape::markedSummary100k:
        return objectName == u"title-"_qs + key;
    case Shape::mentions1M:
        return objectName == u"descriptionDocument";
    case Shape::comments60x1MB:
        return objectName == u"detailScroll";
    case Shape::summaryRows600:
        break;
    }
    return false;
}

// Scrolls a scroll area down a page at a time, to the end and back, repaints and resizes the window.
void exercise(LongestTurn &longest, QWidget &window, QAbstractScrollArea *scroll)
{
    if (scroll) {
        QScrollBar *bar = scroll->verticalScrollBar();
        for (int page = 0; page < 20 && bar->value() < bar->maximum(); ++page)
            act(longest, [bar] { bar->setValue(bar->value() + bar->pageStep()); });
        act(longest, [bar] { bar->setValue(bar->maximum()); });
        act(longest, [bar] { bar->setValue(0); });
    }
    act(longest, [&window] { window.repaint(); });
    const QSize size = window.size();
    act(longest, [&window, size] { window.resize(size.width() - 200, size.height()); });
    act(longest, [&window, size] { window.resize(size); });
}

void report(benchmark::State &state, qint64 firstFrameNs, const LongestTurn &longest)
{
    state.counters["firstFrame_ms"] = double(firstFrameNs) / 1e6;
    state.counters["longestTurn_ms"] = double(longest.wallNs) / 1e6;
    state.counters["longestTurnThread_ms"] = double(longest.threadNs) / 1e6;
}

// The issues listed in the main window from the sign-in on.
void listFromSignIn(benchmark::State &state, RestStore &rest, const BenchSite &site)
{
    NoWindows opener;
    MainWindow window(rest.store(), opener, rest.updater());
    window.show();
    rest.waitUntilIdle();
    for (auto _ : state) {
        LongestTurn longest;
        QElapsedTimer open;
        open.start();
        rest.signIn(site);
        IssueListView *list = nullptr;
        const QDeadlineTimer deadline(deadlineMs);
        while (!deadline.hasExpired()) {
            list = window.findChild<IssueListView *>();
            if (rest.isReady() && rest.store().issues().size() > 1 && list && list->isVisible())
                break;
            idleTurn(longest);
        }
        if (!list || rest.store().issues().size() < 2) {
            state.SkipWithError("the issues were not listed");
            return;
        }
        // The rows drawn: the list repainted once they are in it.
        PaintWatch painted({list->viewport()});
        while (!painted.paintedAll() && !deadline.hasExpired())
            idleTurn(longest);
        const qint64 firstFrame = open.nsecsElapsed();
        while (!rest.isIdle() && !deadline.hasExpired())
            idleTurn(longest);
        settle(longest);
        exercise(longest, window, list);
        report(state, firstFrame, longest);
        state.counters["issues"] = double(rest.store().issues().size());
    }
    state.counters["peak_MB"] = HugeDocuments::peakMegabytes();
    state.counters["afterClose_MB"] = HugeDocuments::residentMegabytes();
}

// The issue's detail in a window of its own, from the open on, then closed.
void detailFromOpen(benchmark::State &state, Shape shape, RestStore &rest)
{
    NoWindows opener;
    for (auto _ : state) {
        LongestTurn longest;
        QElapsedTimer open;
        open.start();
        auto detail = std::make_unique<IssueDetailView>(rest.store(), opener, key, true);
        timeTurn(longest, [&detail] {
            detail->resize(windowWidth, windowHeight);
            static_cast<QWidget &>(*detail).show();
        });
        const QDeadlineTimer deadline(deadlineMs);
        if (shape == Shape::comments60x1MB) {
            while (!rest.store().comments().contains(key) && !rest.store().commentErrors().contains(key) &&
                   !deadline.hasExpired())
                idleTurn(longest);
            if (!rest.store().comments().contains(key)) {
                state.SkipWithError("the comments were not read");
                return;
            }
        }
        NamedPaintWatch painted(
            [shape](const QString &objectName) { return showsTheText(shape, objectName); });
        while (!painted.painted() && !deadline.hasExpired())
            idleTurn(longest);
        if (!painted.painted()) {
            state.SkipWithError("the text was not drawn");
            return;
        }
        const qint64 firstFrame = open.nsecsElapsed();
        while (rest.store().runningTasks() > 0 && !deadline.hasExpired())
            idleTurn(longest);
        settle(longest);
        exercise(longest, *detail, detail->findChild<QScrollArea *>());
        report(state, firstFrame, longest);
        // The issue closed (its detail gone, the store still knowing it): what the application keeps of it.
        detail.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.counters["peak_MB"] = HugeDocuments::peakMegabytes();
    state.counters["afterClose_MB"] = HugeDocuments::residentMegabytes();
}

void siteText(benchmark::State &state, Shape shape)
{
    BenchSite site(shape);
    if (!site.isListening()) {
        state.SkipWithError("the site did not start");
        return;
    }
    RestStore rest;
    if (shape == Shape::summaryRows600) {
        listFromSignIn(state, rest, site);
        return;
    }
    rest.signIn(site);
    rest.waitUntilIdle();
    if (!rest.isReady()) {
        state.SkipWithError(("the sign-in failed: " + rest.failure().toStdString()).c_str());
        return;
    }
    detailFromOpen(state, shape, rest);
}

// The application asked to quit while the answer of a million mentions is read: how long the end of the
// process then waits for the threads that read answers.
void quitDuringDecode(benchmark::State &state)
{
    BenchSite site(Shape::mentions1M);
    if (!site.isListening()) {
        state.SkipWithError("the site did not start");
        return;
    }
    RestStore rest;
    rest.signIn(site);
    rest.waitUntilIdle();
    if (!rest.isReady()) {
        state.SkipWithError(("the sign-in failed: " + rest.failure().toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        QCoro::Task<> load = rest.store().loadDetails(key);
        // The answer is being read once a thread of the pool works on it.
        const QDeadlineTimer deadline(deadlineMs);
        LongestTurn ignored;
        while (QThreadPool::globalInstance()->activeThreadCount() == 0 && !deadline.hasExpired())
            idleTurn(ignored);
        if (deadline.hasExpired()) {
            state.SkipWithError("the answer was never read");
            return;
        }
        // Quitting as the application does: its event loop ends, then the process waits for the pool.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QElapsedTimer wait;
        wait.start();
        QThreadPool::globalInstance()->waitForDone();
        state.counters["quitWait_ms"] = double(wait.nsecsElapsed()) / 1e6;
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const Shape shape : shapes) {
        benchmark::RegisterBenchmark((std::string("siteText/") + name(shape)).c_str(), siteText, shape)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("siteText/quitDuringDecode", quitDuringDecode)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { return AppStyle::create(); });
}
