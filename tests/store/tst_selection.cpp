/*
 * Drives AppStore through focus steps, clicks, check and group toggles, context menus and peeking,
 * then reads back the focused key, the checked set and the inspected key. Where a slot has a twin
 * ending in _data, the twin fills a table and Qt Test runs the slot once per row, so a column name
 * must match in both. A test starts from its own harness and store, puts the three selection
 * values in place, makes the call and compares. Signal spies cover what the values alone can't
 * show: how often a change is announced.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Key = std::optional<QString>;

// The id equals the key and the project is fixed to WEB, so a test can name an issue by its key
// alone.
Issue issueOf(const QString &key, const QString &summary)
{
    Issue issue;
    issue.id = key;
    issue.key = key;
    issue.summary = summary;
    issue.projectKey = QStringLiteral("WEB");
    return issue;
}

// A store showing WEB-1 … WEB-5 in that order, as one list group.
std::unique_ptr<AppStore> storeOnFiveIssues(StoreHarness &harness)
{
    auto store = harness.makeStore();
    // No grouping and manual ordering keep the sequence passed to setIssues. The steps and Shift
    // ranges below count on that sequence, so another ordering here would change their expected
    // keys.
    store->setGrouping(Grouping::none);
    store->setOrdering(Ordering::manual);
    store->setIssues({issueOf("WEB-1", "Connexion"), issueOf("WEB-2", "Tableau de bord"),
                      issueOf("WEB-3", "Export"), issueOf("WEB-4", "Notifications"),
                      issueOf("WEB-5", "Paiement")});
    return store;
}

// Checks are compared as sets: a row may list its keys in whatever order reads best, and a key
// listed twice counts once.
std::set<QString> keySet(const QStringList &keys)
{
    return std::set<QString>(keys.cbegin(), keys.cend());
}

} // namespace

class SelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A step of 1 moves down and -1 moves up. An empty Key stands for no focus, and WEB-9 for a
    // focus that is not among the five issues.
    void moveFocusStepsThroughTheIssuesOnScreenWithoutWrapping_data()
    {
        QTest::addColumn<Key>("focused");
        QTest::addColumn<bool>("inspectorOpen");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<QStringList>("checkedBefore");
        QTest::addColumn<Key>("expectedFocus");
        QTest::addColumn<QStringList>("expectedChecked");

        // Without a starting position the step enters from the end it would come from: 1 gives
        // WEB-1, -1 gives WEB-5.
        QTest::newRow("down with no focus takes the first")
            << Key() << false << 1 << false << QStringList() << Key("WEB-1") << QStringList();
        QTest::newRow("up with no focus takes the last")
            << Key() << false << -1 << false << QStringList() << Key("WEB-5") << QStringList();
        QTest::newRow("down from the middle")
            << Key("WEB-2") << false << 1 << false << QStringList() << Key("WEB-3") << QStringList();
        QTest::newRow("up from the middle")
            << Key("WEB-2") << false << -1 << false << QStringList() << Key("WEB-1") << QStringList();
        // The list does not wrap: 1 from WEB-5 gives WEB-5, not WEB-1.
        QTest::newRow("down on the last stays")
            << Key("WEB-5") << false << 1 << false << QStringList() << Key("WEB-5") << QStringList();
        QTest::newRow("up on the first stays")
            << Key("WEB-1") << false << -1 << false << QStringList() << Key("WEB-1") << QStringList();
        // WEB-9 has no position in the list, so the step behaves as if nothing were focused.
        QTest::newRow("down from an issue no longer shown takes the first")
            << Key("WEB-9") << false << 1 << false << QStringList() << Key("WEB-1") << QStringList();
        QTest::newRow("up from an issue no longer shown takes the last")
            << Key("WEB-9") << false << -1 << false << QStringList() << Key("WEB-5") << QStringList();
        QTest::newRow("extending from nowhere checks only the new issue")
            << Key() << false << 1 << true << QStringList() << Key("WEB-1") << QStringList{"WEB-1"};
        // From WEB-3 a step of -1 lands on WEB-2. Both join the WEB-5 that was checked before,
        // which makes three keys.
        QTest::newRow("extending checks the old and the new issue, keeping earlier checks")
            << Key("WEB-3") << false << -1 << true << QStringList{"WEB-5"} << Key("WEB-2")
            << QStringList{"WEB-2", "WEB-3", "WEB-5"};
        // The focus before and after the step is WEB-5, so the two additions collapse into a
        // single check.
        QTest::newRow("extending at the edge checks the one issue")
            << Key("WEB-5") << false << 1 << true << QStringList() << Key("WEB-5") << QStringList{"WEB-5"};
        // The old focus is checked by key, without being looked up in the list: WEB-9 is added
        // next to the new WEB-1.
        QTest::newRow("extending from an issue no longer shown still checks it")
            << Key("WEB-9") << false << 1 << true << QStringList() << Key("WEB-1")
            << QStringList{"WEB-1", "WEB-9"};
        // This is the one row that opens the inspector, and its expected key is that of the new
        // focus.
        QTest::newRow("an open inspector follows")
            << Key("WEB-2") << true << 1 << false << QStringList() << Key("WEB-3") << QStringList();
    }
    void moveFocusStepsThroughTheIssuesOnScreenWithoutWrapping()
    {
        QFETCH(Key, focused);
        QFETCH(bool, inspectorOpen);
        QFETCH(int, step);
        QFETCH(bool, extend);
        QFETCH(QStringList, checkedBefore);
        QFETCH(Key, expectedFocus);
        QFETCH(QStringList, expectedChecked);
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        // Focus and checks are set for every row, even to empty values, so that a row's starting
        // state is spelled out by its columns.
        store->setFocusedKey(focused);
        store->setChecked(keySet(checkedBefore));
        if (inspectorOpen)
            store->setInspectorKey(QString("WEB-4"));

        store->moveFocus(step, extend);

        QCOMPARE(store->focusedKey(), expectedFocus);
        QCOMPARE(store->checked(), keySet(expectedChecked));
        // The inspector follows the focus only if it was open. It starts on WEB-4, which is
        // neither the old nor the new focus of that row, so staying put would be noticed; a closed
        // one has to remain empty.
        QCOMPARE(store->inspectorKey(), inspectorOpen ? expectedFocus : Key());
    }

    // WEB-3 is the one summary containing "Export", so the filtered list has a single entry. The
    // first step enters it, and the second is already at the edge and stays, although WEB-4
    // follows in the unfiltered list.
    void moveFocusFollowsTheFilteredList()
    {
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        store->setFilterText("Export");
        store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), Key("WEB-3"));
        store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), Key("WEB-3"));
    }

    // The store gets no issues, so there is nowhere to step to. The focus on WEB-1 must survive.
    void moveFocusWithNothingOnScreenChangesNothing()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setFocusedKey(QString("WEB-1"));
        QSignalSpy checkedSpy(store.get(), &AppStore::checkedChanged);
        // Extending is requested on purpose: with issues on screen it would check the old focus
        // too, but here not even an unchanged set may be announced.
        store->moveFocus(1, true);
        QCOMPARE(store->focusedKey(), Key("WEB-1"));
        QCOMPARE(checkedSpy.count(), 0);
    }

    // Modifiers travel through the table as plain ints and are turned back into
    // Qt::KeyboardModifiers for the call.
    void clicksFollowTheModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Key>("focused");
        QTest::addColumn<QStringList>("checkedBefore");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("expectedChecked");
        QTest::addColumn<Key>("expectedInspector");
        // The inspector shows WEB-1 before every click.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("a plain click selects and inspects the issue alone")
            << none << Key("WEB-2") << QStringList{"WEB-3", "WEB-4"} << "WEB-5" << QStringList()
            << Key("WEB-5");
        // Alt is ignored, so the outcome is that of a plain click: WEB-3 loses its check and the
        // inspector moves to WEB-5.
        QTest::newRow("Alt does not count")
            << alt << Key("WEB-2") << QStringList{"WEB-3"} << "WEB-5" << QStringList() << Key("WEB-5");
        QTest::newRow("Ctrl checks without inspecting")
            << ctrl << Key("WEB-2") << QStringList{"WEB-3"} << "WEB-5" << QStringList{"WEB-3", "WEB-5"}
            << Key("WEB-1");
        QTest::newRow("Ctrl on a checked issue unchecks it")
            << ctrl << Key("WEB-2") << QStringList{"WEB-3", "WEB-5"} << "WEB-5" << QStringList{"WEB-3"}
            << Key("WEB-1");
        // A Shift range from WEB-2 to WEB-4 would check three issues. The single WEB-4 shows that
        // the Ctrl toggle was taken instead.
        QTest::newRow("Ctrl wins over Shift") << (ctrl | shift) << Key("WEB-2") << QStringList() << "WEB-4"
                                              << QStringList{"WEB-4"} << Key("WEB-1");
        // The range runs from the focused issue to the clicked one, both included, and is added to
        // earlier checks: WEB-2 to WEB-4, plus WEB-5.
        QTest::newRow("Shift checks the range down to the clicked issue")
            << shift << Key("WEB-2") << QStringList{"WEB-5"} << "WEB-4"
            << QStringList{"WEB-2", "WEB-3", "WEB-4", "WEB-5"} << Key("WEB-1");
        QTest::newRow("Shift checks the range up to the clicked issue")
            << shift << Key("WEB-4") << QStringList() << "WEB-1"
            << QStringList{"WEB-1", "WEB-2", "WEB-3", "WEB-4"} << Key("WEB-1");
        // With WEB-9 off the list there is no range to compute, so the earlier check is left as it
        // was. The focus still moves to WEB-2.
        QTest::newRow("Shift from an issue no longer shown checks nothing")
            << shift << Key("WEB-9") << QStringList{"WEB-5"} << "WEB-2" << QStringList{"WEB-5"}
            << Key("WEB-1");
        // No focus means no start for a range, so the click clears the checks and moves the
        // inspector to WEB-2.
        QTest::newRow("Shift without a focused issue is a plain click")
            << shift << Key() << QStringList{"WEB-5"} << "WEB-2" << QStringList() << Key("WEB-2");
    }
    void clicksFollowTheModifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(Key, focused);
        QFETCH(QStringList, checkedBefore);
        QFETCH(QString, clicked);
        QFETCH(QStringList, expectedChecked);
        QFETCH(Key, expectedInspector);
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        store->setFocusedKey(focused);
        store->setChecked(keySet(checkedBefore));
        store->setInspectorKey(QString("WEB-1"));

        store->handleClick(clicked, Qt::KeyboardModifiers(modifiers));

        // The clicked issue takes the focus whatever the modifier, which also makes it the start
        // of the next Shift range.
        QCOMPARE(store->focusedKey(), Key(clicked));
        QCOMPARE(store->checked(), keySet(expectedChecked));
        QCOMPARE(store->inspectorKey(), expectedInspector);
    }

    // The two signals follow different rules: checkedChanged comes with every click here,
    // focusedKeyChanged only when the key really differs.
    void everyChangeOfTheChecksNotifiesEvenWhenNothingDiffers()
    {
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        QSignalSpy checkedSpy(store.get(), &AppStore::checkedChanged);
        QSignalSpy focusSpy(store.get(), &AppStore::focusedKeyChanged);
        store->handleClick("WEB-2", Qt::NoModifier);
        store->handleClick("WEB-2", Qt::NoModifier);
        QCOMPARE(checkedSpy.count(), 2);
        // The second click on WEB-2 leaves the focus where it is, hence one focus signal against
        // two for the checks.
        QCOMPARE(focusSpy.count(), 1);
        // The first Shift click checks WEB-2 to WEB-4 and moves the focus to WEB-4. The second
        // range is then WEB-4 alone, already checked, so the set stays the same while the count
        // still rises to 4.
        store->handleClick("WEB-4", Qt::ShiftModifier);
        store->handleClick("WEB-4", Qt::ShiftModifier);
        QCOMPARE(checkedSpy.count(), 4);
        QCOMPARE(store->checked(), keySet({"WEB-2", "WEB-3", "WEB-4"}));
    }

    // Checks and collapsed groups are both toggled on and off again. Each of the two toggles must
    // be announced, which gives two signals per kind.
    void togglingTwiceRestoresAndNotifiesEachTime()
    {
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        QSignalSpy checkedSpy(store.get(), &AppStore::checkedChanged);
        QSignalSpy groupsSpy(store.get(), &AppStore::collapsedGroupsChanged);
        store->toggleCheck("WEB-3");
        QCOMPARE(store->checked(), keySet({"WEB-3"}));
        store->toggleCheck("WEB-3");
        QVERIFY(store->checked().empty());
        store->toggleGroup("s:todo");
        QCOMPARE(store->collapsedGroups(), QSet<QString>{"s:todo"});
        store->toggleGroup("s:todo");
        QVERIFY(store->collapsedGroups().isEmpty());
        QCOMPARE(checkedSpy.count(), 2);
        QCOMPARE(groupsSpy.count(), 2);
    }

    void aCollapsedGroupIsSkippedByTheFocus()
    {
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        // Ungrouped issues sit in one group whose key is "all". Collapsing it takes the five
        // issues off the screen, so the step finds nothing; opening it again lets the next step
        // enter at WEB-1.
        store->toggleGroup("all");
        store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), Key());
        store->toggleGroup("all");
        store->moveFocus(1, false);
        QCOMPARE(store->focusedKey(), Key("WEB-1"));
    }

    void contextMenusActOnTheSelectionOnlyFromACheckedRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a checked row") << "WEB-4" << QStringList{"WEB-2", "WEB-4"};
        QTest::newRow("an unchecked row") << "WEB-3" << QStringList{"WEB-3"};
    }
    void contextMenusActOnTheSelectionOnlyFromACheckedRow()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, expected);
        StoreHarness harness;
        const auto store = storeOnFiveIssues(harness);
        // WEB-4 comes before WEB-2 here, but the result is compared as a set, so the order
        // contextKeys returns is not pinned down.
        store->setChecked({"WEB-4", "WEB-2"});
        store->setFocusedKey(QString("WEB-1"));
        QCOMPARE(keySet(store->contextKeys(row)), keySet(expected));
        // Asking for the keys must not change anything: the checks and the focus are as they were,
        // even for the unchecked row WEB-3.
        QCOMPARE(store->checked(), keySet({"WEB-2", "WEB-4"}));
        QCOMPARE(store->focusedKey(), Key("WEB-1"));
    }

    // An empty key in the inspected column means the inspector is closed. Closing takes
    // precedence: in the first row WEB-2 is focused, yet nothing gets opened on it and the focus
    // stays.
    void peekOpensOnTheFocusOrTheFirstIssueAndCloses_data()
    {
        QTest::addColumn<bool>("issuesShown");
        QTest::addColumn<Key>("focused");
        QTest::addColumn<Key>("inspected");
        QTest::addColumn<Key>("expectedFocus");
        QTest::addColumn<Key>("expectedInspector");
        QTest::newRow("closes an open inspector")
            << true << Key("WEB-2") << Key("WEB-4") << Key("WEB-2") << Key();
        QTest::newRow("opens on the focused issue")
            << true << Key("WEB-3") << Key() << Key("WEB-3") << Key("WEB-3");
        QTest::newRow("focuses and opens the first issue")
            << true << Key() << Key() << Key("WEB-1") << Key("WEB-1");
        QTest::newRow("nothing on screen, nothing focused: nothing")
            << false << Key() << Key() << Key() << Key();
    }
    void peekOpensOnTheFocusOrTheFirstIssueAndCloses()
    {
        QFETCH(bool, issuesShown);
        QFETCH(Key, focused);
        QFETCH(Key, inspected);
        QFETCH(Key, expectedFocus);
        QFETCH(Key, expectedInspector);
        StoreHarness harness;
        // The plain store has no issues at all, which gives the row where there is neither a focus
        // nor a first issue to fall back on.
        const auto store = issuesShown ? storeOnFiveIssues(harness) : harness.makeStore();
        store->setFocusedKey(focused);
        store->setInspectorKey(inspected);
        store->togglePeek();
        QCOMPARE(store->focusedKey(), expectedFocus);
        QCOMPARE(store->inspectorKey(), expectedInspector);
    }
};

// A core application without a GUI is enough for these signals and slots. The class with Q_OBJECT
// is defined in a source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(SelectionTest)
#include "tst_selection.moc"
