/*
 * Drives the store's coroutine tasks against a fake backend whose calls either take a scripted
 * answer or stay held until the test settles them by number. Each test passes a small coroutine to
 * spawn, which counts it in runningTasks until it ends, and the coroutine leaves its outcome in a
 * shared log. A script must be queued before the call that should take it. Results reach the log
 * once the event loop has turned, so the tests wait with waitUntilIdle or qWaitFor before reading
 * it.
 */
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A store that lets the test start tasks the way store operations do.
class TaskStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::spawn;
};

using Log = std::shared_ptr<QStringList>;

// Reads an issue and writes what came back, or the error's text, to the log.
QCoro::Task<> readIssue(std::shared_ptr<IssueService> service, QString key, Log log)
{
    // The parameters are taken by value because they must outlive the call: the coroutine suspends
    // at co_await and control returns to the test, after which a reference to a temporary key
    // would dangle.
    try {
        const Issue issue = co_await service->issue(key);
        log->append(issue.summary);
    } catch (const Failure &failure) {
        log->append(failure.localizedDescription());
    }
}

// Writes to the log only while the store is alive, as store operations do after each wait.
QCoro::Task<> renameWhileAlive(QPointer<AppStore> store, std::shared_ptr<IssueService> service,
                               IssueScope scope, Log log)
{
    const QList<Issue> issues = co_await service->issues(scope);
    // The QPointer becomes null when the store is destroyed, so it is tested after the wait and
    // before the store is touched. A test made before the co_await would say nothing about what
    // happened during it.
    if (!store)
        co_return;
    // first() needs a non-empty list, so a test that keeps the store alive must answer with at
    // least one issue.
    store->setFilterText(issues.first().summary);
    log->append(QStringLiteral("appliqué"));
}

// Reads the issue's comments until asked to stop, and writes the outcome to the log.
QCoro::Task<> readComments(std::shared_ptr<IssueService> service, QString key, std::stop_token stop, Log log)
{
    try {
        const QList<Comment> comments = co_await service->comments(key, stop);
        log->append(QString::number(comments.size()));
    } catch (const std::exception &error) {
        log->append(isCancellation(error) ? QStringLiteral("annulé") : QStringLiteral("échec"));
    }
}

Issue issueWith(const QString &key, const QString &summary)
{
    Issue issue;
    issue.key = key;
    issue.summary = summary;
    return issue;
}

} // namespace

class TasksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptedAnswerArrivesOnALaterTurn()
    {
        StoreHarness harness;
        TaskStore store(harness.environment());
        const Log log = std::make_shared<QStringList>();
        harness.backend->willAnswer("issue", issueWith("WEB-1", "Connexion"));

        // A QCoro task runs at once up to its first suspension, so the call is made within this
        // line. Even with an answer scripted, the log stays empty and the task counted until the
        // loop turns.
        store.spawn(readIssue(harness.backend, "WEB-1", log));
        QVERIFY(log->isEmpty());
        QCOMPARE(store.runningTasks(), 1);

        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(*log, QStringList{"Connexion"});
        QCOMPARE(harness.backend->operations(), QStringList{"issue"});
        QCOMPARE(harness.backend->calls().first().arguments, QVariantList{"WEB-1"});
        QVERIFY(harness.backend->held().isEmpty());
    }

    void heldCallsSettleInAnyOrder()
    {
        StoreHarness harness;
        TaskStore store(harness.environment());
        const Log log = std::make_shared<QStringList>();
        store.spawn(readIssue(harness.backend, "WEB-1", log));
        store.spawn(readIssue(harness.backend, "WEB-2", log));
        // Calls are numbered from 0 in the order they were made, and answer and fail take these
        // numbers.
        QCOMPARE(harness.backend->held("issue"), (QList<int>{0, 1}));
        // With both calls held the store cannot become idle, so the wait runs out after 50 ms and
        // returns false.
        QVERIFY(!StoreHarness::waitUntilIdle(store, 50ms));

        harness.backend->fail(1, JiraError::http(404, QString()));
        QVERIFY(QTest::qWaitFor([&] { return store.runningTasks() == 1; }));
        QCOMPARE(*log, QStringList{"Ressource introuvable dans Jira (404)."});

        harness.backend->answer(0, issueWith("WEB-1", "Connexion"));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(*log, (QStringList{"Ressource introuvable dans Jira (404).", "Connexion"}));
    }

    void scriptsAreTakenInOrderPerOperation()
    {
        StoreHarness harness;
        TaskStore store(harness.environment());
        const Log log = std::make_shared<QStringList>();
        harness.backend->willAnswer("issue", issueWith("WEB-1", "premier"));
        harness.backend->willFail("issue", JiraError::invalidResponse());
        store.spawn(readIssue(harness.backend, "WEB-1", log));
        store.spawn(readIssue(harness.backend, "WEB-1", log));
        store.spawn(readIssue(harness.backend, "WEB-1", log));
        // The two scripts went to calls 0 and 1, so the third call found none and is held as
        // number 2.
        QCOMPARE(harness.backend->held(), QList<int>{2});
        harness.backend->answer(2, issueWith("WEB-1", "troisième"));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(*log, (QStringList{"premier", "Réponse inattendue de Jira.", "troisième"}));
    }

    void argumentsAreRecorded()
    {
        StoreHarness harness;
        TaskStore store(harness.environment());
        const Log log = std::make_shared<QStringList>();
        const IssueScope scope = IssueScope::project("WEB", ProjectView::backlog);
        harness.backend->willAnswer("issues", QList<Issue>{issueWith("WEB-3", "Backlog")});
        store.spawn(renameWhileAlive(&store, harness.backend, scope, log));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const FakeIssueService::Call call = harness.backend->calls().first();
        QCOMPARE(call.operation, QString("issues"));
        QCOMPARE(call.arguments.first().value<IssueScope>(), scope);
        QCOMPARE(store.filterText(), QString("Backlog"));
    }

    void aStopFailsAHeldCallWithACancellation()
    {
        StoreHarness harness;
        TaskStore store(harness.environment());
        const Log log = std::make_shared<QStringList>();
        std::stop_source first;
        std::stop_source second;
        std::stop_source stoppedBefore;
        // Stopped before its call is made, the third read is not held at all: number 2 is absent
        // from the list below, yet its cancellation still reaches the log.
        stoppedBefore.request_stop();
        store.spawn(readComments(harness.backend, "WEB-1", first.get_token(), log));
        store.spawn(readComments(harness.backend, "WEB-2", second.get_token(), log));
        store.spawn(readComments(harness.backend, "WEB-3", stoppedBefore.get_token(), log));
        QCOMPARE(harness.backend->held(), (QList<int>{0, 1}));

        first.request_stop();
        QCOMPARE(harness.backend->held(), QList<int>{1});
        // The stop takes call 0 off the held list at once, but its coroutine resumes on a later
        // turn, so nothing is logged yet.
        QVERIFY(log->isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return store.runningTasks() == 1; }));
        QCOMPARE(*log, (QStringList{"annulé", "annulé"}));

        harness.backend->answer(1, QList<Comment>{Comment(), Comment()});
        // A stop that comes after the answer must not replace it: the two comments are still
        // counted, which logs 2.
        second.request_stop();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(*log, (QStringList{"annulé", "annulé", "2"}));
    }

    void storeDestroyedWhileATaskWaitsDoesNotCrash()
    {
        StoreHarness harness;
        const Log log = std::make_shared<QStringList>();
        auto store = std::make_unique<TaskStore>(harness.environment());
        store->spawn(renameWhileAlive(store.get(), harness.backend, IssueScope::myIssues(), log));
        store.reset();
        harness.backend->answer(0, QList<Issue>{issueWith("WEB-1", "trop tard")});
        // There is no store left to ask whether it is idle, so a short fixed wait gives a late
        // resumption time to show itself in the log.
        QTest::qWait(20);
        QVERIFY(log->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TasksTest)
#include "tst_tasks.moc"
