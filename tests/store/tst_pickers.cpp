/*
 * Checks the option rows the store builds for its status, priority, assignee and label pickers.
 * The tests fill a store's caches through setters, ask for the rows of a kind and a set of issue
 * keys, and compare ids, order, selection, titles and shortcuts. The last tests also run rows and
 * read the calls that reached the fake backend. Small builders and constants make the issues, and
 * each test function creates its own harness and store, with the harness declared first so that it
 * outlives the store.
 */
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QtTest>

namespace {

// The using-declaration makes setMe callable from the tests, which need a signed-in user without
// going through a login. The inherited constructors let a store be built straight from a harness.
class PickerStore : public StoreInSession
{
public:
    using AppStore::setMe;
    using StoreInSession::StoreInSession;
};

// The third argument is the status category. Eight of these statuses share "indeterminate", yet
// the tests expect separate rows such as status:blocked and status:testing, so category alone does
// not make a group. Only inReview and codeReview are expected to fall into one row,
// status:inreview.
const IssueStatus backlog(u"10"_qs, u"Backlog"_qs, u"new"_qs);
const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus blocked(u"6"_qs, u"Bloqué"_qs, u"indeterminate"_qs);
const IssueStatus onHold(u"7"_qs, u"En pause"_qs, u"indeterminate"_qs);
const IssueStatus waitingCustomer(u"8"_qs, u"En attente du client"_qs, u"indeterminate"_qs);
const IssueStatus waitingSupport(u"9"_qs, u"En attente du support"_qs, u"indeterminate"_qs);
const IssueStatus testing(u"11"_qs, u"En test"_qs, u"indeterminate"_qs);
const IssueStatus inReview(u"4"_qs, u"En revue"_qs, u"indeterminate"_qs);
const IssueStatus codeReview(u"41"_qs, u"Code review"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);
const IssueStatus cancelled(u"12"_qs, u"Annulé"_qs, u"done"_qs);

const IssuePriority highest{u"1"_qs, u"Highest"_qs, PriorityLevel::urgent};
const IssuePriority high{u"2"_qs, u"High"_qs, PriorityLevel::high};
const IssuePriority medium{u"3"_qs, u"Medium"_qs, PriorityLevel::medium};
const IssuePriority low{u"4"_qs, u"Low"_qs, PriorityLevel::low};
// This one carries the level none, so it must come last when priorities are ordered by level.
const IssuePriority lowest{u"5"_qs, u"Lowest"_qs, PriorityLevel::none};

JiraUser user(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

const JiraUser me = user(u"u-me"_qs, u"Zoé Marchand"_qs);
const JiraUser denis = user(u"u-denis"_qs, u"Denis Roy"_qs);
const JiraUser emile = user(u"u-emile"_qs, u"Émile Faure"_qs);
const JiraUser farid = user(u"u-farid"_qs, u"Farid Nasri"_qs);
// The lower-case initial and the accent in Émile make name order observable: by plain code points,
// alice would follow Farid and Émile would come last of the four assignable users.
const JiraUser alice = user(u"u-alice"_qs, u"alice Brun"_qs);

Issue issueIn(const QString &key, const IssueStatus &status)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    // The project key is the part before the first dash, so "WEB-1" gives "WEB". It has to match
    // the keys used in setProjectStatuses and setAssignables for the project caches to apply to
    // the issue.
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = status;
    return issue;
}

// The issue is taken by value and returned, so these helpers can be nested around issueIn without
// changing a shared issue.
Issue withPriority(Issue issue, std::optional<IssuePriority> priority)
{
    issue.priority = std::move(priority);
    return issue;
}

Issue withAssignee(Issue issue, std::optional<JiraUser> assignee)
{
    issue.assignee = std::move(assignee);
    return issue;
}

Issue withLabels(Issue issue, QStringList labels)
{
    issue.labels = std::move(labels);
    return issue;
}

WorkflowTransition leadingTo(const IssueStatus &status)
{
    // The transition id differs from the id of its target status: codeReview, with id 41, is
    // reached through "t41".
    return WorkflowTransition{u"t"_qs + status.id(), status.name(), status};
}

QStringList idsOf(const QList<OptionItem> &rows)
{
    QStringList ids;
    for (const OptionItem &row : rows)
        ids.append(row.id);
    return ids;
}

QStringList selectedIn(const QList<OptionItem> &rows)
{
    QStringList ids;
    for (const OptionItem &row : rows) {
        if (row.isSelected)
            ids.append(row.id);
    }
    return ids;
}

QStringList shortcutsOf(const QList<OptionItem> &rows)
{
    QStringList shortcuts;
    // A row without a shortcut becomes "-", which keeps positions aligned with the rows and lets
    // one list comparison cover both cases.
    for (const OptionItem &row : rows)
        shortcuts.append(row.shortcut.value_or(u"-"_qs));
    return shortcuts;
}

QStringList namesOf(const QList<JiraUser> &users)
{
    QStringList names;
    for (const JiraUser &user : users)
        names.append(user.name);
    return names;
}

using TransitionCache = QMap<QString, QList<WorkflowTransition>>;
using StatusCache = QMap<QString, QList<IssueStatus>>;

} // namespace

class PickersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test. With the time zone and default locale fixed, code that
        // reads either one behaves the same on machines set up differently.
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void statusRowsComeFromTheWorkflowTheProjectsOrTheLoadedIssues_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<TransitionCache>("transitions");
        QTest::addColumn<StatusCache>("projectStatuses");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("selected");

        // Six statuses give five expected rows, because inReview and codeReview share one.
        const StatusCache webStatuses{{"WEB", {todo, inProgress, inReview, codeReview, done, cancelled}}};
        // The targets are out of display order and leave out inProgress, the issue's own status.
        // The expected rows still contain status:inprogress, so the current status is added to the
        // targets and the result is sorted.
        const TransitionCache webOneWorkflow{
            {"WEB-1", {leadingTo(done), leadingTo(codeReview), leadingTo(inReview), leadingTo(todo)}}};

        QTest::newRow("one issue with cached transitions: its status and their targets, one per group")
            << QStringList{"WEB-1"} << webOneWorkflow << webStatuses
            << QStringList{"status:todo", "status:inprogress", "status:inreview", "status:done"}
            << QStringList{"status:inprogress"};
        // WEB-1 has cached transitions here, but with a second key the project's statuses are
        // expected, which is why status:cancelled appears although no transition leads to it.
        // WEB-1 is in progress and WEB-2 is done, so no row is selected.
        QTest::newRow("two issues in different statuses: their project's statuses")
            << QStringList{"WEB-1", "WEB-2"} << webOneWorkflow << webStatuses
            << QStringList{"status:todo", "status:inprogress", "status:inreview", "status:done",
                           "status:cancelled"}
            << QStringList{};
        QTest::newRow("two issues in one status: that row is selected")
            << QStringList{"WEB-1", "WEB-3"} << webOneWorkflow << webStatuses
            << QStringList{"status:todo", "status:inprogress", "status:inreview", "status:done",
                           "status:cancelled"}
            << QStringList{"status:inprogress"};
        // An empty cached list counts as nothing to offer, not as a workflow without exits, so the
        // rows fall back to the project's statuses.
        QTest::newRow("one issue whose cached list is empty: its project's statuses")
            << QStringList{"WEB-1"} << TransitionCache{{"WEB-1", {}}} << webStatuses
            << QStringList{"status:todo", "status:inprogress", "status:inreview", "status:done",
                           "status:cancelled"}
            << QStringList{"status:inprogress"};
        QTest::newRow("nothing cached for the project: the loaded issues' statuses")
            << QStringList{"WEB-1"} << TransitionCache{} << StatusCache{}
            << QStringList{"status:todo", "status:inprogress", "status:done"}
            << QStringList{"status:inprogress"};
        // Without a known issue there is no project to look up, so the cached WEB statuses go
        // unused. The four listed issues have three distinct statuses, which gives three rows. The
        // backlog status of API-7, held only in the details, is absent.
        QTest::newRow("keys the store does not hold: the loaded issues' statuses")
            << QStringList{"NOPE-1"} << webOneWorkflow << webStatuses
            << QStringList{"status:todo", "status:inprogress", "status:done"} << QStringList{};
        // The same fallback as above gains status:backlog, because the requested issue itself is
        // found in the detail cache and adds its status.
        QTest::newRow("an issue only in the detail cache brings its own status")
            << QStringList{"API-7"} << TransitionCache{} << StatusCache{}
            << QStringList{"status:backlog", "status:todo", "status:inprogress", "status:done"}
            << QStringList{"status:backlog"};
    }
    void statusRowsComeFromTheWorkflowTheProjectsOrTheLoadedIssues()
    {
        QFETCH(QStringList, keys);
        // The alias is needed in this macro: the comma inside the written-out QMap type would be
        // read as separating macro arguments.
        QFETCH(TransitionCache, transitions);
        QFETCH(StatusCache, projectStatuses);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, selected);
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({issueIn("WEB-2", done), issueIn("WEB-1", inProgress), issueIn("WEB-3", inProgress),
                         issueIn("WEB-4", todo)});
        store.setDetails({{"API-7", issueIn("API-7", backlog)}});
        store.setTransitions(transitions);
        store.setProjectStatuses(projectStatuses);

        const QList<OptionItem> rows = store.options(PickerKind::status, keys);

        QCOMPARE(idsOf(rows), ids);
        QCOMPARE(selectedIn(rows), selected);
        // statusOptions and options must describe the same statuses in the same order. The sizes
        // are compared first because the loop indexes both lists with one counter.
        QList<IssueStatus> offered = store.statusOptions(keys);
        QCOMPARE(offered.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The title is compared with the status label, not its name; the two can differ, as
            // codeReview shows in the next test.
            QCOMPARE(rows[i].title, offered[i].label());
            QCOMPARE(rows[i].icon, OptionIcon{OptionIcon::Status{offered[i]}});
            QCOMPARE(rows[i].subtitle, std::nullopt);
            QVERIFY(!rows[i].keepsOpen);
        }
    }

    void theFirstStatusMetStandsForItsGroup()
    {
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        store.setTransitions({{"WEB-1", {leadingTo(codeReview), leadingTo(inReview)}}});

        const QList<IssueStatus> offered = store.statusOptions({"WEB-1"});

        // Both transitions lead into the review group and codeReview comes first, so it represents
        // the group and inReview is dropped. The row is still titled "En revue", not "Code
        // review": the title belongs to the group, while the status behind it is the one met
        // first.
        QCOMPARE(offered, QList<IssueStatus>({inProgress, codeReview}));
        QCOMPARE(store.options(PickerKind::status, {"WEB-1"}).last().title, "En revue");
    }

    void statusRowsFollowTheBoardOrderWithDigitsForTheFirstNine()
    {
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({issueIn("WEB-1", todo), issueIn("WEB-2", done)});
        // The workflow's own order ranks statuses of one category and progress.
        store.setProjectStatuses({{"WEB",
                                   {done, testing, inReview, todo, backlog, cancelled, blocked, inProgress,
                                    onHold, waitingSupport, waitingCustomer}}});

        const QList<OptionItem> rows = store.options(PickerKind::status, {"WEB-1", "WEB-2"});

        QCOMPARE(idsOf(rows),
                 QStringList({"status:backlog", "status:todo", "status:blocked", "status:inprogress",
                              "status:onhold", "status:waitingsupport", "status:waitingcustomer",
                              "status:testing", "status:inreview", "status:done", "status:cancelled"}));
        QCOMPARE(shortcutsOf(rows), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "-"}));
        QCOMPARE(selectedIn(rows), QStringList{});
    }

    void priorityRowsOfferTheSitesPrioritiesInItsOrder_data()
    {
        QTest::addColumn<QList<Issue>>("targets");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("one issue") << QList<Issue>{withPriority(issueIn("WEB-1", todo), medium)}
                                   << QStringList{"priority:3"};
        QTest::newRow("two issues sharing one") << QList<Issue>{withPriority(issueIn("WEB-1", todo), low),
                                                                withPriority(issueIn("WEB-2", todo), low)}
                                                << QStringList{"priority:4"};
        QTest::newRow("two issues with different ones")
            << QList<Issue>{withPriority(issueIn("WEB-1", todo), low),
                            withPriority(issueIn("WEB-2", todo), high)}
            << QStringList{};
        // An issue without a priority counts as a different value, so one low and one empty leave
        // every row unselected.
        QTest::newRow("one without priority beside one with")
            << QList<Issue>{withPriority(issueIn("WEB-1", todo), low), issueIn("WEB-2", todo)}
            << QStringList{};
        // Selection goes by id: the issue calls priority 2 "Élevée" while the site's record says
        // "High", and the row is selected all the same.
        QTest::newRow("a same id under another name")
            << QList<Issue>{withPriority(issueIn("WEB-1", todo),
                                         IssuePriority{u"2"_qs, u"Élevée"_qs, PriorityLevel::high})}
            << QStringList{"priority:2"};
        // With no keys the five rows are still offered. Having no issue must not be taken as all
        // issues agreeing.
        QTest::newRow("no issue") << QList<Issue>{} << QStringList{};
    }
    void priorityRowsOfferTheSitesPrioritiesInItsOrder()
    {
        QFETCH(QList<Issue>, targets);
        QFETCH(QStringList, selected);
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues(targets);
        // The order given matches neither id nor level, so the expected ids 5, 2, 1, 4, 3 prove
        // that the site's order is kept untouched.
        store.setPriorities({lowest, high, highest, low, medium});
        QStringList keys;
        for (const Issue &target : targets)
            keys.append(target.key);

        const QList<OptionItem> rows = store.options(PickerKind::priority, keys);

        QCOMPARE(idsOf(rows),
                 QStringList({"priority:5", "priority:2", "priority:1", "priority:4", "priority:3"}));
        QStringList titles;
        for (const OptionItem &row : rows)
            titles.append(row.title);
        // The titles are French wording, not the names stored in the priorities, which are English
        // here.
        QCOMPARE(titles, QStringList({"Très basse", "Haute", "Urgente", "Basse", "Moyenne"}));
        QCOMPARE(rows[1].icon, OptionIcon{OptionIcon::Priority{PriorityLevel::high}});
        QCOMPARE(shortcutsOf(rows), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(selectedIn(rows), selected);
    }

    void withoutTheSitesPrioritiesTheLoadedOnesComeFromUrgentToNone_data()
    {
        QTest::addColumn<QList<Issue>>("loaded");
        QTest::addColumn<QStringList>("ids");
        const IssuePriority sameLevelAsLow{u"40"_qs, u"Mineure"_qs, PriorityLevel::low};
        // Six issues yield four rows: the second use of id 4 is dropped and WEB-2 adds nothing.
        // Ids 4 and 40 share a level, and 4 comes first because WEB-1 is met before WEB-4. Id 5
        // has the level none and ends the list.
        QTest::newRow("distinct by id, by level, first met first on a tie")
            << QList<Issue>{withPriority(issueIn("WEB-1", todo), low),
                            issueIn("WEB-2", todo),
                            withPriority(issueIn("WEB-3", todo), lowest),
                            withPriority(issueIn("WEB-4", todo), sameLevelAsLow),
                            withPriority(issueIn("WEB-5", todo), highest),
                            withPriority(issueIn("WEB-6", todo), low)}
            << QStringList{"priority:1", "priority:4", "priority:40", "priority:5"};
        QTest::newRow("no issue with a priority") << QList<Issue>{issueIn("WEB-1", todo)} << QStringList{};
    }
    void withoutTheSitesPrioritiesTheLoadedOnesComeFromUrgentToNone()
    {
        QFETCH(QList<Issue>, loaded);
        QFETCH(QStringList, ids);
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues(loaded);

        // Only WEB-1 is asked for, yet the rows cover the priorities of all loaded issues.
        // setPriorities is not called, which is what leads to this fallback.
        QCOMPARE(idsOf(store.options(PickerKind::priority, {"WEB-1"})), ids);
    }

    void tenPrioritiesGiveDigitsToTheFirstNineOnly()
    {
        StoreHarness harness;
        PickerStore store(harness);
        QList<IssuePriority> priorities;
        // The ten entries share one level, so only their position can decide who gets a digit.
        for (int i = 1; i <= 10; ++i)
            priorities.append(
                IssuePriority{QString::number(i), u"P"_qs + QString::number(i), PriorityLevel::none});
        store.setPriorities(priorities);

        QCOMPARE(shortcutsOf(store.options(PickerKind::priority, {})),
                 QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "-"}));
    }

    void assigneeRowsPutNobodyThenTheSignedInUserThenEveryoneByName_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("an unassigned issue, assignable users of its project")
            << QStringList{"WEB-1"} << QStringList{"assignee:none",    "assignee:u-me",    "assignee:u-alice",
                                                   "assignee:u-denis", "assignee:u-emile", "assignee:u-farid"}
            << QStringList{"assignee:none"};
        QTest::newRow("two issues of one assignee")
            << QStringList{"WEB-2", "WEB-3"}
            << QStringList{"assignee:none",    "assignee:u-me",    "assignee:u-alice",
                           "assignee:u-denis", "assignee:u-emile", "assignee:u-farid"}
            << QStringList{"assignee:u-denis"};
        // Unassigned is a value of its own here: WEB-1 has nobody and WEB-2 has Denis, so neither
        // the nobody row nor Denis is selected.
        QTest::newRow("an assigned and an unassigned issue")
            << QStringList{"WEB-1", "WEB-2"}
            << QStringList{"assignee:none",    "assignee:u-me",    "assignee:u-alice",
                           "assignee:u-denis", "assignee:u-emile", "assignee:u-farid"}
            << QStringList{};
        // No project can be derived from an unknown key, so the people come from the loaded
        // issues. Two of them are assigned to Denis, who appears once.
        QTest::newRow("keys the store does not hold: the loaded issues' assignees")
            << QStringList{"NOPE-1"} << QStringList{"assignee:none", "assignee:u-me", "assignee:u-denis"}
            << QStringList{};
    }
    void assigneeRowsPutNobodyThenTheSignedInUserThenEveryoneByName()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, selected);
        StoreHarness harness;
        PickerStore store(harness);
        store.setMe(me);
        store.setIssues({issueIn("WEB-1", todo), withAssignee(issueIn("WEB-2", todo), denis),
                         withAssignee(issueIn("WEB-3", todo), denis)});
        // The signed-in user is missing from this list but must still get the second row. The
        // names arrive unsorted, and the expected order alice, Denis, Émile, Farid ignores case
        // and places É with E.
        store.setAssignables({{"WEB", {farid, emile, alice, denis}}});

        const QList<OptionItem> rows = store.options(PickerKind::assignee, keys);

        QCOMPARE(idsOf(rows), ids);
        QCOMPARE(selectedIn(rows), selected);
        // Rows 0 and 1 can be read without a size check because the id comparison above has
        // already returned on a shorter list.
        QCOMPARE(rows[0].title, "Non assigné");
        QCOMPARE(rows[0].icon, OptionIcon{OptionIcon::User{std::nullopt}});
        QCOMPARE(rows[0].subtitle, std::nullopt);
        QCOMPARE(rows[1].title, me.name);
        QCOMPARE(rows[1].subtitle, std::optional<QString>("Moi"));
        QCOMPARE(rows[1].icon, OptionIcon{OptionIcon::User{me}});
        for (qsizetype i = 2; i < rows.size(); ++i)
            QCOMPARE(rows[i].subtitle, std::nullopt);
        // Unlike status and priority rows, people get no digits: the expected list is one "-" per
        // row.
        QCOMPARE(shortcutsOf(rows), QStringList(rows.size(), "-"));
    }

    void theSignedInUserKeepsItsPlaceFirstWhenAssignable()
    {
        StoreHarness harness;
        PickerStore store(harness);
        store.setMe(me);
        store.setIssues({issueIn("WEB-1", todo), issueIn("API-1", todo)});
        // The same user listed by two projects: the later record replaces the earlier.
        const JiraUser renamedDenis = user(u"u-denis"_qs, u"Denis Roy-Martin"_qs);
        store.setAssignables({{"API", {denis, me}}, {"WEB", {renamedDenis, emile}}});

        // The user Zoé Marchand stays first although the name would sort last, and is not repeated
        // for being assignable in API. The keys name WEB before API while the cache lists API
        // first; WEB's name for Denis wins, so the order of the keys does not settle which record
        // is later.
        QCOMPARE(namesOf(store.assigneeOptions({"WEB-1", "API-1"})),
                 QStringList({"Zoé Marchand", "Denis Roy-Martin", "Émile Faure"}));
    }

    void withoutASignedInUserNoRowSaysMoi()
    {
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({withAssignee(issueIn("WEB-1", todo), emile)});

        const QList<OptionItem> rows = store.options(PickerKind::assignee, {"WEB-1"});

        // With nobody signed in, the row after the nobody row is an ordinary user, so code must
        // not assume that position 1 is the signed-in user.
        QCOMPARE(idsOf(rows), QStringList({"assignee:none", "assignee:u-emile"}));
        QCOMPARE(rows[1].subtitle, std::nullopt);
    }

    void labelRowsAreSelectedOnlyWhenEveryIssueCarriesTheLabel_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("one issue") << QStringList{"WEB-1"} << QStringList{"label:api", "label:urgent"};
        // All three issues carry api, so it is selected. WEB-1 and WEB-2 carry urgent but WEB-3
        // does not, so urgent stays unselected.
        QTest::newRow("two of three carry one")
            << QStringList{"WEB-1", "WEB-2", "WEB-3"} << QStringList{"label:api"};
        QTest::newRow("no issue") << QStringList{"NOPE-1"} << QStringList{};
    }
    void labelRowsAreSelectedOnlyWhenEveryIssueCarriesTheLabel()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, selected);
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({withLabels(issueIn("WEB-1", todo), {"urgent", "api"}),
                         withLabels(issueIn("WEB-2", todo), {"api", "urgent"}),
                         withLabels(issueIn("WEB-3", todo), {"api", "Écran"})});
        store.setDetails({{"API-2", withLabels(issueIn("API-2", todo), {"design"})}});

        const QList<OptionItem> rows = store.options(PickerKind::labels, keys);

        // The rows are the same for every key set, even an unknown key, because they gather labels
        // from all held issues. Design comes only from the detail cache. Écran sorts between
        // design and urgent; by code points it would come last.
        QCOMPARE(idsOf(rows), QStringList({"label:api", "label:design", "label:Écran", "label:urgent"}));
        QCOMPARE(selectedIn(rows), selected);
        for (const OptionItem &row : rows) {
            // Label rows leave the picker open after a choice, where status rows close it, so
            // several labels can be toggled in a row.
            QVERIFY(row.keepsOpen);
            QCOMPARE(row.shortcut, std::nullopt);
            QCOMPARE(row.icon, OptionIcon{OptionIcon::Label{row.title}});
            QCOMPARE(u"label:"_qs + row.title, row.id);
        }
    }

    void choosingALabelTwoOfThreeCarryAddsItToTheThird()
    {
        StoreHarness harness;
        PickerStore store(harness);
        store.setIssues({withLabels(issueIn("WEB-1", todo), {"api"}),
                         withLabels(issueIn("WEB-2", todo), {"api"}),
                         withLabels(issueIn("WEB-3", todo), {"ux"})});
        // The answer is queued before the row runs, so the update has a reply when it reaches the
        // backend.
        harness.backend->willAnswer("update");

        const QList<OptionItem> rows = store.options(PickerKind::labels, {"WEB-1", "WEB-2", "WEB-3"});
        const OptionItem api = rows.first();
        QCOMPARE(api.id, "label:api");
        // Two of three issues carry the label, so the row is unselected and running it adds the
        // label. WEB-1 and WEB-2 already have it and must cause no call, which is why a single
        // update for WEB-3 is expected.
        QVERIFY(!api.isSelected);
        api.run();
        // The calls and labels below are read after the store has settled.
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(harness.backend->operations(), QStringList{"update"});
        QCOMPARE(harness.backend->calls().first().arguments.at(0).toString(), "WEB-3");
        // The new label is appended, so the existing "ux" keeps its place.
        QCOMPARE(store.issues().at(2).labels, QStringList({"ux", "api"}));
    }

    void rowsActOnEveryKeyTheyWereMadeFor_data()
    {
        QTest::addColumn<PickerKind>("kind");
        QTest::addColumn<QString>("rowId");
        QTest::addColumn<QStringList>("operations");
        // No transitions are cached, so choosing a status first asks for them, once per issue. The
        // choice itself needs those answers, and none are queued here, so the test covers the
        // requests alone.
        QTest::newRow("status") << PickerKind::status << "status:done"
                                << QStringList{"transitions", "transitions"};
        QTest::newRow("priority") << PickerKind::priority << "priority:1" << QStringList{"update", "update"};
        // Assigning is expected to be followed by one issues call for the whole selection, not one
        // per issue.
        QTest::newRow("nobody") << PickerKind::assignee << "assignee:none"
                                << QStringList{"assign", "assign", "issues"};
        QTest::newRow("a user") << PickerKind::assignee << "assignee:u-emile"
                                << QStringList{"assign", "assign", "issues"};
    }
    void rowsActOnEveryKeyTheyWereMadeFor()
    {
        QFETCH(PickerKind, kind);
        QFETCH(QString, rowId);
        QFETCH(QStringList, operations);
        StoreHarness harness;
        PickerStore store(harness);
        store.setPriorities({highest, low});
        // WEB-3 is not among the keys. It is loaded so that a done status exists: with no project
        // statuses cached, the rows come from the loaded issues.
        store.setIssues({withAssignee(withPriority(issueIn("WEB-1", todo), low), denis),
                         withAssignee(withPriority(issueIn("WEB-2", inProgress), low), denis),
                         issueIn("WEB-3", done)});
        store.setAssignables({{"WEB", {emile}}});
        // The unknown key sits between the two known ones, so the test shows that it is skipped
        // without stopping the work on WEB-2.
        const QStringList keys{"WEB-1", "NOPE-9", "WEB-2"};

        const QList<OptionItem> rows = store.options(kind, keys);
        const auto row =
            std::find_if(rows.cbegin(), rows.cend(), [&](const OptionItem &r) { return r.id == rowId; });
        QVERIFY(row != rows.cend());
        row->run();

        // Nothing is awaited between run and this check, so the calls must reach the backend
        // before run returns.
        QCOMPARE(harness.backend->operations(), operations);
        QStringList sentFor;
        for (const FakeIssueService::Call &call : harness.backend->calls()) {
            // The issues call is left out because it is not made for a single issue key; the
            // remaining calls name their issue in the first argument.
            if (call.operation != "issues")
                sentFor.append(call.arguments.first().toString());
        }
        QCOMPARE(sentFor, QStringList({"WEB-1", "WEB-2"}));
    }

    void aRowOutlivingItsStoreDoesNothing()
    {
        StoreHarness harness;
        QList<OptionItem> rows;
        {
            // The inner scope destroys the store while the copied rows live on. The harness stays
            // outside it, so its backend can still be inspected.
            PickerStore store(harness);
            store.setIssues({issueIn("WEB-1", todo)});
            store.setPriorities({highest});
            rows = store.options(PickerKind::priority, {"WEB-1"});
        }
        QCOMPARE(rows.size(), 1);
        // The action must notice that its store is gone: using a plain pointer to it here would be
        // undefined behaviour.
        rows.first().run();
        QVERIFY(harness.backend->calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PickersTest)
#include "tst_pickers.moc"
