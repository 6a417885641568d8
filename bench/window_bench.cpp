#include "support/BenchMainWindow.h"
#include "support/WidgetBenchmarks.h"
#include "views/issues/IssuesView.h"
#include "views/theme/AppStyle.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

// The figures of the whole main window at ten thousand issues, from an input to the repainted screen, on the
// platform the environment names (bench/figures.sh runs them on an X server). Run each in a process of its
// own: the resident memory is the process's.

namespace {

// The process's resident set, in megabytes, as the kernel counts it.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return -1;
}

// Ten thousand issues loaded into the store and listed in the main window, drawn: the time that takes, and
// the process's resident memory then.
void mainWindowMemoryAt10000(benchmark::State &state)
{
    for (auto _ : state) {
        BenchMainWindow window;
        if (!window.isReady()) {
            state.SkipWithError("the demo workspace did not load");
            return;
        }
        state.counters["residentMB"] = residentMegabytes();
    }
}
BENCHMARK(mainWindowMemoryAt10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void press(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

// One key typed in the search field and then erased, in turn: "numéro " keeps the ten thousand issues but
// for the demo's own, "numéro 9" a ninth of them. From the key to the list painted again.
void filterKeystrokeToRepaintedList(benchmark::State &state)
{
    BenchMainWindow window;
    IssuesView *issues = window.window().findChild<IssuesView *>();
    if (!window.isReady() || !issues || !window.list()) {
        state.SkipWithError("the main window did not show the list");
        return;
    }
    QLineEdit &field = issues->searchField();
    field.setFocus();
    field.setText(QStringLiteral("numéro "));
    window.store().setFilterText(field.text());
    window.settle();
    const qsizetype everyNumbered = window.store().visibleIssues().size();
    PaintWatch painted({window.list()->viewport()});
    bool typed = false;
    for (auto _ : state) {
        painted.reset();
        typed = !typed;
        if (typed)
            press(&field, Qt::Key_9, QStringLiteral("9"));
        else
            press(&field, Qt::Key_Backspace, QString());
        if (!painted.waitUntilPainted()) {
            state.SkipWithError("the list was not painted again");
            return;
        }
        state.PauseTiming();
        const qsizetype visible = window.store().visibleIssues().size();
        if (typed ? visible >= everyNumbered / 2 : visible != everyNumbered) {
            state.SkipWithError("the filter did not narrow and widen the list");
            return;
        }
        window.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(filterKeystrokeToRepaintedList)->Unit(benchmark::kMillisecond);

// One issue, open in the inspector, put in another status and back in turn, as its status picker does it:
// from the change to its row and its detail painted again. The demo backend answers at once, outside the
// measured time.
void statusChangeToRepaintedRowAndDetail(benchmark::State &state)
{
    BenchMainWindow window;
    if (!window.isReady() || !window.list() || !window.mainView()) {
        state.SkipWithError("the main window did not show the list");
        return;
    }
    AppStore &store = window.store();
    // A demo issue, known to the backend with its workflow, clicked: the list scrolls to it and the inspector
    // shows it.
    const QString key = store.issues().constFirst().key;
    store.handleClick(key, Qt::NoModifier);
    window.settle();
    QWidget *detail = window.mainView()->detail();
    if (!detail || !detail->isVisible()) {
        state.SkipWithError("the inspector did not open");
        return;
    }
    const IssueStatus original = store.issue(key)->status;
    std::optional<IssueStatus> other;
    for (const IssueStatus &status : store.statusOptions({key})) {
        if (status.groupKey() != original.groupKey()) {
            other = status;
            break;
        }
    }
    if (!other) {
        state.SkipWithError("the issue has no other status to go to");
        return;
    }
    PaintWatch painted({window.list()->viewport(), detail});
    bool moved = false;
    for (auto _ : state) {
        painted.reset();
        moved = !moved;
        const IssueStatus target = moved ? *other : original;
        store.setStatus(target, {key});
        if (!painted.waitUntilPainted()) {
            state.SkipWithError("the row and the detail were not painted again");
            return;
        }
        state.PauseTiming();
        window.settle();
        if (store.issue(key)->status.groupKey() != target.groupKey()) {
            state.SkipWithError("the demo backend refused the status change");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(statusChangeToRepaintedRowAndDetail)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application's own style, as its windows are drawn.
    return runWidgetBenchmarks(argc, argv, [] { return AppStyle::create(); });
}
