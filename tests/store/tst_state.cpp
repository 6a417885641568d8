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

using Keys = std::optional<QString>;

} // namespace

class StateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionTargets_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<Keys>("focused");
        QTest::addColumn<Keys>("inspected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("checked issues win over the focus") << QStringList{"WEB-9", "MOB-2"} << Keys("API-1")
                                                           << Keys("API-2") << QStringList{"MOB-2", "WEB-9"};
        QTest::newRow("the focused issue")
            << QStringList() << Keys("API-1") << Keys("API-2") << QStringList{"API-1"};
        QTest::newRow("the inspected issue when nothing is focused")
            << QStringList() << Keys() << Keys("API-2") << QStringList{"API-2"};
        QTest::newRow("nothing") << QStringList() << Keys() << Keys() << QStringList();
    }
    void actionTargets()
    {
        QFETCH(QStringList, checked);
        QFETCH(Keys, focused);
        QFETCH(Keys, inspected);
        QFETCH(QStringList, expected);
        StoreHarness harness;
        const auto store = harness.makeStore();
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
        QCOMPARE(spy.count(), 3);
    }

    void showInspector_data()
    {
        QTest::addColumn<Keys>("focused");
        QTest::addColumn<Keys>("inspected");
        QTest::addColumn<bool>("show");
        QTest::addColumn<Keys>("expected");
        QTest::newRow("opening inspects the focused issue")
            << Keys("WEB-1") << Keys() << true << Keys("WEB-1");
        QTest::newRow("opening with no focused issue stays closed") << Keys() << Keys() << true << Keys();
        QTest::newRow("opening keeps the inspected issue")
            << Keys("WEB-1") << Keys("WEB-2") << true << Keys("WEB-2");
        QTest::newRow("closing clears it") << Keys("WEB-1") << Keys("WEB-2") << false << Keys();
    }
    void showInspector()
    {
        QFETCH(Keys, focused);
        QFETCH(Keys, inspected);
        QFETCH(bool, show);
        QFETCH(Keys, expected);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setFocusedKey(focused);
        store->setInspectorKey(inspected);
        store->setShowInspector(show);
        QCOMPARE(store->inspectorKey(), expected);
        QCOMPARE(store->showInspector(), expected.has_value());
    }

    void newIssue_data()
    {
        QTest::addColumn<AppStore::Phase>("phase");
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<Keys>("asked");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<Keys>("proposed");
        QTest::newRow("signed out does nothing")
            << AppStore::Phase::signedOut << IssueScope::project("WEB", ProjectView::all) << Keys("WEB")
            << false << Keys();
        QTest::newRow("launching does nothing")
            << AppStore::Phase::launching << IssueScope::myIssues() << Keys() << false << Keys();
        QTest::newRow("sprint view proposes its project")
            << AppStore::Phase::ready << IssueScope::project("WEB", ProjectView::active) << Keys() << true
            << Keys("WEB");
        QTest::newRow("my issues propose none")
            << AppStore::Phase::ready << IssueScope::myIssues() << Keys() << true << Keys();
        QTest::newRow("the asked project wins")
            << AppStore::Phase::ready << IssueScope::project("WEB", ProjectView::backlog) << Keys("MOB")
            << true << Keys("MOB");
    }
    void newIssue()
    {
        QFETCH(AppStore::Phase, phase);
        QFETCH(IssueScope, scope);
        QFETCH(Keys, asked);
        QFETCH(bool, creating);
        QFETCH(Keys, proposed);
        StoreHarness harness;
        SessionStore store(harness.environment());
        store.setPhase(phase);
        store.setScope(scope);
        store.newIssue(asked);
        QCOMPARE(store.isCreating(), creating);
        QCOMPARE(store.createProjectKey(), proposed);
    }
};

QTEST_GUILESS_MAIN(StateTest)
#include "tst_state.moc"
