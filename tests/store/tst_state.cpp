/*
 * Table-driven Qt tests for the state AppStore derives from its inputs: which issues an action
 * applies to, whether the inspector is open, and what the create sheet starts with. A slot ending
 * in _data fills a table, then Qt Test runs the slot of the same name once per row, and QFETCH
 * reads that row's columns by name. Each run builds its own harness and store, sets the inputs and
 * compares the result, so no row depends on an earlier one.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A store whose session phase the test sets, as the session operations would.
class SessionStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::setPhase;
};

using Key = std::optional<QString>;

// Builds minimal issues whose id and key are the same string. The project key is the part before
// the first hyphen, so "API-1" gives "API".
QList<Issue> issuesOf(const QStringList &keys)
{
    QList<Issue> issues;
    for (const QString &key : keys) {
        Issue issue;
        issue.id = key;
        issue.key = key;
        issue.summary = QStringLiteral("Ticket ") + key;
        issue.projectKey = key.section(u'-', 0, 0);
        issues.append(issue);
    }
    return issues;
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a new test must be declared in that
// section to run.
class StateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionTargets_data()
    {
        // Row values are streamed in the order the columns are added, and each QFETCH must name
        // the column's exact type.
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<Key>("focused");
        QTest::addColumn<Key>("inspected");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"API-1", "API-2"};
        // Neither checked issue is listed, yet both are expected. The result comes in key order,
        // MOB-2 before WEB-9, although the row checks them the other way round.
        QTest::newRow("checked issues win over the focus")
            << QStringList{"WEB-9", "MOB-2"} << Key("API-1") << Key("API-2") << both
            << QStringList{"MOB-2", "WEB-9"};
        QTest::newRow("the focused issue")
            << QStringList() << Key("API-1") << Key("API-2") << both << QStringList{"API-1"};
        QTest::newRow("the inspected issue when nothing is focused")
            << QStringList() << Key() << Key("API-2") << both << QStringList{"API-2"};
        // A focused issue the list does not draw names nothing on screen.
        QTest::newRow("the inspected issue when the focused one is not drawn")
            << QStringList() << Key("API-1") << Key("API-2") << QStringList{"API-2"} << QStringList{"API-2"};
        QTest::newRow("nothing when the focused issue is not drawn")
            << QStringList() << Key("API-1") << Key() << QStringList{"API-2"} << QStringList();
        // With an empty list the focus alone would yield nothing; API-1 comes back through the
        // inspector, which needs no drawn row.
        QTest::newRow("the focused issue not drawn but in the inspector")
            << QStringList() << Key("API-1") << Key("API-1") << QStringList() << QStringList{"API-1"};
        QTest::newRow("nothing") << QStringList() << Key() << Key() << both << QStringList();
    }
    void actionTargets()
    {
        QFETCH(QStringList, checked);
        QFETCH(Key, focused);
        QFETCH(Key, inspected);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, expected);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setIssues(issuesOf(listed));
        store->setChecked(std::set<QString>(checked.begin(), checked.end()));
        store->setFocusedKey(focused);
        store->setInspectorKey(inspected);
        QCOMPARE(store->actionTargets(), expected);
    }

    void actionTargetsNotifyWithTheirInputs()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QSignalSpy spy(store.get(), &AppStore::actionTargetsChanged);
        store->setFocusedKey(QString("WEB-1"));
        store->setChecked({"WEB-2"});
        store->setInspectorKey(QString("WEB-3"));
        store->setInspectorKey(QString("WEB-3"));
        // Three real changes give one signal each and the repeated WEB-3 gives none, so 1 + 1 + 1
        // + 0 = 3.
        QCOMPARE(spy.count(), 3);
    }

    void showInspector_data()
    {
        QTest::addColumn<Key>("focused");
        QTest::addColumn<Key>("inspected");
        QTest::addColumn<bool>("show");
        QTest::addColumn<Key>("expected");
        QTest::newRow("opening inspects the focused issue") << Key("WEB-1") << Key() << true << Key("WEB-1");
        QTest::newRow("opening with no focused issue stays closed") << Key() << Key() << true << Key();
        QTest::newRow("opening keeps the inspected issue")
            << Key("WEB-1") << Key("WEB-2") << true << Key("WEB-2");
        // Closing must not fall back to the focused WEB-1.
        QTest::newRow("closing clears it") << Key("WEB-1") << Key("WEB-2") << false << Key();
    }
    void showInspector()
    {
        QFETCH(Key, focused);
        QFETCH(Key, inspected);
        QFETCH(bool, show);
        QFETCH(Key, expected);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setFocusedKey(focused);
        store->setInspectorKey(inspected);
        store->setShowInspector(show);
        QCOMPARE(store->inspectorKey(), expected);
        // The inspector counts as open exactly when it has a key, so asking to show it with
        // nothing focused must still read as closed.
        QCOMPARE(store->showInspector(), expected.has_value());
    }

    void newIssue_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<Key>("asked");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<Key>("proposed");
        // OLD is the value set before the call; finding it afterwards shows that a refused request
        // leaves the proposal untouched, even when a project was asked for.
        QTest::newRow("signed out does nothing")
            << AppStore::Phase::signedOut << IssueScope::project("WEB", ProjectView::all) << Key("WEB")
            << false << Key("OLD");
        QTest::newRow("launching does nothing")
            << AppStore::Phase::launching << IssueScope::myIssues() << Key() << false << Key("OLD");
        QTest::newRow("sprint view proposes its project")
            << AppStore::Phase::ready << IssueScope::project("WEB", ProjectView::active) << Key() << true
            << Key("WEB");
        // An empty key is expected here, so OLD has to be cleared and not merely left unreplaced.
        QTest::newRow("my issues propose none")
            << AppStore::Phase::ready << IssueScope::myIssues() << Key() << true << Key();
        QTest::newRow("the asked project wins")
            << AppStore::Phase::ready << IssueScope::project("WEB", ProjectView::backlog) << Key("MOB")
            << true << Key("MOB");
    }
    void newIssue()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(IssueScope, scope);
        QFETCH(Key, asked);
        QFETCH(bool, creating);
        QFETCH(Key, proposed);
        StoreHarness harness;
        // Constructed directly because the test needs the setPhase that SessionStore exposes. The
        // harness is declared first, so it outlives the store using its environment.
        SessionStore store(harness.environment());
        store.setPhase(phase);
        store.setScope(scope);
        // What an earlier opening of the sheet proposed must not linger.
        store.setCreateProjectKey(QString("OLD"));
        store.newIssue(asked);
        QCOMPARE(store.isCreating(), creating);
        QCOMPARE(store.createProjectKey(), proposed);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(StateTest)
#include "tst_state.moc"
