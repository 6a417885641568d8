/*
 * Checks the values the store works out from its state: the title of a scope, the status behind a
 * name, and the entry selected in the sidebar. Each test fills a store through its setters and
 * then asks for the derived value, with no settings planted. Some use a plain store from the
 * harness, others a StoreInSession, notably where the calls recorded by the harness's backend are
 * examined.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Handling one event can queue another, so a single pass might stop too early. processEvents
// returns once nothing is pending, so the 20 turns are a bound on follow-up work and not a delay.
void settle()
{
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

Issue issueWith(const QString &key, const QString &summary, IssueStatus status = {})
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = summary;
    // The project is whatever stands before the first hyphen: "A-1" gives A, and a key without a
    // hyphen would be taken whole.
    issue.projectKey = key.section(QLatin1Char('-'), 0, 0);
    issue.status = std::move(status);
    return issue;
}

Project projectNamed(const QString &key, const QString &name)
{
    // The values are given by position and have to follow the order that Project expects.
    return Project{QStringLiteral("id-") + key, key, name, std::nullopt, {}, false};
}

// The offset counts periods from the current one: 0 is this week or month, -1 the one before.
IssueScope activity(ActivityRange range, int offset, bool teamWide)
{
    return IssueScope::activity(ActivityPeriod{range, offset, teamWide});
}

} // namespace

class ScopeLookupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test. The expected titles contain French month names
    // and calendar dates, so the time zone and locale are fixed to keep them from varying with the
    // machine.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void scopeTitle_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<QString>("title");
        QTest::newRow("my issues") << IssueScope::myIssues() << "Mes tickets";
        QTest::newRow("recent") << IssueScope::recent() << "Récemment consultés";
        QTest::newRow("reported") << IssueScope::reported() << "Créés par moi";
        // A is listed as Alpha but also has details under a longer name, and the details win. B
        // has no details and shows its listed name, while ZZ is in neither place and shows its
        // key. The view adds a suffix, except for all.
        QTest::newRow("project, all") << IssueScope::project("A", ProjectView::all) << "Alpha détaillé";
        QTest::newRow("project, active sprint")
            << IssueScope::project("A", ProjectView::active) << "Alpha détaillé · Sprint actif";
        QTest::newRow("project, backlog")
            << IssueScope::project("B", ProjectView::backlog) << "Bêta · Backlog";
        QTest::newRow("unknown project")
            << IssueScope::project("ZZ", ProjectView::active) << "ZZ · Sprint actif";
        QTest::newRow("this week") << activity(ActivityRange::week, 0, false) << "Cette semaine";
        QTest::newRow("last week, team")
            << activity(ActivityRange::week, -1, true) << "Semaine dernière · Équipe";
        QTest::newRow("this month, team") << activity(ActivityRange::month, 0, true) << "Ce mois-ci · Équipe";
        QTest::newRow("last month") << activity(ActivityRange::month, -1, false) << "Le mois dernier";
        // Counted from the store's clock: Thursday 20 March 2025.
        QTest::newRow("two weeks ago") << activity(ActivityRange::week, -2, false) << "Semaine du 3 mars";
        // From March 2025, an offset of -2 reaches January 2025. In the row above, the current
        // week starts on Monday 17 March, and 14 days earlier is 3 March.
        QTest::newRow("two months ago, team")
            << activity(ActivityRange::month, -2, true) << "Janvier 2025 · Équipe";
    }
    void scopeTitle()
    {
        QFETCH(IssueScope, scope);
        QFETCH(QString, title);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setProjects({projectNamed("A", "Alpha"), projectNamed("B", "Bêta")});
        store.setProjectDetails({{"A", projectNamed("A", "Alpha détaillé")}});
        store.setScope(scope);
        QCOMPARE(store.scopeTitle(), title);
        // The separator is a space, a middle dot and a space.
        if (title.contains(QStringLiteral(" · ")))
            QVERIFY(store.scopeTitle().contains(QStringLiteral(u" \u00B7 ")));
    }

    // The title depends on the scope, the project list and the project details, so a change to any
    // of the three must announce it. Each step here also alters the text: A while the project is
    // unknown, then Alpha from the list, then Alpha 2 from the details.
    void scopeTitleFollowsItsInputs()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        QSignalSpy titleSpy(store.get(), &AppStore::scopeTitleChanged);
        store->setScope(IssueScope::project("A", ProjectView::all));
        QCOMPARE(titleSpy.count(), 1);
        store->setProjects({projectNamed("A", "Alpha")});
        QCOMPARE(titleSpy.count(), 2);
        QCOMPARE(store->scopeTitle(), QString("Alpha"));
        store->setProjectDetails({{"A", projectNamed("A", "Alpha 2")}});
        QCOMPARE(titleSpy.count(), 3);
        QCOMPARE(store->scopeTitle(), QString("Alpha 2"));
    }

    // The rows walk down the order of the search: the project's own statuses, those of other
    // projects, listed issues, open issues, and at last a guess. The prefix of each expected id
    // tells which source should answer.
    void statusNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("projectKey");
        QTest::addColumn<QString>("expectedId");
        QTest::newRow("the project's own status before a listed issue's") << "Validation"
                                                                          << "A"
                                                                          << "a-validation";
        QTest::newRow("case and accents do not matter") << "VÂLIDATIÖN"
                                                        << "A"
                                                        << "a-validation";
        QTest::newRow("another project's status") << "Déployé"
                                                  << "A"
                                                  << "b-deploye";
        // Z has no statuses of its own, so the search moves on to the other projects before it
        // tries the issues, where list-validation would also match.
        QTest::newRow("a project without statuses looks at every project") << "Validation"
                                                                           << "Z"
                                                                           << "a-validation";
        // The listed and the open issue both carry this name, differing only in a capital, and the
        // listed one must win.
        QTest::newRow("a listed issue's status before an open issue's") << "Recette client"
                                                                        << "A"
                                                                        << "list-recette";
        QTest::newRow("status of an open issue") << "Chiffrage"
                                                 << "A"
                                                 << "open-chiffrage";
        // A guess takes its id from the folded name: "Quelque chose" gives "name:quelque chose".
        QTest::newRow("unknown name is guessed") << "Quelque chose"
                                                 << "A"
                                                 << "name:quelque chose";
        // A synonym of a canonical group has that group's key, which the folded name is not.
        QTest::newRow("synonym of a group falls through to a guess") << "In Progress"
                                                                     << "A"
                                                                     << "name:in progress";
        // The status found is called "En cours", so the match comes from its group key and not
        // from its name. It is not the category either, because a-validation has the same one and
        // stands earlier in the list.
        QTest::newRow("the group's own key matches") << "InProgress"
                                                     << "A"
                                                     << "a-progress";
    }
    void statusNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, projectKey);
        QFETCH(QString, expectedId);
        StoreHarness harness;
        const auto store = harness.makeStore();
        // The same names are placed in several sources under different ids, so the id alone shows
        // where the search stopped.
        store->setProjectStatuses({
            {"A",
             {IssueStatus("a-validation", "Validation", QStringLiteral("indeterminate")),
              IssueStatus("a-progress", "En cours", QStringLiteral("indeterminate"))}},
            {"B",
             {IssueStatus("b-validation", "validation", QStringLiteral("indeterminate")),
              IssueStatus("b-deploye", "Déployé", QStringLiteral("done"))}},
        });
        store->setIssues(
            {issueWith("A-1", "x", IssueStatus("list-recette", "Recette Client", QStringLiteral("new"))),
             issueWith("A-2", "x", IssueStatus("list-validation", "Validation", QStringLiteral("new")))});
        store->setMyOpenIssues(
            {issueWith("C-1", "y", IssueStatus("open-recette", "Recette client", QStringLiteral("new"))),
             issueWith("C-2", "y", IssueStatus("open-chiffrage", "Chiffrage", QStringLiteral("new")))});
        const IssueStatus found = store->status(name, projectKey);
        QCOMPARE(found.id(), expectedId);
        if (expectedId.startsWith(QStringLiteral("name:")))
            QCOMPARE(found, IssueStatus::guessed(name));
    }

    // Asking for B must return B's status even though A holds a matching one too. The two differ
    // in category, so taking the wrong one would also change what the status means.
    void projectStatusComesBeforeAnotherProjectsOfTheSameGroup()
    {
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setProjectStatuses({
            {"A", {IssueStatus("a-validation", "Validation", QStringLiteral("indeterminate"))}},
            {"B", {IssueStatus("b-validation", "validation", QStringLiteral("done"))}},
        });
        QCOMPARE(store->status("validation", "B").id(), QString("b-validation"));
        QCOMPARE(store->status("validation", "A").id(), QString("a-validation"));
    }

    // The sidebar lists activity in its personal form only, so a team-wide scope has to be shown
    // as its personal counterpart or no entry would match it. Range and offset are kept, and other
    // scopes pass through unchanged.
    void sidebarShowsActivityAsPersonal_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::addColumn<IssueScope>("shown");
        QTest::newRow("team-wide week")
            << activity(ActivityRange::week, 0, true) << activity(ActivityRange::week, 0, false);
        QTest::newRow("personal month")
            << activity(ActivityRange::month, -1, false) << activity(ActivityRange::month, -1, false);
        QTest::newRow("project") << IssueScope::project("A", ProjectView::active)
                                 << IssueScope::project("A", ProjectView::active);
    }
    void sidebarShowsActivityAsPersonal()
    {
        QFETCH(IssueScope, scope);
        QFETCH(IssueScope, shown);
        StoreHarness harness;
        const auto store = harness.makeStore();
        store->setScope(scope);
        QCOMPARE(store->sidebarSelection(), std::optional<IssueScope>(shown));
    }

    void sidebarSelectsWithTheTeamPreference_data()
    {
        QTest::addColumn<bool>("teamWide");
        QTest::newRow("team preference") << true;
        QTest::newRow("personal preference") << false;
    }
    // Covers the opposite direction: the personal entry is selected, and the store puts the team
    // preference into the scope it loads.
    void sidebarSelectsWithTheTeamPreference()
    {
        QFETCH(bool, teamWide);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setActivityTeamWide(teamWide);
        const IssueScope thisWeek = activity(ActivityRange::week, 0, false);
        store.setSidebarSelection(thisWeek);
        const IssueScope loaded = activity(ActivityRange::week, 0, teamWide);
        QCOMPARE(store.scope(), loaded);
        // The request must carry the adjusted scope, not the entry that was clicked. Nothing runs
        // the event loop first, so the call has to be recorded before setSidebarSelection returns.
        // value(0) yields a default where no call was made, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(harness.backend->calls().value(0).arguments.value(0).value<IssueScope>(), loaded);
        QCOMPARE(store.sidebarSelection(), std::optional<IssueScope>(thisWeek));
        QCOMPARE(store.scopeTitle(), teamWide ? QString("Cette semaine · Équipe") : QString("Cette semaine"));
    }

    // Clearing the selection must neither change the scope nor load anything. The one call counted
    // at the end belongs to the recent scope, and settling after both steps gives queued work the
    // chance to show up in that count.
    void sidebarSelectionOfNothingChangesNothing()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setSidebarSelection(IssueScope::recent());
        settle();
        store.setSidebarSelection(std::nullopt);
        settle();
        QCOMPARE(store.scope(), IssueScope::recent());
        QCOMPARE(harness.backend->calls().size(), 1);
    }
};

// Provides the QCoreApplication whose events settle() processes, without needing a display.
QTEST_GUILESS_MAIN(ScopeLookupsTest)
#include "tst_scopelookups.moc"
