/*
 * Checks the lists an AppStore derives from its fields: visible issues, groups, board columns,
 * keyboard order, and the statuses and labels on offer. Most tests take a store from makeStore,
 * which holds four issues in manual order, change it through setters and compare the resulting
 * keys or ids. A table of changes also counts how often each list's signal fires, so a list
 * recomputed to the same value has to stay silent. The harness is declared before the store in
 * each test, so the store is destroyed first.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// A store whose signed-in user the test sets, as the session operations would.
class SessionStore : public AppStore
{
public:
    using AppStore::AppStore;
    using AppStore::boardOrder;
    using AppStore::listOrder;
    using AppStore::setMe;
    using AppStore::statusRank;
};

using StoreChange = std::function<void(SessionStore &)>;

// One fixed instant for all issues, so that two calls of loaded() build identical lists. The row
// "same loaded issues" needs that to expect no signal.
const QDateTime origin(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// The id comes from the name, so statuses of the same name are the same status: "To Do" always
// gives "id:To Do".
IssueStatus status(const QString &name, const QString &category)
{
    return IssueStatus(u"id:"_qs + name, name, category);
}

// Sets no assignee, type or priority. Tests below rely on that when they expect no assignees or
// types on offer and a single priority group.
Issue issue(const QString &key, const IssueStatus &status, const QStringList &labels = {})
{
    Issue made;
    made.id = u"id-"_qs + key;
    made.key = key;
    // The part before the first dash: "K-10" gives "K", the project key under which the tests
    // cache a workflow.
    made.projectKey = key.section(u'-', 0, 0);
    made.summary = u"Ticket "_qs + key;
    made.status = status;
    made.labels = labels;
    made.created = origin;
    made.updated = origin;
    return made;
}

// To do, in progress and done issues in the manual order K-1 … K-4.
QList<Issue> loaded()
{
    // K-1 alone carries a label, so filtering by "api" isolates it and dropping it changes the
    // labels on offer.
    return {issue(u"K-1"_qs, status(u"To Do"_qs, u"new"_qs), {u"api"_qs}),
            issue(u"K-2"_qs, status(u"In Progress"_qs, u"indeterminate"_qs)),
            issue(u"K-3"_qs, status(u"To Do"_qs, u"new"_qs)),
            issue(u"K-4"_qs, status(u"Done"_qs, u"done"_qs))};
}

// The ordering and the issues are set here, before a test attaches its spies, so the signals of
// this setup are not counted.
std::unique_ptr<SessionStore> makeStore(StoreHarness &harness)
{
    auto store = std::make_unique<SessionStore>(harness.environment());
    store->setOrdering(Ordering::manual);
    store->setIssues(loaded());
    return store;
}

} // namespace

class ListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and fixes the default locale, so results do not depend on the
    // language of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void lists_deriveFromTheStoreFields()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        QCOMPARE(store->visibleIssues().keys(), (QStringList{u"K-1"_qs, u"K-2"_qs, u"K-3"_qs, u"K-4"_qs}));
        QCOMPARE(store->groups().size(), 3);
        // K-1 and K-3 share a status, hence three groups for four issues. The list starts with
        // work in progress although K-1 comes first by hand, whereas the board starts with the to
        // do column.
        QCOMPARE(store->groups()[0].id, u"s:inprogress"_qs);
        QCOMPARE(store->boardColumns().size(), 3);
        QCOMPARE(store->boardColumns()[0].id, u"s:todo"_qs);

        store->setShowCompleted(false);
        // The fourth member of the filters holds the labels.
        store->setFilters(IssueFilters{{}, {}, {}, {u"api"_qs}, {}});
        QCOMPARE(store->visibleIssues().keys(), QStringList{u"K-1"_qs});
        store->setFilters(IssueFilters());
        // Lower case on purpose: the text has to match "K-3" whatever its case.
        store->setFilterText(u"k-3"_qs);
        QCOMPARE(store->visibleIssues().keys(), QStringList{u"K-3"_qs});
        store->setFilterText(QString());
        store->setOrdering(Ordering::key);
        // Key order compares the numbers. Compared as plain text, "K-10" would come before "K-9"
        // because "1" sorts before "9".
        store->setIssues({issue(u"K-10"_qs, status(u"To Do"_qs, u"new"_qs)),
                          issue(u"K-9"_qs, status(u"To Do"_qs, u"new"_qs))});
        QCOMPARE(store->visibleIssues().keys(), (QStringList{u"K-9"_qs, u"K-10"_qs}));
    }

    void lists_readPreferencesAtStart()
    {
        StoreHarness harness;
        // The preferences have to be written before the store is built, since no setter is called
        // afterwards to bring them in.
        harness.defaults().setString(u"grouping"_qs, u"priority"_qs);
        harness.defaults().setString(u"ordering"_qs, u"key"_qs);
        harness.defaults().setBoolean(u"showCompleted"_qs, false);
        harness.defaults().setString(u"layout"_qs, u"board"_qs);
        SessionStore store(harness.environment());
        store.setIssues({issue(u"K-2"_qs, status(u"To Do"_qs, u"new"_qs)),
                         issue(u"K-1"_qs, status(u"Done"_qs, u"done"_qs)),
                         issue(u"K-3"_qs, status(u"In Progress"_qs, u"indeterminate"_qs))});
        // K-1 is done, so the stored showCompleted = false hides it.
        QCOMPARE(store.visibleIssues().keys(), (QStringList{u"K-2"_qs, u"K-3"_qs}));
        QCOMPARE(store.groups().size(), 1);
        // No issue has a priority, so both visible ones land in the one group "p:4".
        QCOMPARE(store.groups()[0].id, u"p:4"_qs);
        QCOMPARE(store.flatVisibleKeys(), (QStringList{u"K-2"_qs, u"K-3"_qs}));
    }

    void flatVisibleKeys_followTheLayoutAndCollapsedGroups_data()
    {
        QTest::addColumn<LayoutMode>("layout");
        QTest::addColumn<QSet<QString>>("collapsed");
        QTest::addColumn<QStringList>("keys");
        // Follows the groups, not the manual order: in progress (K-2), to do (K-1, K-3), then done
        // (K-4).
        QTest::newRow("list") << LayoutMode::list << QSet<QString>()
                              << QStringList{u"K-2"_qs, u"K-1"_qs, u"K-3"_qs, u"K-4"_qs};
        QTest::newRow("list with a collapsed group")
            << LayoutMode::list << QSet<QString>{u"s:todo"_qs} << QStringList{u"K-2"_qs, u"K-4"_qs};
        // Follows the columns: to do (K-1, K-3), in progress (K-2), then done (K-4).
        QTest::newRow("board") << LayoutMode::board << QSet<QString>()
                               << QStringList{u"K-1"_qs, u"K-3"_qs, u"K-2"_qs, u"K-4"_qs};
        QTest::newRow("board ignores collapsed groups")
            << LayoutMode::board << QSet<QString>{u"s:todo"_qs}
            << QStringList{u"K-1"_qs, u"K-3"_qs, u"K-2"_qs, u"K-4"_qs};
    }
    void flatVisibleKeys_followTheLayoutAndCollapsedGroups()
    {
        QFETCH(LayoutMode, layout);
        QFETCH(QSet<QString>, collapsed);
        QFETCH(QStringList, keys);
        StoreHarness harness;
        const auto store = makeStore(harness);
        store->setLayout(layout);
        store->setCollapsedGroups(collapsed);
        QCOMPARE(store->flatVisibleKeys(), keys);
    }

    void signals_notifyOnlyTheListsThatChanged_data()
    {
        QTest::addColumn<StoreChange>("change");
        // Visible issues, groups, board columns, keyboard order, labels.
        QTest::addColumn<QList<int>>("counts");
        // Leaves K-1 alone, which changes four lists. The labels stay silent because they come
        // from the loaded issues, not from the visible ones.
        QTest::newRow("keystroke hiding issues")
            << StoreChange([](SessionStore &s) { s.setFilterText(u"k-1"_qs); }) << QList<int>{1, 1, 1, 1, 0};
        // "tick" occurs in every summary ("Ticket K-1" and so on), so the text changes but no list
        // does.
        QTest::newRow("keystroke keeping every issue")
            << StoreChange([](SessionStore &s) { s.setFilterText(u"tick"_qs); }) << QList<int>{0, 0, 0, 0, 0};
        // The counts are totals for both calls: the second text selects the same issues and adds
        // nothing.
        QTest::newRow("trailing space") << StoreChange([](SessionStore &s) {
            s.setFilterText(u"k-1"_qs);
            s.setFilterText(u"k-1 "_qs);
        }) << QList<int>{1, 1, 1, 1, 0};
        QTest::newRow("grouping in the list")
            << StoreChange([](SessionStore &s) { s.setGrouping(Grouping::none); })
            << QList<int>{0, 1, 0, 1, 0};
        // The one change of keyboard order comes from the switch to the board, as in the row
        // "layout". Grouping then changes the groups alone, since the board does not walk through
        // them.
        QTest::newRow("grouping on the board") << StoreChange([](SessionStore &s) {
            s.setLayout(LayoutMode::board);
            s.setGrouping(Grouping::none);
        }) << QList<int>{0, 1, 0, 1, 0};
        QTest::newRow("layout") << StoreChange([](SessionStore &s) { s.setLayout(LayoutMode::board); })
                                << QList<int>{0, 0, 0, 1, 0};
        QTest::newRow("same layout") << StoreChange([](SessionStore &s) { s.setLayout(LayoutMode::list); })
                                     << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("collapsed group")
            << StoreChange([](SessionStore &s) { s.setCollapsedGroups({u"s:todo"_qs}); })
            << QList<int>{0, 0, 0, 1, 0};
        // Here too the single count belongs to the layout switch; collapsing a group on the board
        // adds none.
        QTest::newRow("collapsed group on the board") << StoreChange([](SessionStore &s) {
            s.setLayout(LayoutMode::board);
            s.setCollapsedGroups({u"s:todo"_qs});
        }) << QList<int>{0, 0, 0, 1, 0};
        // X-1 is not in the loaded list, yet the label of an issue known through its details joins
        // those on offer.
        QTest::newRow("label of a detailed issue") << StoreChange([](SessionStore &s) {
            s.setDetails({{u"X-1"_qs, issue(u"X-1"_qs, status(u"To Do"_qs, u"new"_qs), {u"new"_qs})}});
        }) << QList<int>{0, 0, 0, 0, 1};
        QTest::newRow("project scope with a cached workflow") << StoreChange([](SessionStore &s) {
            s.setProjectStatuses({{u"K"_qs, {status(u"Backlog"_qs, u"new"_qs)}}});
            s.setScope(IssueScope::project(u"K"_qs, ProjectView::all));
        }) << QList<int>{0, 1, 2, 1, 0};
        // Totals for both setters. Learning who is signed in rearranges groups by assignee, and
        // with them the keyboard order, but hides no issue.
        QTest::newRow("signed-in user while grouped by assignee") << StoreChange([](SessionStore &s) {
            s.setGrouping(Grouping::assignee);
            s.setMe(JiraUser{u"u-1"_qs, u"Ada"_qs, std::nullopt, std::nullopt});
        }) << QList<int>{0, 2, 0, 2, 0};
        // Dropping K-1 also removes the last "api" label, so all five lists change.
        QTest::newRow("loaded issues") << StoreChange([](SessionStore &s) { s.setIssues(loaded().mid(1)); })
                                       << QList<int>{1, 1, 1, 1, 1};
        QTest::newRow("same loaded issues")
            << StoreChange([](SessionStore &s) { s.setIssues(loaded()); }) << QList<int>{0, 0, 0, 0, 0};
    }
    void signals_notifyOnlyTheListsThatChanged()
    {
        QFETCH(StoreChange, change);
        QFETCH(QList<int>, counts);
        StoreHarness harness;
        const auto store = makeStore(harness);
        // Drawn once, as the screen does: a list nobody has read yet is reported as changed.
        store->visibleIssues();
        QSignalSpy visible(store.get(), &AppStore::visibleIssuesChanged);
        QSignalSpy groups(store.get(), &AppStore::groupsChanged);
        QSignalSpy columns(store.get(), &AppStore::boardColumnsChanged);
        QSignalSpy keys(store.get(), &AppStore::flatVisibleKeysChanged);
        QSignalSpy labels(store.get(), &AppStore::availableLabelsChanged);
        // The spies are attached by now, so what they count comes from this change alone.
        change(*store);
        QCOMPARE((QList<int>{int(visible.count()), int(groups.count()), int(columns.count()),
                             int(keys.count()), int(labels.count())}),
                 counts);
    }

    void signals_listenersReadTheNewLists()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        QStringList seenThroughInput;
        QStringList seenThroughList;
        // Both listeners run inside setFilterText. Whichever signal goes out first, a listener
        // that reads another list must already get its new value, not the one from before the
        // keystroke.
        QObject::connect(store.get(), &AppStore::filterTextChanged, store.get(),
                         [&] { seenThroughInput = store->visibleIssues().keys(); });
        QObject::connect(store.get(), &AppStore::visibleIssuesChanged, store.get(),
                         [&] { seenThroughList = store->flatVisibleKeys(); });
        store->setFilterText(u"K-4"_qs);
        QCOMPARE(seenThroughInput, QStringList{u"K-4"_qs});
        QCOMPARE(seenThroughList, QStringList{u"K-4"_qs});
    }

    void options_followTheLoadedIssuesNotTheFilters()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        // Hides the done issue and, with the text below, everything but K-1. The options must
        // still offer all three statuses.
        store->setShowCompleted(false);
        store->setFilterText(u"K-1"_qs);
        QCOMPARE(store->availableStatuses().size(), 3);
        QCOMPARE(store->availableStatuses().last().groupKey(), u"done"_qs);
        QCOMPARE(store->availableLabels(), QStringList{u"api"_qs});
        // Labels of the user's own open issues are offered too. "Mobile" comes after "api",
        // although a sort by character code would put the capital first.
        store->setMyOpenIssues({issue(u"M-1"_qs, status(u"To Do"_qs, u"new"_qs), {u"Mobile"_qs})});
        QCOMPARE(store->availableLabels(), (QStringList{u"api"_qs, u"Mobile"_qs}));
        QVERIFY(store->availableAssignees().isEmpty());
        QVERIFY(store->availableTypes().isEmpty());
    }

    void statusOrders_shareTheCachedWorkflows()
    {
        StoreHarness harness;
        const auto store = makeStore(harness);
        const IssueStatus ready = status(u"Prêt"_qs, u"new"_qs);
        const IssueStatus analysis = status(u"Analyse"_qs, u"new"_qs);
        // 999 is the rank of a status that no cached workflow contains.
        QCOMPARE(store->statusRank(ready), 999);
        // Both are unranked and share a category, so the name decides: "Analyse" before "Prêt".
        QVERIFY(store->boardOrder(analysis, ready));
        store->setProjectStatuses({{u"K"_qs, {ready, analysis}}});
        // The rank is the position in the workflow, counted from 0: ready has 0 and analysis 1.
        // This now overrides the names and reverses the order above, on the board and in the list.
        QCOMPARE(store->statusRank(analysis), 1);
        QVERIFY(store->boardOrder(ready, analysis));
        QVERIFY(store->listOrder(ready, analysis));
    }
};

QTEST_GUILESS_MAIN(ListsTest)
#include "tst_lists.moc"
