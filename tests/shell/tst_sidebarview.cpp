/*
 * The tests run a real SidebarView over a store in session and use it with mouse clicks and keys.
 * A choice in the list must reach the store as one scope change and one load, while a scope set in
 * the store must only move the highlight. The Fixture ties the two together: it clicks rows found
 * by title and reads the highlighted titles back, and loads() lists what the fake backend was
 * asked for. The project menu is tested without a view, and the demo card through the same
 * Fixture.
 */
#include "store/AppStore.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "support/UpdaterFixture.h"
#include "views/shell/DemoBadge.h"
#include "views/shell/SidebarModel.h"
#include "views/shell/SidebarView.h"

#include <QListView>
#include <QMenu>
#include <QtTest>

namespace {

Project project(const QString &id, const QString &key, const QString &name)
{
    Project made;
    made.id = id;
    made.key = key;
    made.name = name;
    return made;
}

const QList<Project> siteProjects{project("10", "AL", "Alpha"), project("20", "BE", "Beta")};

// The offset counts weeks from the current one: 0 is this week and -1 the week before.
IssueScope week(int offset, bool teamWide)
{
    return IssueScope::activity({ActivityRange::week, offset, teamWide});
}

// The scopes the backend was asked to load, in order.
QList<IssueScope> loads(const FakeIssueService &backend)
{
    QList<IssueScope> scopes;
    // Calls to other operations are skipped, so a test can compare the whole list without caring
    // what else the store asked for. The scope is the first argument of an "issues" call.
    for (const FakeIssueService::Call &call : backend.calls()) {
        if (call.operation == QStringLiteral("issues"))
            scopes.append(call.arguments.first().value<IssueScope>());
    }
    return scopes;
}

// A sidebar over a ready session with two projects, Beta a favourite, shown tall enough for every row.
struct Fixture
{
    Fixture()
        : store(harness)
        , sidebar(store, opener, updater)
    {
        // The projects arrive after the sidebar is built, so every test also depends on the list
        // following the store. The rows end up as six fixed ones, "Favoris" at 6, Beta at 7,
        // "Projets" at 8 and Alpha at 9.
        store.setProjects(siteProjects);
        store.setFavoriteProjects({"BE"});
        sidebar.resize(240, 800);
        sidebar.show();
    }

