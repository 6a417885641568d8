#include "app/MainWindow.h"
#include "store/AppStore.h"
#include "support/BenchDemoStore.h"
#include "support/BenchFolder.h"
#include "support/BenchIssues.h"
#include "support/WidgetBenchmarks.h"
#include "views/issues/BoardView.h"
#include "views/issues/IssueListDelegate.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueListView.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

namespace {

// The main window made, shown and drawn once, as at a launch into a loaded workspace: the time to the first
// frame.
void mainWindowFirstFrame(benchmark::State &state)
{
    BenchDemoStore demo;
    if (demo.store().phase() != AppStore::Phase::ready) {
        state.SkipWithError("the demo workspace did not load");
        return;
    }
    NoWindows opener;
    for (auto _ : state) {
        auto *window = new MainWindow(demo.store(), opener, demo.updater());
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

// One keystroke in the search field: the store derives its lists again and the list rebuilds its rows.
void listRebuildAfterKeystroke(benchmark::State &state)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    store.setShowCompleted(true);
    store.setGrouping(Grouping::status);
    store.setIssues(manyIssues());
    IssueListView list(store);
    list.resize(1280, 800);
    bool longer = false;
    for (auto _ : state) {
        store.setFilterText(longer ? QStringLiteral("tableau") : QStringLiteral("tablea"));
        longer = !longer;
        benchmark::DoNotOptimize(list.listModel().rowCount());
    }
}
BENCHMARK(listRebuildAfterKeystroke)->Unit(benchmark::kMillisecond);

// One full paint of a 1280 × 800 list viewport, at the top and one page down.
void listViewportPaint(benchmark::State &state)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    store.setShowCompleted(true);
    store.setGrouping(Grouping::status);
    store.setIssues(manyIssues());
    IssueListView list(store);
    list.resize(1280, 800);
    list.show();
    QCoreApplication::processEvents();
    QImage canvas(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const bool scrolled = state.range(0) != 0;
    int page = 0;
    for (auto _ : state) {
        if (scrolled)
            list.verticalScrollBar()->setValue((++page % 20) * list.viewport()->height());
        list.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(listViewportPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A group of 3,334 issues in the list of ten thousand folding or opening under a click, at 1280 × 800. 0: the
// click, alternately folding and opening the group: the rows rebuilt and the first frame drawn. 1 and 2: one
// frame drawn while the group opens (the rows below drawn where its rows end) or folds (its departing rows
// drawn from the group).
void listGroupFold(benchmark::State &state)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    store.setShowCompleted(true);
    store.setGrouping(Grouping::status);
    store.setIssues(manyIssues());
    const QString group = store.groups().at(0).id;
    if (state.range(0) == 1)
        store.toggleGroup(group);
    IssueListView list(store);
    list.resize(1280, 800);
    list.show();
    QCoreApplication::processEvents();
    QImage canvas(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The spring never advances here: no events are processed while the frames are drawn.
    if (state.range(0) != 0) {
        store.toggleGroup(group);
        if (list.delegate().movingGroup() != group) {
            state.SkipWithError("the group does not move");
            return;
        }
    }
    for (auto _ : state) {
        if (state.range(0) == 0)
            store.toggleGroup(group);
        list.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(listGroupFold)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The board of ten thousand issues in its three status columns: made, shown and drawn once at 1280 × 800,
// as when the layout switches to the board; the cards' sizes start unknown.
void boardFirstFrame(benchmark::State &state)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    store.setShowCompleted(true);
    store.setLayout(LayoutMode::board);
    store.setIssues(manyIssues());
    benchmark::DoNotOptimize(store.boardColumns().size());
    QImage canvas(QSize(1280, 800), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto *board = new BoardView(store);
        board->resize(canvas.size());
        board->show();
        board->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        state.PauseTiming();
        delete board;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(boardFirstFrame)->Unit(benchmark::kMillisecond);

// One card of the board changing status: two columns take their new cards and the board is drawn again.
void boardStatusChange(benchmark::State &state)
{
    BenchDemoStore demo;
    AppStore &store = demo.store();
    store.setShowCompleted(true);
    store.setLayout(LayoutMode::board);
    store.setIssues(manyIssues());
    BoardView board(store);
    board.resize(1280, 800);
    board.show();
    QCoreApplication::processEvents();
    QImage canvas(board.size(), QImage::Format_ARGB32_Premultiplied);
    QList<Issue> issues = store.issues();
    const IssueStatus first = issues.at(0).status;
    const IssueStatus second = issues.at(1).status;
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        issues[0].status = moved ? second : first;
        store.setIssues(issues);
        board.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(boardStatusChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { return QStyleFactory::create(QStringLiteral("Fusion")); });
}
