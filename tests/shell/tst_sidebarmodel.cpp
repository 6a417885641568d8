/*
 * The tests check the flat list of rows that SidebarModel::rows() derives from a store, and what a
 * SidebarModel does when it is handed such a list. The model is built without a store, so it
 * changes only when setRows() is called with freshly derived rows. When the new list has the same
 * structure, the model reports the changed row; when the structure differs, it resets. Expected
 * lists are written as plain text through describe(), which makes a row's kind and badge visible
 * in a string.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"
#include "views/shell/SidebarModel.h"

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

// The order matters: projects that are not favourites are expected in this order, whatever the
// order of the favourites.
const QList<Project> siteProjects{project("10", "AL", "Alpha"), project("20", "BE", "Beta"),
                                  project("30", "GA", "Gamma")};

Issue openIssue(const QString &key)
{
    Issue made;
    made.id = key;
    made.key = key;
    made.summary = key;
    return made;
}

// A row as one line: "# Title" for a header, "~ Title" for the status text, an indent for the sprint and
// backlog rows, and "[n]" after a badge.
QStringList describe(const QList<SidebarRow> &rows)
{
    // A favourite and an ordinary project both come out as the bare title, so only the header
    // above tells them apart. For example, a backlog row gives "  Backlog", and the first row with
    // three open issues gives "Mes tickets [3]".
    QStringList lines;
    for (const SidebarRow &row : rows) {
        QString line = row.title;
        if (row.kind == SidebarRow::Kind::header)
            line.prepend("# ");
        else if (row.kind == SidebarRow::Kind::status)
            line.prepend("~ ");
        else if (row.kind == SidebarRow::Kind::projectView)
            line.prepend("  ");
        // A badge of zero adds nothing, so a row without open issues reads the same as a row that
        // has no badge at all.
        if (row.badge > 0)
            line += QStringLiteral(" [%1]").arg(row.badge);
        lines.append(line);
    }
    return lines;
}

// These six rows open every expected list, at indexes 0 to 5. The case with a badge replaces the
// first one and takes the rest with mid(1).
const QStringList fixedRows{"Mes tickets", "Récemment consultés", "Créés par moi",
                            "# Activité",  "Cette semaine",       "Semaine dernière"};

} // namespace

class SidebarModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case describes a whole store state and the complete list expected from it, so a row
    // that is missing, extra or out of place fails the comparison.
    void rowsFollowTheStore_data()
    {
        QTest::addColumn<QList<Project>>("projects");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<bool>("loadFailed");
        QTest::addColumn<int>("openIssues");
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QStringList>("rows");

        const IssueScope mine = IssueScope::myIssues();
        // This case and the next both have an empty project list; the load error alone decides
        // between the loading text and the text for no project.
        QTest::newRow("projects not loaded yet") << QList<Project>() << QStringList() << false << 0 << mine
                                                 << (fixedRows + QStringList{"# Projets", "~ Chargement…"});
        QTest::newRow("projects failed to load") << QList<Project>() << QStringList() << true << 0 << mine
                                                 << (fixedRows + QStringList{"# Projets", "~ Aucun projet"});
        // A favourite is only a key until its project is loaded, so no "Favoris" header may appear
        // above an empty section.
        QTest::newRow("favourites before any project is loaded")
            << QList<Project>() << QStringList{"AL"} << false << 0 << mine
            << (fixedRows + QStringList{"# Projets", "~ Chargement…"});
        QTest::newRow("no favourite") << siteProjects << QStringList() << false << 0 << mine
                                      << (fixedRows + QStringList{"# Projets", "Alpha", "Beta", "Gamma"});
        // Favourites keep their own order, Gamma before Alpha, and leave the project section,
        // where only Beta remains.
        QTest::newRow("favourites in the order they were added")
            << siteProjects << QStringList{"GA", "AL"} << false << 0 << mine
            << (fixedRows + QStringList{"# Favoris", "Gamma", "Alpha", "# Projets", "Beta"});
        QTest::newRow("an unknown favourite is skipped")
            << siteProjects << QStringList{"ZZ", "BE"} << false << 0 << mine
            << (fixedRows + QStringList{"# Favoris", "Beta", "# Projets", "Alpha", "Gamma"});
        // The "Projets" header stays even with nothing under it, and no status text takes the
        // place of the missing rows, since projects were loaded.
        QTest::newRow("every project a favourite")
            << siteProjects << QStringList{"BE", "GA", "AL"} << false << 0 << mine
            << (fixedRows + QStringList{"# Favoris", "Beta", "Gamma", "Alpha", "# Projets"});
        QTest::newRow("open issues give a badge")
            << siteProjects.mid(0, 1) << QStringList() << false << 3 << mine
            << (QStringList{"Mes tickets [3]"} + fixedRows.mid(1) + QStringList{"# Projets", "Alpha"});
        QTest::newRow("a project on screen shows its sprint and backlog")
            << siteProjects << QStringList() << false << 0 << IssueScope::project("BE", ProjectView::backlog)
            << (fixedRows +
                QStringList{"# Projets", "Alpha", "Beta", "  Sprint actif", "  Backlog", "Gamma"});
        // The two sub-rows follow the project to wherever it is listed. A favourite is listed
        // once, so they appear once too.
        QTest::newRow("a favourite on screen shows them under Favoris")
            << siteProjects << QStringList{"GA"} << false << 0 << IssueScope::project("GA", ProjectView::all)
            << (fixedRows + QStringList{"# Favoris", "Gamma", "  Sprint actif", "  Backlog", "# Projets",
                                        "Alpha", "Beta"});
        // "be" does not match the project "BE", so no project counts as being on screen and no
        // sub-rows are added.
        QTest::newRow("project keys are compared exactly")
            << siteProjects << QStringList() << false << 0 << IssueScope::project("be", ProjectView::all)
            << (fixedRows + QStringList{"# Projets", "Alpha", "Beta", "Gamma"});
    }
    void rowsFollowTheStore()
    {
        QFETCH(QList<Project>, projects);
        QFETCH(QStringList, favorites);
        QFETCH(bool, loadFailed);
        QFETCH(int, openIssues);
        QFETCH(IssueScope, scope);
        QFETCH(QStringList, rows);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects(projects);
        store.setFavoriteProjects(favorites);
        if (loadFailed)
            store.setLoadError(QStringLiteral("Le serveur ne répond pas."));
        QList<Issue> issues;
        // Counting from 1 makes the number of issues equal to the column's value; with 0 the loop
        // is skipped and the store gets an empty list.
        for (int n = 1; n <= openIssues; ++n)
            issues.append(openIssue(QStringLiteral("KX-%1").arg(n)));
        store.setMyOpenIssues(issues);
        store.setScope(scope);

        QCOMPARE(describe(SidebarModel::rows(store)), rows);
    }

    void rowsCarryTheirScopes()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects(siteProjects);
        store.setFavoriteProjects({"BE"});
        store.setScope(IssueScope::project("BE", ProjectView::active));
        SidebarModel model;
        model.setRows(SidebarModel::rows(store));

        // Finds the first row with the title. A title that is not found gives nullopt, exactly
        // like a row without a scope, so the "Favoris" check below does not prove by itself that
        // the header is there.
        const auto scopeOf = [&](const QString &title) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.row(row).title == title)
                    return model.row(row).scope;
            }
            return std::optional<IssueScope>();
        };
        QCOMPARE(scopeOf("Mes tickets"), IssueScope::myIssues());
        QCOMPARE(scopeOf("Récemment consultés"), IssueScope::recent());
        QCOMPARE(scopeOf("Créés par moi"), IssueScope::reported());
        // The week rows carry a personal scope, with the last field false; the offset is 0 for
        // this week and -1 for the one before.
        QCOMPARE(scopeOf("Cette semaine"), IssueScope::activity({ActivityRange::week, 0, false}));
        QCOMPARE(scopeOf("Semaine dernière"), IssueScope::activity({ActivityRange::week, -1, false}));
        // The store is on Beta's active view, yet the project's own row still leads to all its
        // issues: a row's scope does not depend on which view is open.
        QCOMPARE(scopeOf("Beta"), IssueScope::project("BE", ProjectView::all));
        QCOMPARE(scopeOf("Sprint actif"), IssueScope::project("BE", ProjectView::active));
        QCOMPARE(scopeOf("Backlog"), IssueScope::project("BE", ProjectView::backlog));
        QCOMPARE(scopeOf("Alpha"), IssueScope::project("AL", ProjectView::all));
        QCOMPARE(scopeOf("Favoris"), std::nullopt);

        // Only rows that carry a scope can be chosen.
        for (int row = 0; row < model.rowCount(); ++row) {
            const bool selectable = model.flags(model.index(row)) & Qt::ItemIsSelectable;
            QCOMPARE(selectable, model.row(row).scope.has_value());
        }
    }

    // Every case starts from three projects, two open issues and no favourite; the columns give
    // the state afterwards. A changedRow of -1 means that no change signal is expected.
    void aChangeOfTextsOrBadgeKeepsTheRows_data()
    {
        QTest::addColumn<int>("openIssues");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("changedRow");
        QTest::newRow("badge") << 4 << "Alpha" << QStringList() << false << 0;
        QTest::newRow("badge back to none") << 0 << "Alpha" << QStringList() << false << 0;
        // Alpha is row 7: the six fixed rows take 0 to 5 and the "Projets" header takes 6.
        QTest::newRow("project renamed") << 2 << "Alpha 2" << QStringList() << false << 7;
        QTest::newRow("nothing") << 2 << "Alpha" << QStringList() << false << -1;
        // A favourite adds a header and moves Alpha under it, so the rows no longer line up one to
        // one and the model must reset.
        QTest::newRow("a favourite added") << 2 << "Alpha" << QStringList{"AL"} << true << -1;
    }
    void aChangeOfTextsOrBadgeKeepsTheRows()
    {
        QFETCH(int, openIssues);
        QFETCH(QString, renamed);
        QFETCH(QStringList, favorites);
        QFETCH(bool, reset);
        QFETCH(int, changedRow);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects(siteProjects);
        store.setMyOpenIssues({openIssue("KX-1"), openIssue("KX-2")});
        SidebarModel model;
        model.setRows(SidebarModel::rows(store));
        // The spies are created after the first setRows(), so the reset that filled the model is
        // not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QList<Issue> issues;
        for (int n = 1; n <= openIssues; ++n)
            issues.append(openIssue(QStringLiteral("KX-%1").arg(n)));
        store.setMyOpenIssues(issues);
        QList<Project> projects = siteProjects;
        // The list is a copy that detaches on this write, so the shared siteProjects keeps its
        // names for the other cases.
        projects[0].name = renamed;
        store.setProjects(projects);
        store.setFavoriteProjects(favorites);
        // All store changes are made before this single call, so the signal counts below belong to
        // one update from the old rows to the new ones.
        model.setRows(SidebarModel::rows(store));

        QCOMPARE(resets.size(), reset ? 1 : 0);
        if (reset)
            return;
        // One signal at most is allowed: announcing rows that did not change would fail here even
        // if their contents were right.
        QCOMPARE(changes.size(), changedRow < 0 ? 0 : 1);
        // The first argument of dataChanged is the top-left index, which gives the first changed
        // row.
        if (changedRow >= 0)
            QCOMPARE(changes.first().first().value<QModelIndex>().row(), changedRow);
        // The badge is read back as well, since a signal alone would not show that the model had
        // stored the new value.
        QCOMPARE(model.row(0).badge, openIssues);
    }
};

QTEST_MAIN(SidebarModelTest)
#include "tst_sidebarmodel.moc"