    // Returns -1 when no row has the title, which tests use to show that a row is gone. Rows can
    // move after each scope change, so look the index up again instead of keeping it.
    int rowOf(const QString &title) const
    {
        for (int row = 0; row < sidebar.model().rowCount(); ++row) {
            if (sidebar.model().row(row).title == title)
                return row;
        }
        return -1;
    }
    // Reads the selection and not the current index, as the two can differ in a list view.
    QStringList highlighted() const
    {
        QStringList titles;
        for (const QModelIndex &index : sidebar.list()->selectionModel()->selectedIndexes())
            titles.append(sidebar.model().row(index.row()).title);
        return titles;
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the list. The row must exist, since an invalid index has an empty rectangle.
        const QRect rect = sidebar.list()->visualRect(sidebar.model().index(row));
        QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // The sidebar is declared last because it is built from the store, the opener and the updater,
    // and it is destroyed before them.
    StoreHarness harness;
    StoreInSession store;
    RecordingOpener opener;
    TestUpdater updater;
    SidebarView sidebar;
};

} // namespace

class SidebarViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStoresScopeIsHighlighted_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QStringList>("highlighted");
        QTest::newRow("my issues") << IssueScope::myIssues() << QStringList{"Mes tickets"};
        QTest::newRow("reported") << IssueScope::reported() << QStringList{"Créés par moi"};
        QTest::newRow("this week") << week(0, false) << QStringList{"Cette semaine"};
        // Team-wide or personal, the same week lights the same row: the comparison for the
        // highlight ignores that flag.
        QTest::newRow("this week, team-wide") << week(0, true) << QStringList{"Cette semaine"};
        QTest::newRow("last week, team-wide") << week(-1, true) << QStringList{"Semaine dernière"};
        // Only offsets 0 and -1 have a row, so an older week leaves nothing highlighted instead of
        // falling back to the nearest row.
        QTest::newRow("two weeks ago") << week(-2, false) << QStringList{};
        QTest::newRow("this month") << IssueScope::activity({ActivityRange::month, 0, false})
                                    << QStringList{};
        QTest::newRow("a project") << IssueScope::project("AL", ProjectView::all) << QStringList{"Alpha"};
        // Beta's sub-rows exist only because this scope puts it on screen, so the rows must be
        // rebuilt before the highlight can land on "Backlog".
        QTest::newRow("a favourite's backlog")
            << IssueScope::project("BE", ProjectView::backlog) << QStringList{"Backlog"};
        QTest::newRow("a project without a row")
            << IssueScope::project("ZZ", ProjectView::all) << QStringList{};
    }
    void theStoresScopeIsHighlighted()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QStringList, highlighted);
        Fixture fixture;
        // Another row is highlighted first: the new scope must also clear it.
        fixture.store.setScope(IssueScope::recent());
        QCOMPARE(fixture.highlighted(), QStringList{"Récemment consultés"});

        fixture.store.setScope(scope);

        QCOMPARE(fixture.highlighted(), highlighted);
        // The current index has to move along with the selection, because the arrow keys start
        // from it.
        if (!highlighted.isEmpty())
            QCOMPARE(fixture.sidebar.model().row(fixture.sidebar.list()->currentIndex().row()).title,
                     highlighted.first());
    }

    // The sidebar selects a row in answer to the store's change. If that selection were treated as
    // a user's choice, the row's own scope would replace the one just set.
    void aScopeChosenElsewhereIsNeverWrittenBack()
    {
        Fixture fixture;
        fixture.store.setActivityTeamWide(false);
        QSignalSpy scopes(&fixture.store, &AppStore::scopeChanged);

        // The palette or the activity header chose the team's week while the preference says personal: the
        // highlight moves, and the scope stays the team's.
        fixture.store.select(week(0, true));
        // This second choice also adds sub-rows under Alpha, so it covers a highlight that moves
        // while the list itself is changing.
        fixture.store.select(IssueScope::project("AL", ProjectView::backlog));

        QCOMPARE(fixture.highlighted(), QStringList{"Backlog"});
        // Two choices give exactly two changes and two loads; a scope written back by the sidebar
        // would add to either count.
        QCOMPARE(scopes.size(), 2);
        QCOMPARE(loads(*fixture.harness.backend),
                 (QList<IssueScope>{week(0, true), IssueScope::project("AL", ProjectView::backlog)}));
    }

    void choosingARowSelectsItsScopeOnce_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("teamWide");
        QTest::addColumn<IssueScope>("selected");
        QTest::newRow("my issues") << "Mes tickets" << false << IssueScope::myIssues();
        QTest::newRow("recent") << "Récemment consultés" << false << IssueScope::recent();
        QTest::newRow("this week, personal") << "Cette semaine" << false << week(0, false);
        QTest::newRow("this week, team-wide") << "Cette semaine" << true << week(0, true);
        QTest::newRow("last week, team-wide") << "Semaine dernière" << true << week(-1, true);
        QTest::newRow("a favourite") << "Beta" << false << IssueScope::project("BE", ProjectView::all);
        // The team-wide preference is on here to show that it changes activity scopes only, not a
        // project's.
        QTest::newRow("a project") << "Alpha" << true << IssueScope::project("AL", ProjectView::all);
    }
    void choosingARowSelectsItsScopeOnce()
    {
        QFETCH(QString, row);
        QFETCH(bool, teamWide);
        QFETCH(IssueScope, selected);
        Fixture fixture;
        fixture.store.setActivityTeamWide(teamWide);
        // No case clicks "Créés par moi", so starting there guarantees that each click is a real
        // change of scope.
        fixture.store.setScope(IssueScope::reported());
        QSignalSpy scopes(&fixture.store, &AppStore::scopeChanged);

        fixture.click(fixture.rowOf(row));

        QCOMPARE(fixture.store.scope(), selected);
        // A click selects a row, which changes the store, which updates the highlight in turn; a
        // single signal shows that this circle stops after one pass.
        QCOMPARE(scopes.size(), 1);
        QCOMPARE(loads(*fixture.harness.backend), QList<IssueScope>{selected});
        QCOMPARE(fixture.highlighted(), QStringList{row});
    }

    void theArrowKeysPassOverSectionTitles()
    {
        Fixture fixture;
        fixture.click(fixture.rowOf("Créés par moi"));

        // "Créés par moi" is row 2 and the "Activité" title is row 3, so Down has to land on row
        // 4, "Cette semaine", and Up has to jump back over the title.
        QTest::keyClick(fixture.sidebar.list(), Qt::Key_Down);
        QCOMPARE(fixture.store.scope(), week(0, false));
        QTest::keyClick(fixture.sidebar.list(), Qt::Key_Up);
        QCOMPARE(fixture.store.scope(), IssueScope::reported());
        QCOMPARE(fixture.highlighted(), QStringList{"Créés par moi"});
    }

    void aProjectsSubRowsStayWhileItIsOnScreen()
    {
        Fixture fixture;
        fixture.click(fixture.rowOf("Alpha"));
        QVERIFY(fixture.rowOf("Backlog") > fixture.rowOf("Alpha"));

        // The clicked row exists only while Alpha is on screen. Going from the project to its
        // backlog must keep both sub-rows, though the scope is no longer the one Alpha's row
        // carries.
        fixture.click(fixture.rowOf("Backlog"));
        QCOMPARE(fixture.store.scope(), IssueScope::project("AL", ProjectView::backlog));
        QCOMPARE(fixture.highlighted(), QStringList{"Backlog"});
        // "Sprint actif" must come directly after its project, not merely somewhere below it.
        QCOMPARE(fixture.rowOf("Sprint actif"), fixture.rowOf("Alpha") + 1);

        fixture.click(fixture.rowOf("Mes tickets"));
        QCOMPARE(fixture.rowOf("Backlog"), -1);
        QCOMPARE(
            loads(*fixture.harness.backend),
            (QList<IssueScope>{IssueScope::project("AL", ProjectView::all),
                               IssueScope::project("AL", ProjectView::backlog), IssueScope::myIssues()}));
    }

    // The column holds either the word "empty", for a click below the last row, or the title of
    // the row to click with Ctrl held.
    void aClearedSelectionLeavesTheScope_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("empty space below the rows") << "empty";
        QTest::newRow("a section title") << "Activité";
        // In a list view, Ctrl and a click on a selected row would normally deselect it, which
        // would leave the scope without a highlight.
        QTest::newRow("the highlighted row with Ctrl") << "Récemment consultés";
    }
    void aClearedSelectionLeavesTheScope()
    {
        QFETCH(QString, where);
        Fixture fixture;
        fixture.store.setScope(IssueScope::recent());
        QSignalSpy scopes(&fixture.store, &AppStore::scopeChanged);

        // The fixture is taller than its rows, so a point 5 pixels above the viewport's lower edge
        // hits no item.
        if (where == "empty")
            QTest::mouseClick(fixture.sidebar.list()->viewport(), Qt::LeftButton, {},
                              QPoint(50, fixture.sidebar.list()->viewport()->height() - 5));
        else
            fixture.click(fixture.rowOf(where), Qt::ControlModifier);

        QCOMPARE(fixture.store.scope(), IssueScope::recent());
        QCOMPARE(scopes.size(), 0);
        // The highlight must still be there, or be put back, without the store noticing: no signal
        // is allowed on the way.
        QCOMPARE(fixture.highlighted(), QStringList{"Récemment consultés"});
    }

    void aBadgeChangeKeepsTheCurrentRow()
    {
        Fixture fixture;
        fixture.click(fixture.rowOf("Alpha"));
        // A persistent index follows its row through ordinary changes but becomes invalid when the
        // model resets, so it would reveal a reset that loses the current row.
        const QPersistentModelIndex current = fixture.sidebar.list()->currentIndex();
        QSignalSpy resets(&fixture.sidebar.model(), &QAbstractItemModel::modelReset);

        Issue issue;
        issue.key = "AL-1";
        // The badge on row 0 goes from none to 1 while the current row is Alpha, further down, so
        // the update touches a row other than the current one.
        fixture.store.setMyOpenIssues({issue});

        QCOMPARE(resets.size(), 0);
        QVERIFY(current.isValid());
        QCOMPARE(fixture.sidebar.list()->currentIndex(), QModelIndex(current));
        QCOMPARE(fixture.sidebar.model().row(0).badge, 1);
    }

    void theProjectMenuTogglesTheFavouriteAndStartsAnIssue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("favoritesAfter");
        QTest::newRow("a favourite") << "BE" << true
                                     << QStringList{"Retirer des favoris", "Nouveau ticket dans BE"}
                                     << QStringList{};
        QTest::newRow("another project")
            << "AL" << false << QStringList{"Ajouter aux favoris", "Nouveau ticket dans AL"}
            << QStringList{"BE", "AL"};
        // A single ampersand in an action's text marks a shortcut letter, so the key is doubled
        // for display. The store must still receive the plain "R&D", both as a favourite and for
        // the new issue.
        QTest::newRow("a key with an ampersand")
            << "R&D" << false << QStringList{"Ajouter aux favoris", "Nouveau ticket dans R&&D"}
            << QStringList{"BE", "R&D"};
    }
    void theProjectMenuTogglesTheFavouriteAndStartsAnIssue()
    {
        QFETCH(QString, key);
        QFETCH(bool, favorite);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, favoritesAfter);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setFavoriteProjects({"BE"});
        QMenu menu;

        // The menu is filled by a static function from a store and a project, so neither a view
        // nor a loaded project list is needed.
        SidebarView::fillProjectMenu(menu, store, project("1", key, "Projet"));

        QStringList shown;
        for (QAction *action : menu.actions())
            shown.append(action->text());
        QCOMPARE(shown, titles);
        // Confirms that the starting state matches the case, so that the toggle below goes in the
        // direction the title announces.
        QCOMPARE(store.favoriteProjects().contains(key), favorite);
        // Actions are picked by position: 0 toggles the favourite and 1 starts the issue. A
        // removal leaves the list empty, while an addition goes to the end, after "BE".
        menu.actions().at(0)->trigger();
        QCOMPARE(store.favoriteProjects(), favoritesAfter);
        menu.actions().at(1)->trigger();
        QVERIFY(store.isCreating());
        QCOMPARE(store.createProjectKey(), key);
    }

    void theDemoCardShowsOnlyInDemoMode()
    {
        Fixture fixture;
        QVERIFY(fixture.sidebar.demoBadge()->isHidden());
        fixture.store.setIsDemo(true);
        // isVisible() also requires the parents to be shown, which holds because the fixture has
        // shown the sidebar; the hidden checks look at the badge's own state alone.
        QVERIFY(fixture.sidebar.demoBadge()->isVisible());
        // At the foot of the sidebar.
        QCOMPARE(fixture.sidebar.demoBadge()->geometry().bottom(), fixture.sidebar.rect().bottom());

        QTest::mouseClick(fixture.sidebar.demoBadge(), Qt::LeftButton);
        // The opener only records the request, so the list shows that one click asked for the
        // settings exactly once.
        QCOMPARE(fixture.opener.settings, QStringList{QString()});

        fixture.store.setIsDemo(false);
        QVERIFY(fixture.sidebar.demoBadge()->isHidden());
    }
};

QTEST_MAIN(SidebarViewTest)
#include "tst_sidebarview.moc"
