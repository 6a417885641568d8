#include "services/adf/ADFMarkdownDocument.h"
#include "store/AppStore.h"
#include "support/BenchDemoStore.h"
#include "support/BenchFolder.h"
#include "support/WidgetBenchmarks.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/IssueDetailView.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

namespace {

constexpr int threadLength = 500;

// A long conversation: replies and notes in turn, short and longer bodies with marks, code and a list.
QList<Comment> longThread(const QList<JiraUser> &people)
{
    const QStringList bodies{
        QStringLiteral("Reproduit sur la préproduction, je regarde."),
        QStringLiteral(
            "Le N+1 vient du sérialiseur `ProjectSummary`. Un **prefetch** règle 80 % du problème, "
            "reste la pagination des tâches liées qui fait encore une requête par ligne."),
        QStringLiteral("Points à vérifier :\n- les exports CSV\n- les fuseaux horaires\n- les droits"),
        QStringLiteral("Merci, c'est noté."),
    };
    QList<Comment> comments;
    const QDateTime start = QDateTime::currentDateTime().addDays(-60);
    for (int i = 0; i < threadLength; ++i) {
        Comment comment;
        comment.id = QString::number(30000 + i);
        if (!people.isEmpty())
            comment.author = people.at(i % people.size());
        comment.created = start.addSecs(i * 600);
        comment.isInternal = i % 3 == 1;
        if (i % 11 == 5)
            comment.restrictedTo = QStringLiteral("Developers");
        comment.body = ADFMarkdown::document(bodies.at(i % bodies.size()));
        comments.append(comment);
    }
    return comments;
}

struct LongIssue
{
    BenchDemoStore demo;
    QString key;
    QList<Comment> thread;

    LongIssue()
    {
        // A service desk's issue loaded in full, as the detail finds it once opened.
        const QString wanted = QStringLiteral("SUP-41");
        QCoro::waitFor(demo.store().loadDetails(wanted));
        if (!demo.store().issue(wanted))
            return;
        key = wanted;
        thread = longThread(demo.store().availableAssignees());
    }

    // The store holds the long thread again (a detail's own load may have replaced it).
    void reset()
    {
        QMap<QString, QList<Comment>> comments = demo.store().comments();
        comments.insert(key, thread);
        demo.store().setComments(comments);
    }
};

// The issue's window content made, shown and drawn once with 500 comments in the store: the time to the
// first frame.
void issueWith500CommentsFirstFrame(benchmark::State &state)
{
    LongIssue issue;
    if (issue.key.isEmpty()) {
        state.SkipWithError("the demo workspace did not load");
        return;
    }
    NoWindows opener;
    for (auto _ : state) {
        state.PauseTiming();
        issue.reset();
        state.ResumeTiming();
        auto *detail = new IssueDetailView(issue.demo.store(), opener, issue.key, true);
        detail->resize(760, 820);
        // Shown as a window of its own, as in an issue window.
        static_cast<QWidget *>(detail)->show();
        const QPixmap frame = detail->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        delete detail;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(issueWith500CommentsFirstFrame)->Unit(benchmark::kMillisecond);

// The activity of that issue in a scrolling column as in the detail, scrolled a page at a time from its
// first comment to its last, the event loop turning after each step until no bubble near what shows waits
// to be made: the total, and the longest turn (a step of the scroll bar included), which is what a scroll
// or a click meanwhile may wait for. (The section alone: the detail's own load would replace the thread.)
void issueWith500CommentsScrolledThrough(benchmark::State &state)
{
    LongIssue issue;
    if (issue.key.isEmpty()) {
        state.SkipWithError("the demo workspace did not load");
        return;
    }
    const Issue shown = *issue.demo.store().issue(issue.key);
    qint64 longestTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        issue.reset();
        state.ResumeTiming();
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto *section = new ActivitySection(issue.demo.store(), shown, nullptr);
        scroll.setWidget(section);
        scroll.resize(712, 820);
        scroll.show();
        benchmark::DoNotOptimize(scroll.grab().cacheKey());
        const auto settle = [&] {
            const QDeadlineTimer deadline(20'000);
            do {
                QElapsedTimer turn;
                turn.start();
                QCoreApplication::processEvents();
                longestTurn = std::max(longestTurn, turn.nsecsElapsed());
            } while (section->isBuilding() && !deadline.hasExpired());
        };
        settle();
        QScrollBar *bar = scroll.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            QElapsedTimer step;
            step.start();
            bar->setValue(bar->value() + bar->pageStep());
            longestTurn = std::max(longestTurn, step.nsecsElapsed());
            settle();
        }
        benchmark::DoNotOptimize(scroll.grab().cacheKey());
    }
    state.counters["longestTurnMs"] = double(longestTurn) / 1e6;
}
BENCHMARK(issueWith500CommentsScrolledThrough)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { return QStyleFactory::create(QStringLiteral("Fusion")); });
}
