#include "services/demo/DemoSeed.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/DemoWorkspace.h"
#include "support/StoreHarness.h"

#include <QTimeZone>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

QStringList keysOf(const QList<Issue> &issues)
{
    QStringList keys;
    for (const Issue &issue : issues)
        keys.append(issue.key);
    return keys;
}

int runningTimers(const AppStore &store)
{
    const QList<QTimer *> timers = store.findChildren<QTimer *>();
    return int(
        std::count_if(timers.cbegin(), timers.cend(), [](const QTimer *timer) { return timer->isActive(); }));
}

} // namespace

// The store on the real demo workspace, answering without its simulated delay.
class DemoSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        qputenv("TZ", "Europe/Paris");
    }

    void demoReachesReadyWithItsIssuesLoaded_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("started from the sign-in screen") << false;
        QTest::newRow("remembered at launch") << true;
    }
    void demoReachesReadyWithItsIssuesLoaded()
    {
        QFETCH(bool, remembered);
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        harness.defaults().setBoolean(QStringLiteral("demoMode"), remembered);
        StoreEnvironment environment = harness.environment();
        int made = 0;
        environment.makeDemoBackend = [&]() -> std::shared_ptr<IssueService> {
            ++made;
            return workspace.shared();
        };
        AppStore store(environment);

        if (remembered) {
            QCoro::waitFor(store.bootstrap());
        } else {
            QCoro::waitFor(store.bootstrap());
            QCOMPARE(store.phase(), AppStore::Phase::signedOut);
            QCoro::waitFor(store.startDemo());
        }
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(made, 1);
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        QVERIFY(store.isDemo());
        QCOMPARE(store.service(), std::shared_ptr<IssueService>(workspace.shared()));
        QCOMPARE(store.me(), std::optional(DemoSeed::me()));
        QCOMPARE(store.loadError(), std::optional<QString>());
        QCOMPARE(harness.defaults().boolean(QStringLiteral("demoMode")), std::optional(true));
        // The remembered demo starts without reading the keychain.
        QCOMPARE(harness.credentials->loads, remembered ? 0 : 1);

        const QList<Project> projects = QCoro::waitFor(workspace.service().projects());
        const QList<IssuePriority> priorities = QCoro::waitFor(workspace.service().priorities());
        const QList<Issue> mine = QCoro::waitFor(workspace.service().issues(IssueScope::myIssues()));
        QVERIFY(!projects.isEmpty());
        QVERIFY(!mine.isEmpty());
        QCOMPARE(store.projects(), projects);
        QCOMPARE(store.priorities(), priorities);
        QCOMPARE(store.scope(), IssueScope::myIssues());
        QCOMPARE(keysOf(store.issues()), keysOf(mine));
        QStringList open;
        for (const Issue &issue : mine) {
            if (!isClosed(issue.status.category()))
                open.append(issue.key);
        }
        QStringList shown = keysOf(store.myOpenIssues());
        QVERIFY(!shown.isEmpty());
        std::sort(open.begin(), open.end());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, open);
        // The metadata of the listed projects came in with the list.
        QVERIFY(!store.projectStatuses().isEmpty());
        QCOMPARE(runningTimers(store), 1);
    }

    void signingOutOfTheDemoLeavesTheKeychainAlone()
    {
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.makeDemoBackend = [&]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
        AppStore store(environment);
        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));

        store.signOut();
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.phase(), AppStore::Phase::signedOut);
        QCOMPARE(harness.credentials->removals, 0);
        QVERIFY(store.issues().isEmpty());
        QVERIFY(store.myOpenIssues().isEmpty());
        QCOMPARE(store.me(), std::optional<JiraUser>());
        QCOMPARE(runningTimers(store), 0);
        QCOMPARE(harness.defaults().boolean(QStringLiteral("demoMode")), std::optional(false));
    }

    void demoPicturesAreReadableOnlyWhileTheDemoLasts()
    {
        const DemoWorkspace workspace(QDateTime(QDate(2025, 3, 20), QTime(9, 30), QTimeZone("Europe/Paris")));
        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.makeDemoBackend = [&]() -> std::shared_ptr<IssueService> { return workspace.shared(); };
        // A site answering from local files, as the demo does, still gets no local folder: only the demo's
        // own session does.
        environment.makeRestBackend = [&](const JiraCredentials &) -> std::shared_ptr<IssueService> {
            return workspace.shared();
        };
        AppStore store(environment);

        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(harness.localImageFolders.last(), std::optional(workspace.folder()));

        store.signOut();
        QCOMPARE(harness.localImageFolders.last(), std::optional<QString>());

        QCoro::waitFor(store.startDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(harness.localImageFolders.last(), std::optional(workspace.folder()));

        QCoro::waitFor(
            store.connect(QStringLiteral("acme"), QStringLiteral("lea@acme.fr"), QStringLiteral("jeton")));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY(!store.isDemo());
        QCOMPARE(harness.localImageFolders.last(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(DemoSessionTest)
#include "tst_demosession.moc"
