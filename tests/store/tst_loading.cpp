/*
 * Checks how an AppStore loads issues, details, project metadata and searches when answers come
 * late, out of order, as failures or not at all. Requests go to a fake backend that records each
 * call. A test either prepares the outcome with willAnswer or willFail before the call, or lets
 * the request be held and ends it by its call index with answer or fail. After ending a held
 * request it runs settle(), or another wait on the event loop, so that the store's coroutines
 * resume before anything is compared. Stores start on the user's own issues, so tests that need a
 * cached list select another scope and come back.
 */
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <exception>
#include <memory>

namespace {

// Runs the event loop long enough for every answer already given to reach its caller, and for what the
// callers do next to be asked of the backend.
void settle()
{
    // A fixed number of passes that do not block: an answer can resume a caller that queues
    // further work, which a later pass picks up. Work waiting for a clock is not covered.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

// The project is passed separately and not read from the key, so the two have to be kept
// consistent by the caller.
Issue makeIssue(const QString &key, const QString &projectKey,
                IssueStatus status = IssueStatus(QStringLiteral("1"), QStringLiteral("To Do"),
                                                 QStringLiteral("new")),
                std::optional<PriorityLevel> level = std::nullopt)
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = QStringLiteral("Ticket ") + key;
    issue.projectKey = projectKey;
    issue.status = std::move(status);
    // Without a level the issue has no priority at all, which differs from a priority of level
    // none. The ordering tests use both.
    if (level)
        issue.priority = IssuePriority{QString::number(toRaw(*level)), QStringLiteral("P"), *level};
    return issue;
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QStringList keysOf(const QList<Issue> &issues)
{
    QStringList keys;
    for (const Issue &issue : issues)
        keys.append(issue.key);
    return keys;
}

// The project keys whose statuses were asked for, in order.
QStringList statusRequests(const FakeIssueService &backend)
{
    QStringList keys;
    for (const FakeIssueService::Call &call : backend.calls()) {
        if (call.operation == QStringLiteral("statuses"))
            keys.append(call.arguments.value(0).toString());
    }
    return keys;
}

// The index counts recorded calls of all operations, as held() returns them, and must exist. An
// argument of another type would give a default scope, not an error.
IssueScope scopeOfCall(const FakeIssueService &backend, int call)
{
    return backend.calls().at(call).arguments.value(0).value<IssueScope>();
}

// Backlog and to do share the key "new", and done and cancelled share "done". Only the id and the
// name tell the two of each pair apart.
IssueStatus statusOf(StatusCategory category)
{
    switch (category) {
    case StatusCategory::backlog:
        return IssueStatus(QStringLiteral("10"), QStringLiteral("Backlog"), QStringLiteral("new"));
    case StatusCategory::todo:
        return IssueStatus(QStringLiteral("11"), QStringLiteral("To Do"), QStringLiteral("new"));
    case StatusCategory::inProgress:
        return IssueStatus(QStringLiteral("12"), QStringLiteral("In Progress"),
                           QStringLiteral("indeterminate"));
    case StatusCategory::done:
        return IssueStatus(QStringLiteral("13"), QStringLiteral("Done"), QStringLiteral("done"));
    case StatusCategory::cancelled:
        return IssueStatus(QStringLiteral("14"), QStringLiteral("Won't Do"), QStringLiteral("done"));
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return {};
}

enum class Outcome
{
    success,
    failure,
};

// The two texts differ so that a test with two failures can tell which one the store reports.
const QString serverDown = QStringLiteral("Le serveur ne répond plus.");
const QString refused = QStringLiteral("Accès refusé.");

} // namespace

// Needed to carry these types in test data columns. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::exception_ptr)

class LoadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheLatestReloadApplies_data()
    {
        QTest::addColumn<Outcome>("first");
        QTest::addColumn<Outcome>("second");
        QTest::addColumn<bool>("firstAnsweredFirst");
        // Two outcomes for each of two reloads, in both orders of arrival, give eight rows.
        for (const bool firstAnsweredFirst : {true, false}) {
            const char *order = firstAnsweredFirst ? "in order" : "reversed";
            QTest::addRow("success then success, %s", order)
                << Outcome::success << Outcome::success << firstAnsweredFirst;
            QTest::addRow("success then failure, %s", order)
                << Outcome::success << Outcome::failure << firstAnsweredFirst;
            QTest::addRow("failure then success, %s", order)
                << Outcome::failure << Outcome::success << firstAnsweredFirst;
            QTest::addRow("failure then failure, %s", order)
                << Outcome::failure << Outcome::failure << firstAnsweredFirst;
        }
    }
    void onlyTheLatestReloadApplies()
    {
        QFETCH(Outcome, first);
        QFETCH(Outcome, second);
        QFETCH(bool, firstAnsweredFirst);
        StoreHarness harness;
        StoreInSession store(harness);
        // A-1 is only in the first answer, A-2 only in the second and B-9 in neither, so what
        // remains shows which answer was applied.
        const QList<Issue> shown{makeIssue("A-1", "A"), makeIssue("A-2", "A"), makeIssue("B-9", "B")};
        store.setIssues(shown);
        store.setChecked({"A-1", "A-2", "B-9"});
        store.setFocusedKey(QStringLiteral("B-9"));
        store.setInspectorKey(QStringLiteral("B-9"));

        store.reload();
        // Starts while the first reload is unanswered. Both requests are then held, the older one
        // at held[0].
        store.reload();
        const QList<int> held = harness.backend->held("issues");
        QCOMPARE(held.size(), 2);

        const auto settleReload = [&](int call, Outcome outcome, const QList<Issue> &list,
                                      const QString &text) {
            if (outcome == Outcome::success)
                harness.backend->answer(call, list);
            else
                harness.backend->fail(call, JiraError::http(500, text));
            settle();
        };
        const QList<Issue> firstList{makeIssue("A-1", "A")};
        const QList<Issue> secondList{makeIssue("A-2", "A"), makeIssue("C-1", "C")};
        if (firstAnsweredFirst) {
            settleReload(held[0], first, firstList, refused);
            // The stale answer changed nothing, and the newer reload is still under way.
            QCOMPARE(store.issues(), shown);
            QCOMPARE(store.loadError(), std::nullopt);
            QVERIFY(store.isLoading());
            QCOMPARE(store.checked(), (std::set<QString>{"A-1", "A-2", "B-9"}));
            settleReload(held[1], second, secondList, serverDown);
        } else {
            // The newer answer arrives first. The older one that follows must neither bring back
            // its list nor replace the error state.
            settleReload(held[1], second, secondList, serverDown);
            settleReload(held[0], first, firstList, refused);
        }

        QVERIFY(!store.isLoading());
        if (second == Outcome::success) {
            QCOMPARE(store.issues(), secondList);
            QCOMPARE(store.loadError(), std::nullopt);
            // Checked keys are cut down to the issues of the new list: of A-1, A-2 and B-9, only
            // A-2 is in {A-2, C-1}.
            QCOMPARE(store.checked(), std::set<QString>{"A-2"});
        } else {
            // A failure removes nothing, so the list and all three checked keys stay.
            QCOMPARE(store.issues(), shown);
            QCOMPARE(store.loadError(),
                     std::optional<QString>(JiraError::http(500, serverDown).localizedDescription()));
            QCOMPARE(store.checked(), (std::set<QString>{"A-1", "A-2", "B-9"}));
        }
        // Focus and inspector stay, even on an issue that left the list.
        QCOMPARE(store.focusedKey(), std::optional<QString>("B-9"));
        QCOMPARE(store.inspectorKey(), std::optional<QString>("B-9"));
        // The scope's cached list is the latest successful answer, or nothing when the latest failed.
        store.select(IssueScope::recent());
        // Leaving and returning shows the cached list, as the new requests are still unanswered.
        // The list put in with setIssues never entered the cache, and neither did a stale success,
        // hence the empty list when the latest reload failed.
        store.select(IssueScope::myIssues());
        QCOMPARE(store.issues(), second == Outcome::success ? secondList : QList<Issue>());
    }

    void answerAfterDataResetChangesNothing_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("success") << Outcome::success;
        QTest::newRow("failure") << Outcome::failure;
    }
    void answerAfterDataResetChangesNothing()
    {
        QFETCH(Outcome, outcome);
        StoreHarness harness;
        StoreInSession store(harness);
        store.reload();
        QVERIFY(store.isLoading());
        // Loading ends at once, although the request stays held in the backend and is answered
        // further down.
        store.resetData();
        QVERIFY(!store.isLoading());

        // Attached after the reset, so its own signals do not count and any signal seen comes from
        // the late answer.
        QSignalSpy issuesSpy(&store, &AppStore::issuesChanged);
        QSignalSpy errorSpy(&store, &AppStore::loadErrorChanged);
        QSignalSpy loadingSpy(&store, &AppStore::isLoadingChanged);
        const int call = harness.backend->held("issues").value(0);
        if (outcome == Outcome::success)
            harness.backend->answer(call, QList<Issue>{makeIssue("A-1", "A")});
        else
            harness.backend->fail(call, JiraError::http(500, serverDown));
        settle();

        QVERIFY(store.issues().isEmpty());
        QCOMPARE(store.loadError(), std::nullopt);
        QVERIFY(!store.isLoading());
        QCOMPARE(issuesSpy.count(), 0);
        QCOMPARE(errorSpy.count(), 0);
        QCOMPARE(loadingSpy.count(), 0);
        // Not even the metadata of the old answer's projects is asked for.
        QVERIFY(statusRequests(*harness.backend).isEmpty());
        // The abandoned reload still has to run to its end; a task left waiting would keep the
        // store from becoming idle.
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    void answersAfterTheStoreIsGoneAreHarmless()
    {
        StoreHarness harness;
        // Held by pointer so that the store can be destroyed while its requests are pending.
        auto store = std::make_unique<StoreInSession>(harness);
        store->select(IssueScope::project("A", ProjectView::all));
        store->refreshMyIssues();
        store->loadDetails("A-1");
        store->loadProjectMeta("B");
        auto search = store->searchRemote("panne");
        store.reset();

        FakeIssueService &backend = *harness.backend;
        // Each held request gets an answer of the type its caller awaits. The remaining ones, for
        // project metadata, end as cancelled.
        for (const int call : backend.held()) {
            const QString operation = backend.calls().at(call).operation;
            if (operation == QStringLiteral("issues") || operation == QStringLiteral("search"))
                backend.answer(call, QList<Issue>{makeIssue("A-1", "A")});
            else if (operation == QStringLiteral("issue"))
                backend.answer(call, makeIssue("A-1", "A"));
            else
                backend.fail(call, Cancelled());
        }
        settle();
        // The search outlives its store and must still finish, without a value, so that whoever
        // awaits it does not hang.
        QVERIFY(!QCoro::waitFor(search).has_value());
        QVERIFY(backend.held().isEmpty());
    }

    void userIssuesOfAnEndedSessionLandNowhere()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.refreshMyIssues();
        store.resetData();
        // This request was sent before the reset, so its answer belongs to the session that ended.
        harness.backend->answer(harness.backend->held("issues").value(0),
                                QList<Issue>{makeIssue("A-1", "A")});
        settle();
        QVERIFY(store.myOpenIssues().isEmpty());
        // Nor did the answer reach the cache of the user's issues.
        store.select(IssueScope::recent());
        // Coming back shows the cache before the new request is answered, so a stored late answer
        // would appear here.
        store.select(IssueScope::myIssues());
        QVERIFY(store.issues().isEmpty());
    }

