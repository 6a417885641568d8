/*
 * Puts issues with a hand-made history into a store on an activity scope, then checks the summary
 * (finished, advanced, created, people) and the Markdown recap that is copied. Event times are
 * hours added to one fixed instant, so each event falls in a known week. Summary and recap both
 * come from the visible list, so its order and its filter carry through to them. The last case
 * changes a status through the store and answers the held backend requests by hand, to see the
 * recap change at once and then stay or go back.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A Wednesday in the week of 10 to 16 March. The harness's present lies in the week after, as the
// expected titles show, so an offset of -1 covers this instant.
const QDateTime lastWeek(QDate(2025, 3, 12), QTime(10, 0), Qt::UTC);

// The id is separate from the name, so two users can share a name, which the count of people
// needs.
JiraUser person(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

// Hours may run past the day: 20 gives 06:00 UTC on the 13th, still in the same week. An absent
// "from" stands for a change whose earlier status is not known.
ActivityEvent changed(std::optional<QString> from, QString to, int hours = 0,
                      std::optional<JiraUser> author = std::nullopt)
{
    return ActivityEvent{lastWeek.addSecs(hours * 3600), std::move(author),
                         ActivityEvent::Status{std::move(from), std::move(to)}};
}

ActivityEvent created(int hours = 0, std::optional<JiraUser> author = std::nullopt)
{
    return ActivityEvent{lastWeek.addSecs(hours * 3600), std::move(author), ActivityEvent::Created{}};
}

// The new assignee is a plain name, apart from the author, who is the one that made the change.
ActivityEvent reassigned(std::optional<QString> to, int hours = 0,
                         std::optional<JiraUser> author = std::nullopt)
{
    return ActivityEvent{lastWeek.addSecs(hours * 3600), std::move(author),
                         ActivityEvent::Assignee{std::move(to)}};
}

// The status is not derived from the activity: an issue with a change to "Done" still stands at
// "To Do" unless the case passes another status. The classification therefore has to come from the
// events.
Issue issue(const QString &key, const QString &summary, QList<ActivityEvent> activity,
            std::optional<JiraUser> assignee = std::nullopt,
            IssueStatus status = IssueStatus(u"1"_qs, u"To Do"_qs, u"new"_qs))
{
    Issue made;
    made.id = u"id-"_qs + key;
    made.key = key;
    // Takes the part before the first dash: "WEB-1" gives "WEB", the key under which
    // activityStore() lists the project's statuses.
    made.projectKey = key.section(u'-', 0, 0);
    made.summary = summary;
    made.status = std::move(status);
    made.assignee = std::move(assignee);
    // Thirty days earlier, outside the weeks tested, so an issue counts as created only through a
    // Created event in its activity.
    made.created = lastWeek.addDays(-30);
    // The same for each issue, so it cannot decide the visible order; the times of the events do.
    made.updated = lastWeek;
    made.activity = std::move(activity);
    return made;
}

// The offset counts weeks from the current one: 0 is this week and -1 the week before.
IssueScope activityScope(int offset, bool teamWide)
{
    return IssueScope::activity(ActivityPeriod{ActivityRange::week, offset, teamWide});
}

// Keeps order and repeats, so a list that holds an issue twice does not pass for one that holds it
// once.
QStringList keysOf(const QList<Issue> &issues)
{
    QStringList keys;
    for (const Issue &one : issues)
        keys.append(one.key);
    return keys;
}

// A store on an activity scope whose project WEB names its finished status "Livré".
std::unique_ptr<AppStore> activityStore(StoreHarness &harness, QList<Issue> issues, IssueScope scope)
{
    auto store = harness.makeStore();
    // Here "Livré" has the category "done", which is what lets a change to that name count as
    // finishing.
    store->setProjectStatuses({{u"WEB"_qs,
                                {IssueStatus(u"1"_qs, u"À faire"_qs, u"new"_qs),
                                 IssueStatus(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs),
                                 IssueStatus(u"5"_qs, u"Livré"_qs, u"done"_qs)}}});
    store->setScope(std::move(scope));
    store->setIssues(std::move(issues));
    return store;
}

} // namespace

class ActivityRecapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bounds of a week depend on the time zone, and month names such as "mars" on the
        // locale, so both are fixed here instead of being taken from the machine.
        qputenv("TZ", "Europe/Paris");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void summary_classifiesEachIssueByItsEvents_data()
    {
        QTest::addColumn<QList<ActivityEvent>>("events");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("created");

        QTest::newRow("moved to a done name")
            << QList{changed(u"To Do"_qs, u"Done"_qs)} << true << false << false;
        QTest::newRow("moved to the project's own done status")
            << QList{changed(u"En cours"_qs, u"Livré"_qs)} << true << false << false;
        // A cancelled status closes an issue without finishing it, so the change counts only as an
        // advance.
        QTest::newRow("moved to a cancelled status")
            << QList{changed(u"To Do"_qs, u"Won't Do"_qs)} << false << true << false;
        // One finishing change within the period is enough, even when a later one reopens the
        // issue. Being done also keeps it out of the advanced list.
        QTest::newRow("finished then reopened")
            << QList{changed(u"In Progress"_qs, u"Done"_qs, 1), changed(u"Done"_qs, u"In Progress"_qs, 2)}
            << true << false << false;
        QTest::newRow("moved without finishing")
            << QList{changed(u"To Do"_qs, u"In Progress"_qs)} << false << true << false;
        // A status found in no list is not taken for a finished one, so the change is a plain
        // move.
        QTest::newRow("moved to an unknown status")
            << QList{changed(std::nullopt, u"Quelque part"_qs)} << false << true << false;
        QTest::newRow("created only") << QList{created()} << false << false << true;
        // Created is independent of the other two: this issue is in two lists at once, and the
        // next row pairs created with advanced. No row is both done and advanced.
        QTest::newRow("created and finished")
            << QList{created(), changed(u"To Do"_qs, u"Done"_qs, 1)} << true << false << true;
        QTest::newRow("created and moved")
            << QList{created(), changed(u"To Do"_qs, u"In Progress"_qs, 1)} << false << true << true;
        // A reassignment is activity, yet it puts the issue in none of the three lists.
        QTest::newRow("reassigned only") << QList{reassigned(u"Marie Curie"_qs)} << false << false << false;
        QTest::newRow("no event") << QList<ActivityEvent>() << false << false << false;
    }

    void summary_classifiesEachIssueByItsEvents()
    {
        QFETCH(QList<ActivityEvent>, events);
        QFETCH(bool, done);
        QFETCH(bool, advanced);
        QFETCH(bool, created);
        StoreHarness harness;
        const auto store =
            activityStore(harness, {issue(u"WEB-1"_qs, u"Un ticket"_qs, events)}, activityScope(-1, false));

        const ActivitySummary summary = store->activitySummary();
        // The expected list is either this one key or empty, so a repeated entry fails as well.
        QCOMPARE(keysOf(summary.done), done ? QStringList{u"WEB-1"_qs} : QStringList());
        QCOMPARE(keysOf(summary.advanced), advanced ? QStringList{u"WEB-1"_qs} : QStringList());
        QCOMPARE(keysOf(summary.created), created ? QStringList{u"WEB-1"_qs} : QStringList());
    }

    void summary_listsAnIssueOnceAndKeepsTheVisibleOrder()
    {
        StoreHarness harness;
        // Visible most recent activity first: WEB-2, then WEB-1, then WEB-3.
        const auto store = activityStore(
            harness,
            {issue(u"WEB-1"_qs, u"Un"_qs, {created(1), created(2), changed(u"To Do"_qs, u"Done"_qs, 3)}),
             issue(u"WEB-2"_qs, u"Deux"_qs, {created(4), changed(u"To Do"_qs, u"Done"_qs, 5)}),
             issue(u"WEB-3"_qs, u"Trois"_qs, {created(0)})},
            activityScope(-1, true));
        // The latest events stand at 5, 3 and 0 hours. The issues were given in another order,
        // WEB-1 first, so a summary in input order would fail below.
        QCOMPARE(store->visibleIssues().keys(), (QStringList{u"WEB-2"_qs, u"WEB-1"_qs, u"WEB-3"_qs}));

        const ActivitySummary summary = store->activitySummary();
        QCOMPARE(keysOf(summary.done), (QStringList{u"WEB-2"_qs, u"WEB-1"_qs}));
        // WEB-1 has two creation events and is still listed once.
        QCOMPARE(keysOf(summary.created), (QStringList{u"WEB-2"_qs, u"WEB-1"_qs, u"WEB-3"_qs}));
        QVERIFY(summary.advanced.isEmpty());
    }

    void summary_countsPeopleByDisplayName()
    {
        StoreHarness harness;
        const JiraUser marie = person(u"a1"_qs, u"Marie Curie"_qs);
        // The same name under another id: people are counted by name, so the two make one entry in
        // the set.
        const JiraUser otherMarie = person(u"a2"_qs, u"Marie Curie"_qs);
        const JiraUser paul = person(u"a3"_qs, u"Paul Martin"_qs);
        const auto store = activityStore(
            harness,
            {issue(u"WEB-1"_qs, u"Un"_qs,
                   {created(0, marie), reassigned(u"Zoé Roux"_qs, 1, paul),
                    changed(u"To Do"_qs, u"Done"_qs, 2)}),
             issue(u"WEB-2"_qs, u"Deux"_qs, {changed(u"To Do"_qs, u"In Progress"_qs, 0, otherMarie)})},
            activityScope(-1, true));

        // The assignee an event names is no author; an event without author adds nobody.
        QCOMPARE(store->activitySummary().people, (QSet<QString>{u"Marie Curie"_qs, u"Paul Martin"_qs}));
    }

    void summary_followsTheVisibleList()
    {
        StoreHarness harness;
        const auto store = activityStore(
            harness,
            {issue(u"WEB-1"_qs, u"Export des factures"_qs, {changed(u"To Do"_qs, u"Done"_qs)}, std::nullopt,
                   IssueStatus(u"9"_qs, u"Done"_qs, u"done"_qs)),
             issue(u"WEB-2"_qs, u"Page d'accueil"_qs, {changed(u"To Do"_qs, u"In Progress"_qs, 1)})},
            activityScope(-1, false));
        QSignalSpy changedSpy(store.get(), &AppStore::activitySummaryChanged);

        // Completed issues stay visible in an activity scope, so they still count.
        store->setShowCompleted(false);
        QCOMPARE(keysOf(store->activitySummary().done), QStringList{u"WEB-1"_qs});

        // Only WEB-1 has this text in its title. WEB-2 leaves the visible list, and with it the
        // advanced list and the recap.
        store->setFilterText(u"factures"_qs);
        QVERIFY(changedSpy.count() > 0);
        const ActivitySummary filtered = store->activitySummary();
        QCOMPARE(keysOf(filtered.done), QStringList{u"WEB-1"_qs});
        QVERIFY(filtered.advanced.isEmpty());
        store->copyActivityRecap();
        QVERIFY(!harness.copied.last().contains(u"WEB-2"_qs));
    }

    void recap_writesTheTeamPeriodAsMarkdown()
    {
        StoreHarness harness;
        const JiraUser marie = person(u"a1"_qs, u"Marie Curie"_qs);
        const JiraUser paul = person(u"a2"_qs, u"Paul Martin"_qs);
        const auto store =
            activityStore(harness,
                          {issue(u"WEB-1"_qs, u"Corriger la connexion"_qs,
                                 {changed(u"To Do"_qs, u"In Progress"_qs, 1, marie),
                                  changed(u"In Progress"_qs, u"Livré"_qs, 20, marie)},
                                 marie),
                           issue(u"WEB-2"_qs, u"Page d'accueil"_qs,
                                 {changed(u"To Do"_qs, u"In Progress"_qs, 2, paul),
                                  changed(u"In Progress"_qs, u"In Review"_qs, 3, paul),
                                  changed(u"In Review"_qs, u"Blocked"_qs, 4, paul)},
                                 paul),
                           issue(u"WEB-3"_qs, u"Nouvelle API"_qs, {created(30, paul)}, std::nullopt)},
                          activityScope(-1, true));
        // The latest events stand at 30, 20 and 4 hours, which gives this order whatever the order
        // of input.
        QCOMPARE(store->visibleIssues().keys(), (QStringList{u"WEB-3"_qs, u"WEB-1"_qs, u"WEB-2"_qs}));

        store->copyActivityRecap();

        // Sections come as finished, advanced, created. The move of WEB-2 runs from its first
        // earlier status to its last new one, so In Progress and In Review are left out, and known
        // English names are written in French. The name at the end is the assignee's first name:
        // WEB-3 has none, although Paul created it.
        QCOMPARE(harness.copied, QStringList{u"## Semaine dernière (équipe) — du 10 mars au 16 mars 2025\n"
                                             "\n"
                                             "**✅ Terminés (1)**\n"
                                             "- WEB-1 Corriger la connexion — Marie\n"
                                             "\n"
                                             "**🔄 Avancés (1)**\n"
                                             "- WEB-2 Page d'accueil _(À faire → Bloqué)_ — Paul\n"
                                             "\n"
                                             "**🆕 Créés (1)**\n"
                                             "- WEB-3 Nouvelle API"_qs});
        // Copying is confirmed by a single toast of the ordinary kind.
        QCOMPARE(store->toasts().size(), 1);
        QCOMPARE(store->toasts().first().message, u"Récap copié"_qs);
        QVERIFY(!store->toasts().first().isError);
    }

    void recap_movementAndNames_data()
    {
        QTest::addColumn<Issue>("advanced");
        QTest::addColumn<bool>("teamWide");
        QTest::addColumn<QString>("line");

        const JiraUser zoe = person(u"z"_qs, u"Zoé Roux"_qs);
        // An unknown earlier status is written as "?". The issue has an assignee, but a personal
        // recap leaves the name out.
        QTest::newRow("no previous status")
            << issue(u"WEB-7"_qs, u"Tri"_qs, {changed(std::nullopt, u"In Progress"_qs)}, zoe) << false
            << u"- WEB-7 Tri _(? → En cours)_"_qs;
        // The start comes from the event at hour 1 and the end from the one at hour 3, so the
        // missing earlier status at hour 2 does not show.
        QTest::newRow("first previous, last new")
            << issue(u"WEB-7"_qs, u"Tri"_qs,
                     {changed(u"Backlog"_qs, u"To Do"_qs, 1), changed(std::nullopt, u"In Progress"_qs, 2),
                      changed(u"In Progress"_qs, u"In Review"_qs, 3)})
            << false << u"- WEB-7 Tri _(Backlog → En revue)_"_qs;
        // Neither name is in the project's list or among the translated ones, so both are written
        // as the events give them.
        QTest::newRow("status unknown to every list keeps its name")
            << issue(u"WEB-7"_qs, u"Tri"_qs, {changed(u"Spécifié"_qs, u"Chiffré"_qs)}) << false
            << u"- WEB-7 Tri _(Spécifié → Chiffré)_"_qs;
        QTest::newRow("personal recap names nobody")
            << issue(u"WEB-7"_qs, u"Tri"_qs, {changed(u"To Do"_qs, u"In Progress"_qs)}, zoe) << false
            << u"- WEB-7 Tri _(À faire → En cours)_"_qs;
        // The same issue as in the row before with only the team flag changed, so the added name
        // comes from that flag alone.
        QTest::newRow("team recap names the assignee's first name")
            << issue(u"WEB-7"_qs, u"Tri"_qs, {changed(u"To Do"_qs, u"In Progress"_qs)}, zoe) << true
            << u"- WEB-7 Tri _(À faire → En cours)_ — Zoé"_qs;
        // Without an assignee the dash goes too, not just the name.
        QTest::newRow("team recap of an unassigned issue")
            << issue(u"WEB-7"_qs, u"Tri"_qs, {changed(u"To Do"_qs, u"In Progress"_qs)}) << true
            << u"- WEB-7 Tri _(À faire → En cours)_"_qs;
    }

    void recap_movementAndNames()
    {
        QFETCH(Issue, advanced);
        QFETCH(bool, teamWide);
        QFETCH(QString, line);
        StoreHarness harness;
        const auto store = activityStore(harness, {advanced}, activityScope(-1, teamWide));

        store->copyActivityRecap();

        QCOMPARE(harness.copied.size(), 1);
        const QStringList lines = harness.copied.first().split(u'\n');
        // Title, blank line, section heading and one item make four lines, so no other section was
        // written. A failed QCOMPARE leaves the function, which keeps the indexes below within
        // range.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2], u"**🔄 Avancés (1)**"_qs);
        QCOMPARE(lines[3], line);
    }

    void recap_ofAPeriodWithoutActivity()
    {
        StoreHarness harness;
        const auto store = activityStore(harness, {}, activityScope(0, false));

        store->copyActivityRecap();

        // Offset 0 is the harness's current week. The title has no "(équipe)" because the scope is
        // personal, and a sentence takes the place of the sections when there is nothing to list.
        QCOMPARE(
            harness.copied,
            QStringList{
                u"## Cette semaine — du 17 mars au 23 mars 2025\n\n_Aucune activité sur la période._"_qs});
    }

    void recap_doesNothingOutsideAnActivityScope_data()
    {
        QTest::addColumn<IssueScope>("scope");
        QTest::newRow("my issues") << IssueScope::myIssues();
        QTest::newRow("reported") << IssueScope::reported();
        QTest::newRow("project") << IssueScope::project(u"WEB"_qs, ProjectView::all);
    }

    void recap_doesNothingOutsideAnActivityScope()
    {
        QFETCH(IssueScope, scope);
        StoreHarness harness;
        const auto store = activityStore(
            harness, {issue(u"WEB-1"_qs, u"Un"_qs, {changed(u"To Do"_qs, u"Done"_qs)})}, std::move(scope));
        // The summary is filled in these scopes too, so there would be something to write; it is
        // the scope alone that stops the copy.
        QCOMPARE(store->activitySummary().done.size(), 1);

        store->copyActivityRecap();

        // Nothing is copied and no toast appears, since a confirmation would announce a text that
        // was not written.
        QVERIFY(harness.copied.isEmpty());
        QVERIFY(store->toasts().isEmpty());
    }

    // A status changed here shows in the counts and the recap at once, as in the row, in a period that holds
    // the change; a refusal takes it out again.
    void recap_followsAStatusChangeAtOnce_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shownLine");
        QTest::addColumn<QString>("endLine");

        const QString advanced = u"- WEB-1 Corriger la connexion _(À faire → En cours)_"_qs;
        // A finished issue is listed without its movement, which is how the two lines are told
        // apart.
        const QString finished = u"- WEB-1 Corriger la connexion"_qs;
        // The third value is the line expected right after the change, the fourth the one expected
        // once the backend has answered. A refusal is the row where they differ: the finished line
        // gives way to the advanced one.
        QTest::newRow("this week, accepted") << 0 << true << finished << finished;
        QTest::newRow("this week, refused") << 0 << false << finished << advanced;
        QTest::newRow("last week holds nothing of today") << -1 << true << advanced << advanced;
    }
    void recap_followsAStatusChangeAtOnce()
    {
        QFETCH(int, offset);
        QFETCH(bool, accepted);
        QFETCH(QString, shownLine);
        QFETCH(QString, endLine);
        const QString finished = u"- WEB-1 Corriger la connexion"_qs;
        StoreHarness harness;
        StoreInSession store(harness);
        const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
        const IssueStatus delivered(u"5"_qs, u"Livré"_qs, u"done"_qs);
        store.setProjectStatuses(
            {{u"WEB"_qs, {IssueStatus(u"1"_qs, u"À faire"_qs, u"new"_qs), inProgress, delivered}}});
        // With offset 0 the event below is moved by 7 * 24 = 168 hours, to Wednesday 19 March,
        // inside this week. With -1 it stays on 12 March, inside last week.
        store.setScope(activityScope(offset, false));
        // Moved the day before in this week's list, last Wednesday in last week's.
        store.setIssues({issue(u"WEB-1"_qs, u"Corriger la connexion"_qs,
                               {changed(u"À faire"_qs, u"En cours"_qs, offset == 0 ? 7 * 24 : 0)},
                               std::nullopt, inProgress)});
        // Created after the setup, so the signals sent while the store was being filled are not
        // counted.
        QSignalSpy changedSpy(&store, &AppStore::activitySummaryChanged);
        // Copies the recap afresh at each call and takes its fourth line, the first item under the
        // first heading. value(3) gives an empty string when the recap is shorter, so the
        // comparison fails instead of reading past the end.
        const auto recapLine = [&] {
            store.copyActivityRecap();
            return harness.copied.last().split(u'\n').value(3);
        };

        // The backend has answered nothing when the next checks run, so they see the change the
        // store makes on its own.
        store.setStatus(delivered, {u"WEB-1"_qs});
        QVERIFY(changedSpy.count() > 0);
        QCOMPARE(recapLine(), shownLine);
        QCOMPARE(store.activitySummary().done.size(), shownLine == finished ? 1 : 0);

        // A status change takes two requests in turn: "transitions" asks which moves are possible,
        // then "perform" carries one out. Each is held until answered here, so the case waits for
        // it to arrive before taking it.
        QTRY_COMPARE(harness.backend->held(u"transitions"_qs).size(), 1);
        // The one transition offered leads to the wanted status, which lets the store go on to the
        // second request.
        harness.backend->answer(harness.backend->held(u"transitions"_qs).first(),
                                QList<WorkflowTransition>{{u"t5"_qs, u"Livrer"_qs, delivered}});
        QTRY_COMPARE(harness.backend->held(u"perform"_qs).size(), 1);
        if (accepted) {
            // Prepared before the change is accepted, so a further "transitions" request gets an
            // empty list at once instead of being held, and the store can become idle.
            harness.backend->willAnswer(u"transitions"_qs, QList<WorkflowTransition>{});
            harness.backend->answer(harness.backend->held(u"perform"_qs).first());
        } else {
            harness.backend->fail(harness.backend->held(u"perform"_qs).first(),
                                  JiraError::http(409, u"Conflit"_qs));
        }
        // Until the store is idle the recap may still show the immediate change, whatever the
        // answer was.
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(recapLine(), endLine);
        QCOMPARE(store.activitySummary().done.size(), endLine == finished ? 1 : 0);
        // The issue is in exactly one of the two lists at the end. After a refusal the earlier
        // move to "En cours" is still in the period, so it counts as advanced again.
        QCOMPARE(store.activitySummary().advanced.size(), endLine == finished ? 0 : 1);
    }
};

// Store and recap are tested without a widget, so a core application is enough; its event loop is
// still needed for the requests.
QTEST_GUILESS_MAIN(ActivityRecapTest)
#include "tst_activityrecap.moc"
