#include "models/IssueFieldUpdate.h"
#include "services/IssueService.h"
#include "store/AppStore.h"
#include "support/BenchDemoStore.h"
#include "support/BenchFolder.h"
#include "support/HugeDocuments.h"
#include "support/TurnTiming.h"
#include "support/WidgetBenchmarks.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/theme/AppStyle.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

// The detail of an issue of the demo workspace whose description is one of the huge shapes, in a window of
// its own drawn in the application's style, from the open to its first frame and then scrolled, repainted and
// resized: the time to the first frame, the longest turn of the event loop after it, and the process's peak
// resident memory, and the resident memory once the issue is closed beside what the demo's tracker itself
// holds. Run each shape in a process of its own (--benchmark_filter=detailWindow/<shape>$): the peak is the
// process's. Turns are timed as bench/support/TurnTiming.h says.

namespace {

using namespace TurnTiming;

constexpr int windowWidth = 760;
constexpr int windowHeight = 820;

// Tells whether the description's document, or a view inside it, was painted.
class DocumentPaintWatch final : public QObject
{
public:
    DocumentPaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            for (QObject *object = watched; object && !m_painted; object = object->parent())
                m_painted = object->objectName() == u"descriptionDocument";
        }
        return false;
    }

private:
    bool m_painted = false;
};

void detailWindow(benchmark::State &state, HugeDocuments::Shape shape)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    const QString key = QStringLiteral("SUP-41");
    {
        // The tracker holds the shape as the issue's description; the answer is read here, outside the
        // figures, as the REST client reads it away from the window's thread.
        const ADFNode description = HugeDocuments::read(HugeDocuments::json(shape));
        QCoro::waitFor(store.service()->update(key, IssueFieldUpdate::description(description)));
    }
    // What the demo's tracker holds is counted apart: on a real site it is on the server.
    const double tracker = HugeDocuments::residentMegabytes();
    QCoro::waitFor(store.loadDetails(key));
    if (!store.issue(key) || !store.issue(key)->description) {
        state.SkipWithError("the demo issue did not take the description");
        return;
    }
    const double before = HugeDocuments::peakMegabytes();
    NoWindows opener;
    for (auto _ : state) {
        QElapsedTimer open;
        open.start();
        IssueDetailView detail(store, opener, key, true);
        detail.resize(windowWidth, windowHeight);
        static_cast<QWidget &>(detail).show();
        // The first frame: the window drawn with the description's document in it.
        DocumentPaintWatch painted;
        const QDeadlineTimer deadline(600'000);
        while (!painted.painted() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!painted.painted()) {
            state.SkipWithError("the description was not drawn");
            return;
        }
        state.counters["firstFrame_ms"] = double(open.nsecsElapsed()) / 1e6;

        LongestTurn longestTurn;
        settle(longestTurn);
        auto *scroll = detail.findChild<QScrollArea *>();
        if (!scroll) {
            state.SkipWithError("the detail has no scrolling column");
            return;
        }
        QScrollBar *bar = scroll->verticalScrollBar();
        // Down a page at a time, then to the end and back to the top.
        for (int page = 0; page < 20 && bar->value() < bar->maximum(); ++page)
            act(longestTurn, [bar] { bar->setValue(bar->value() + bar->pageStep()); });
        act(longestTurn, [bar] { bar->setValue(bar->maximum()); });
        act(longestTurn, [bar] { bar->setValue(0); });
        // Painted again in full, as when the window comes back to the front.
        act(longestTurn, [&detail] { detail.repaint(); });
        // Narrower and back, as a user resizing the window does.
        act(longestTurn, [&detail] { detail.resize(windowWidth - 200, windowHeight); });
        act(longestTurn, [&detail] { detail.resize(windowWidth, windowHeight); });
        state.counters["longestTurn_ms"] = double(longestTurn.wallNs) / 1e6;
        state.counters["longestTurnThread_ms"] = double(longestTurn.threadNs) / 1e6;
    }
    state.counters["before_MB"] = before;
    state.counters["peak_MB"] = HugeDocuments::peakMegabytes();
    // The issue closed (its detail gone, the store still knowing it): what the application keeps of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    state.counters["tracker_MB"] = tracker;
    state.counters["afterClose_MB"] = HugeDocuments::residentMegabytes();
}

[[maybe_unused]] const bool detailWindowsRegistered = [] {
    for (const HugeDocuments::Shape shape : HugeDocuments::shapes) {
        benchmark::RegisterBenchmark((std::string("detailWindow/") + HugeDocuments::name(shape)).c_str(),
                                     detailWindow, shape)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { return AppStyle::create(); });
}