    void cancellationEndsTheReloadWithoutAnError_data()
    {
        // An exception pointer lets one column carry errors of unrelated types.
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("shown");
        // A cancelled task and an aborted network request both count as cancellation. A time-out
        // or a refusal by the server is a real failure and has to be shown.
        QTest::newRow("cancelled task") << std::make_exception_ptr(Cancelled()) << false;
        QTest::newRow("aborted request") << std::make_exception_ptr(PlatformError::network(
                                                QNetworkReply::OperationCanceledError, "Opération annulée"))
                                         << false;
        QTest::newRow("time-out") << std::make_exception_ptr(PlatformError::networkTimeout()) << true;
        QTest::newRow("refusal") << std::make_exception_ptr(JiraError::http(403, refused)) << true;
    }
    void cancellationEndsTheReloadWithoutAnError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, shown);
        StoreHarness harness;
        StoreInSession store(harness);
        const QList<Issue> shownList{makeIssue("A-1", "A")};
        store.setIssues(shownList);
        // An earlier error makes both outcomes visible: a cancelled reload leaves it in place, a
        // failed one replaces it.
        store.setLoadError(QStringLiteral("Erreur précédente"));

        store.reload();
        const int call = harness.backend->held("issues").value(0);
        // Rethrowing recovers the concrete type, so that fail() receives the error as the class it
        // was made with.
        try {
            std::rethrow_exception(error);
        } catch (const JiraError &failure) {
            harness.backend->fail(call, failure);
        } catch (const PlatformError &failure) {
            harness.backend->fail(call, failure);
        } catch (const Cancelled &failure) {
            harness.backend->fail(call, failure);
        }
        settle();

        QVERIFY(!store.isLoading());
        QCOMPARE(store.issues(), shownList);
        if (shown) {
            QVERIFY(store.loadError().has_value());
            QVERIFY(*store.loadError() != QStringLiteral("Erreur précédente"));
        } else {
            QCOMPARE(store.loadError(), std::optional<QString>(QStringLiteral("Erreur précédente")));
        }
        // The reload still ends with the metadata of the projects on screen.
        QCOMPARE(statusRequests(*harness.backend), QStringList{"A"});
    }

    void failedReloadKeepsTheListAndLoadsItsProjects()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        const QList<Issue> shown{makeIssue("A-1", "A"), makeIssue("B-1", "B"), makeIssue("A-2", "A")};
        store.setIssues(shown);
        // Prepared before the reload: with a held request, waitFor below would wait for an answer
        // that nobody gives.
        harness.backend->willFail("issues", JiraError::http(500, serverDown));
        QCoro::waitFor(store.reload());
        QCOMPARE(store.issues(), shown);
        QCOMPARE(store.loadError(),
                 std::optional<QString>(JiraError::http(500, serverDown).localizedDescription()));
        // Projects are asked for in order of first appearance and once each, although A has two
        // issues.
        QCOMPARE(statusRequests(*harness.backend), (QStringList{"A", "B"}));
    }

    void reloadAsksMetadataOfEightProjectsAndItsOwn()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        // Z has no issue in the answer below, so its metadata can be requested only because it is
        // the selected project.
        store.select(IssueScope::project("Z", ProjectView::all));
        QList<Issue> listed;
        // Ten projects with two issues each: more than the limit of eight, with duplicates that
        // must not use it up.
        for (int project = 0; project < 10; ++project) {
            listed.append(
                makeIssue(QStringLiteral("P%1-1").arg(project), QStringLiteral("P%1").arg(project)));
            listed.append(
                makeIssue(QStringLiteral("P%1-2").arg(project), QStringLiteral("P%1").arg(project)));
        }
        harness.backend->answer(harness.backend->held("issues").value(0), listed);
        settle();
        // The selected project comes first and does not count towards the eight, so nine are asked
        // for; P8 and P9 are left out.
        QCOMPARE(statusRequests(*harness.backend),
                 (QStringList{"Z", "P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"}));
        // Three requests per project, 27 in all, and none is answered in this test.
        for (const QString operation : {"statuses", "assignableUsers", "project"})
            QCOMPARE(harness.backend->held(operation).size(), 9);

        // A second reload of the same list asks for nothing more.
        const qsizetype before = harness.backend->calls().size();
        store.reload();
        harness.backend->answer(harness.backend->held("issues").value(0), listed);
        settle();
        // The one new call is the issue list itself. Metadata already requested is not asked for
        // again even though its answers are still pending, and P8 and P9 do not move up to take
        // the freed places.
        QCOMPARE(harness.backend->calls().size(), before + 1);
    }

    void projectReloadEndsWhenItsProjectMetadataIsIn()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.select(IssueScope::project("Z", ProjectView::backlog));
        harness.backend->answer(harness.backend->held("issues").value(0),
                                QList<Issue>{makeIssue("Z-1", "Z")});
        settle();
        // Loading covers the list alone, so the screen need not wait, while the task counted below
        // goes on until the metadata is in.
        QVERIFY(!store.isLoading());
        // The list is in, but the reload waits for the project's three answers.
        QCOMPARE(store.runningTasks(), 1);
        harness.backend->answer(harness.backend->held("statuses").value(0), QList<IssueStatus>());
        harness.backend->answer(harness.backend->held("assignableUsers").value(0), QList<JiraUser>());
        settle();
        // Two of the three answers are not enough to end the reload.
        QCOMPARE(store.runningTasks(), 1);
        harness.backend->answer(harness.backend->held("project").value(0),
                                Project{"10", "Z", "Zèbre", {}, {}, false});
        QVERIFY(StoreHarness::waitUntilIdle(store));
    }

    void selectShowsTheCachedListThenReloads()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        const QList<Issue> mine{makeIssue("A-1", "A")};
        // This reload fills the cache of the user's issues, which the end of the test reads back.
        harness.backend->willAnswer("issues", mine);
        QCoro::waitFor(store.reload());

        // Sets each field that a change of scope might touch, to see which are cleared. Focus,
        // checked keys and the error belong to the list and go; the inspector stays open on its
        // issue.
        store.setFocusedKey(QStringLiteral("A-1"));
        store.setChecked({"A-1"});
        store.setInspectorKey(QStringLiteral("A-1"));
        store.setLoadError(QStringLiteral("Erreur"));
        const IssueScope recent = IssueScope::recent();
        store.select(recent);
        // Never loaded: nothing to show until its answer.
        QVERIFY(store.issues().isEmpty());
        QCOMPARE(store.scope(), recent);
        QCOMPARE(store.focusedKey(), std::nullopt);
        QVERIFY(store.checked().empty());
        QCOMPARE(store.loadError(), std::nullopt);
        QCOMPARE(store.inspectorKey(), std::optional<QString>("A-1"));
        const int recentCall = harness.backend->held("issues").value(0);
        // The request has to carry the newly selected scope, not the one being left.
        QCOMPARE(scopeOfCall(*harness.backend, recentCall), recent);
        const QList<Issue> viewed{makeIssue("B-1", "B")};
        harness.backend->answer(recentCall, viewed);
        settle();
        QCOMPARE(store.issues(), viewed);

        // Back to the user's issues: their last list at once, before any answer.
        store.select(IssueScope::myIssues());
        QCOMPARE(store.issues(), mine);
        // The cached list does not replace the reload: one request is on its way, the one for the
        // other scope having been answered.
        QCOMPARE(harness.backend->held("issues").size(), 1);
    }

    void selectingTheScopeShownDoesNothing()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setFocusedKey(QStringLiteral("A-1"));
        store.setChecked({"A-1"});
        // This is the scope a store starts with. Selecting it again must not clear focus or
        // checked keys, nor send a request.
        store.select(IssueScope::myIssues());
        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(store.focusedKey(), std::optional<QString>("A-1"));
        QCOMPARE(store.checked(), std::set<QString>{"A-1"});
        QCOMPARE(store.runningTasks(), 0);
    }

    void scopesDifferingOnlyInViewHaveTheirOwnLists()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        // Same project, different view. The view has to be part of what identifies a cached list.
        const IssueScope all = IssueScope::project("A", ProjectView::all);
        const IssueScope active = IssueScope::project("A", ProjectView::active);
        store.select(all);
        harness.backend->answer(harness.backend->held("issues").value(0),
                                QList<Issue>{makeIssue("A-1", "A")});
        settle();
        store.select(active);
        // Showing A-1 here would mean that the list of the other view had been reused.
        QVERIFY(store.issues().isEmpty());
    }

    void userOpenIssuesOrder_data()
    {
        QTest::addColumn<QList<Issue>>("answer");
        QTest::addColumn<QStringList>("expected");
        // Puts all issues in project A, so that the rows differ only in key, category and level.
        const auto issue = [](const char *key, StatusCategory category, std::optional<PriorityLevel> level) {
            return makeIssue(key, "A", statusOf(category), level);
        };
        using SC = StatusCategory;
        using PL = PriorityLevel;
        // The category is compared before the priority: a low issue in progress comes before
        // urgent ones that are not started.
        QTest::newRow("in progress, then to do, then backlog")
            << QList<Issue>{issue("A-1", SC::backlog, PL::urgent), issue("A-2", SC::todo, PL::urgent),
                            issue("A-3", SC::inProgress, PL::low)}
            << QStringList{"A-3", "A-2", "A-1"};
        QTest::newRow("urgent before high whatever the backend's order")
            << QList<Issue>{issue("A-1", SC::inProgress, PL::high), issue("A-2", SC::inProgress, PL::urgent)}
            << QStringList{"A-2", "A-1"};
        // Within in progress the order is medium (A-4), low (A-3), then no priority (A-1). A-2 is
        // urgent but only to do, so it comes last.
        QTest::newRow("no priority after every level but none, before the next category")
            << QList<Issue>{issue("A-1", SC::inProgress, std::nullopt), issue("A-2", SC::todo, PL::urgent),
                            issue("A-3", SC::inProgress, PL::low), issue("A-4", SC::inProgress, PL::medium)}
            << QStringList{"A-4", "A-3", "A-1", "A-2"};
        // A missing priority and the level none rank the same, so the sort has to be stable to
        // keep the answer's order.
        QTest::newRow("none and no priority keep the backend's order")
            << QList<Issue>{issue("A-1", SC::todo, std::nullopt), issue("A-2", SC::todo, PL::none),
                            issue("A-3", SC::todo, std::nullopt)}
            << QStringList{"A-1", "A-2", "A-3"};
        // The key is no tie-breaker: A-9 stays ahead of A-1.
        QTest::newRow("equal rank and level keep the backend's order")
            << QList<Issue>{issue("A-9", SC::todo, PL::high), issue("A-1", SC::todo, PL::high),
                            issue("A-5", SC::todo, PL::high)}
            << QStringList{"A-9", "A-1", "A-5"};
        QTest::newRow("done and cancelled left out")
            << QList<Issue>{issue("A-1", SC::done, PL::urgent), issue("A-2", SC::backlog, PL::low),
                            issue("A-3", SC::cancelled, PL::urgent)}
            << QStringList{"A-2"};
    }
    void userOpenIssuesOrder()
    {
        QFETCH(QList<Issue>, answer);
        QFETCH(QStringList, expected);
        StoreHarness harness;
        StoreInSession store(harness);
        // Leaves the starting scope, so that selecting the user's issues at the end is a real
        // change and shows the cache. The empty answer ends this reload first.
        store.select(IssueScope::recent());
        harness.backend->answer(harness.backend->held("issues").value(0), QList<Issue>());
        settle();

        harness.backend->willAnswer("issues", answer);
        QCoro::waitFor(store.refreshMyIssues());
        // The refresh made the latest call. It must ask for the user's issues although another
        // scope is on screen.
        QCOMPARE(scopeOfCall(*harness.backend, int(harness.backend->calls().size()) - 1),
                 IssueScope::myIssues());
        QCOMPARE(keysOf(store.myOpenIssues()), expected);
        // The cache of the user's issues holds the whole answer, closed issues included.
        store.select(IssueScope::myIssues());
        // Compared with the untouched answer, so the cached list is neither filtered nor sorted as
        // myOpenIssues() is.
        QCOMPARE(store.issues(), answer);
    }

    void refreshingUserIssuesLeavesTheShownListAlone()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        const QList<Issue> shown{makeIssue("A-1", "A")};
        // The scope on screen is the user's issues too, and even then a refresh updates only the
        // separate list, without a signal for the shown one.
        store.setIssues(shown);
        QSignalSpy issuesSpy(&store, &AppStore::issuesChanged);
        harness.backend->willAnswer("issues", QList<Issue>{makeIssue("A-2", "A")});
        QCoro::waitFor(store.refreshMyIssues());
        QCOMPARE(store.issues(), shown);
        QCOMPARE(issuesSpy.count(), 0);
        QCOMPARE(keysOf(store.myOpenIssues()), QStringList{"A-2"});
    }

    void failedUserIssuesRefreshKeepsBothLists()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        harness.backend->willAnswer("issues", QList<Issue>{makeIssue("A-1", "A")});
        QCoro::waitFor(store.refreshMyIssues());
        // The second refresh fails after a first success, so there is something to lose in both
        // the open issues and the cache.
        harness.backend->willFail("issues", JiraError::http(500, serverDown));
        QCoro::waitFor(store.refreshMyIssues());
        QCOMPARE(keysOf(store.myOpenIssues()), QStringList{"A-1"});
        // This refresh was not asked for on screen, so its failure is not reported as a load
        // error.
        QCOMPARE(store.loadError(), std::nullopt);
        store.select(IssueScope::recent());
        store.select(IssueScope::myIssues());
        // Read before the new request is answered, so A-1 comes from the cache, which the failure
        // left alone.
        QCOMPARE(keysOf(store.issues()), QStringList{"A-1"});
    }

    void withoutBackendNothingLoads()
    {
        StoreHarness harness;
        // Made by the harness directly, not as a store in session. Each call below has to finish
        // by itself, or waitFor would not return.
        const auto store = harness.makeStore();
        QCoro::waitFor(store->reload());
        QCoro::waitFor(store->refreshMyIssues());
        QCoro::waitFor(store->loadDetails("A-1"));
        QCoro::waitFor(store->loadProjectMeta("A"));
        // An empty list, not an empty optional: the search counts as done with nothing found. The
        // empty optional is kept for searches whose result must not be shown.
        QCOMPARE(QCoro::waitFor(store->searchRemote("panne")), std::optional<QList<Issue>>(QList<Issue>()));
        QVERIFY(!store->isLoading());
        QVERIFY(harness.backend->calls().isEmpty());
    }

    void refreshTimerTicksOnlyWhileReadyAndActive_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("ready, in front") << AppStore::Phase::ready << true << true;
        QTest::newRow("ready, in the background") << AppStore::Phase::ready << false << false;
        QTest::newRow("signed out, in front") << AppStore::Phase::signedOut << true << false;
        QTest::newRow("launching, in front") << AppStore::Phase::launching << true << false;
    }
    void refreshTimerTicksOnlyWhileReadyAndActive()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(bool, active);
        QFETCH(bool, refreshes);
        StoreHarness harness;
        StoreInSession store(harness);
        store.startAutoRefresh();
        // A second start must not add a timer, which would double the requests; the count below
        // checks this.
        store.startAutoRefresh();
        const QList<QTimer *> timers = store.findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        QTimer *timer = timers.first();
        // In milliseconds, so two minutes between ticks.
        QCOMPARE(timer->interval(), 120000);
        QVERIFY(!timer->isSingleShot());
        QVERIFY(timer->isActive());

        store.setPhase(phase);
        harness.applicationActive = active;
        // Fires the tick by name through the meta-object instead of waiting two minutes for it.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        settle();
        if (!refreshes) {
            QVERIFY(harness.backend->calls().isEmpty());
            // A tick that is skipped must leave the timer running, or the refresh would not resume
            // when the application comes back to the front.
            QVERIFY(timer->isActive());
            // The next tick tries again.
            store.setPhase(AppStore::Phase::ready);
            harness.applicationActive = true;
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            settle();
        }
        // One request so far: the tick waits for the shown scope's reload before it refreshes the
        // user's issues.
        QCOMPARE(harness.backend->operations(), QStringList{"issues"});
        // The scope first, then the user's issues.
        store.select(IssueScope::recent());
        // Call 0 is the tick's reload, overtaken by the selection above, which made call 1. Its
        // answer is out of date but still lets the tick go on to call 2, for the user's issues.
        harness.backend->answer(0, QList<Issue>());
        settle();
        QCOMPARE(harness.backend->operations(), (QStringList{"issues", "issues", "issues"}));
        QCOMPARE(scopeOfCall(*harness.backend, 1), IssueScope::recent());
        QCOMPARE(scopeOfCall(*harness.backend, 2), IssueScope::myIssues());
    }

    void remoteSearchFindsNothingOnFailure()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        harness.backend->willFail("search", JiraError::http(400, refused));
        QCOMPARE(QCoro::waitFor(store.searchRemote("  ABC-1 ")), std::optional<QList<Issue>>(QList<Issue>()));
        // The text goes to the backend exactly as typed, with its spaces.
        QCOMPARE(harness.backend->calls().first().arguments, QVariantList{"  ABC-1 "});
        // A failed search looks like one without results and leaves the error of the list alone.
        QCOMPARE(store.loadError(), std::nullopt);
    }

    void onlyTheLatestSearchIsShown_data()
    {
        QTest::addColumn<bool>("latestAnsweredFirst");
        QTest::newRow("answers in order") << false;
        QTest::newRow("answers reversed") << true;
    }
    void onlyTheLatestSearchIsShown()
    {
        QFETCH(bool, latestAnsweredFirst);
        StoreHarness harness;
        StoreInSession store(harness);
        // Still unanswered when the next search starts, which makes it outdated from then on.
        auto older = store.searchRemote("pan");
        auto latest = store.searchRemote("panne");
        const QList<int> held = harness.backend->held("search");
        const QList<Issue> olderFound{makeIssue("A-1", "A")};
        const QList<Issue> latestFound{makeIssue("A-2", "A")};
        if (latestAnsweredFirst) {
            harness.backend->answer(held[1], latestFound);
            harness.backend->answer(held[0], olderFound);
        } else {
            harness.backend->answer(held[0], olderFound);
            harness.backend->answer(held[1], latestFound);
        }
        // Outdated in both rows, even when its answer arrives first. The empty optional tells the
        // caller to leave the display alone, whereas an empty list would clear it.
        QCOMPARE(QCoro::waitFor(older), std::nullopt);
        QCOMPARE(QCoro::waitFor(latest), std::optional<QList<Issue>>(latestFound));
    }
};

// Runs with an event loop but without a graphical interface, which is all that the coroutines and
// the timer need.
QTEST_GUILESS_MAIN(LoadingTest)
#include "tst_loading.moc"
