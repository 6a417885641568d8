/*
 * Checks the store's setStatus from request to settled result. The store shows the wanted status
 * at once, reads the transitions the backend offers, picks one, performs it, and reads the
 * transitions again for its cache. A failure of the first read, the choice or the performing puts
 * the old status and change time back, while a failed second read does not. The tests script the
 * answers in that order, or leave calls held and settle them by number to look at the steps
 * between.
 */
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

const IssueStatus todo(u"1"_qs, u"À faire"_qs, u"new"_qs);
// This status and the three review statuses below share the same third argument, yet they are not
// one group: going from inProgress to inReview is a real change in these tests, while going from
// inReview to codeReview sends nothing.
const IssueStatus inProgress(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs);
const IssueStatus inReview(u"4"_qs, u"En revue"_qs, u"indeterminate"_qs);
const IssueStatus codeReview(u"41"_qs, u"Code review"_qs, u"indeterminate"_qs);
// Counts as a review status although its name shares no word with the two above: it is chosen when
// codeReview is wanted and not offered.
const IssueStatus peerReview(u"42"_qs, u"Relecture"_qs, u"indeterminate"_qs);
const IssueStatus done(u"5"_qs, u"Terminé"_qs, u"done"_qs);

const QDateTime lastChange(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);

WorkflowTransition leadingTo(const IssueStatus &status)
{
    // The id is derived from the target, so expected values can be read off: inReview has the id 4
    // and its transition is "t4".
    return WorkflowTransition{u"t"_qs + status.id(), u"Vers "_qs + status.name(), status};
}

Issue issueIn(const QString &key, const IssueStatus &status)
{
    Issue issue;
    issue.id = u"id-"_qs + key;
    issue.key = key;
    issue.summary = u"Ticket "_qs + key;
    issue.projectKey = key.section(u'-', 0, 0);
    issue.status = status;
    // A fixed old time, which lets a test see whether the change time was stamped with the harness
    // clock or put back.
    issue.updated = lastChange;
    return issue;
}

// The message names the wanted status and not the current one, so the caller passes the name of
// the target.
QString unavailable(const QString &statusName)
{
    return u"Le workflow Jira ne permet pas de passer à « "_qs + statusName +
           u" » depuis le statut actuel."_qs;
}

QStringList toastMessages(const AppStore &store)
{
    QStringList messages;
    for (const Toast &toast : store.toasts()) {
        // Toasts that are no errors or carry another symbol are skipped, so tests that expect
        // silence look at toasts() itself.
        if (toast.isError && toast.symbol == u"exclamationmark.triangle.fill")
            messages.append(toast.message);
    }
    return messages;
}

// The issue as each of the three observed copies holds it.
QList<Issue> copiesOf(const AppStore &store, const QString &key)
{
    // A collection without the key adds nothing, so the result is shorter than three when a test
    // fills fewer collections.
    QList<Issue> copies;
    for (const Issue &issue : store.issues()) {
        if (issue.key == key)
            copies.append(issue);
    }
    if (store.details().contains(key))
        copies.append(store.details().value(key));
    for (const Issue &issue : store.myOpenIssues()) {
        if (issue.key == key)
            copies.append(issue);
    }
    return copies;
}

using Transitions = QList<WorkflowTransition>;

} // namespace

class TransitionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitionIsChosenByIdThenByGroup_data()
    {
        QTest::addColumn<Transitions>("offered");
        QTest::addColumn<IssueStatus>("wanted");
        QTest::addColumn<QString>("performed");
        QTest::addColumn<QString>("endStatus");

        // A match on the exact status id beats the order of the list: codeReview is in the right
        // group and comes first, but "t4" is performed.
        QTest::newRow("the status's own id beats an earlier one of its group")
            << Transitions{leadingTo(codeReview), leadingTo(inReview)} << inReview << "t4"
            << "4";
        // No offered target has the id 4, so the group decides and its first member wins, "t41".
        // The issue then ends in that transition's target, 41, and not in the status that was
        // asked for.
        QTest::newRow("the first of two of the group, ending in its target")
            << Transitions{leadingTo(todo), leadingTo(codeReview), leadingTo(peerReview)} << inReview << "t41"
            << "41";
        // Status 41 is not offered but 42 is of its group, so "t42" is taken; done comes first in
        // the list and is passed over.
        QTest::newRow("the only one of the group")
            << Transitions{leadingTo(done), leadingTo(peerReview)} << codeReview << "t42"
            << "42";
        QTest::newRow("an id match alone") << Transitions{leadingTo(todo), leadingTo(done)} << done << "t5"
                                           << "5";
    }
    void transitionIsChosenByIdThenByGroup()
    {
        QFETCH(Transitions, offered);
        QFETCH(IssueStatus, wanted);
        QFETCH(QString, performed);
        QFETCH(QString, endStatus);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        store.setDetails({{"WEB-1", issueIn("WEB-1", inProgress)}});
        store.setMyOpenIssues({issueIn("WEB-1", inProgress)});
        // The two scripts for this operation are used in order: the first feeds the choice, the
        // second the read made after the transition. Their contents differ, so the cache check can
        // tell which one was kept.
        harness.backend->willAnswer("transitions", offered);
        harness.backend->willAnswer("perform");
        harness.backend->willAnswer("transitions", Transitions{leadingTo(todo)});

        store.setStatus(wanted, {"WEB-1"});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(harness.backend->operations(), QStringList({"transitions", "perform", "transitions"}));
        const FakeIssueService::Call perform = harness.backend->calls().at(1);
        // Argument 0 of a perform call is the transition and argument 1 the issue key.
        QCOMPARE(perform.arguments.at(0).value<WorkflowTransition>().id, performed);
        QCOMPARE(perform.arguments.at(1).toString(), "WEB-1");
        const QList<Issue> copies = copiesOf(store, "WEB-1");
        QCOMPARE(copies.size(), 3);
        for (const Issue &copy : copies)
            QCOMPARE(copy.status.id(), endStatus);
        // The list offered before the change belonged to the old status, so the cache must hold
        // the second answer.
        QCOMPARE(store.transitions().value("WEB-1"), Transitions{leadingTo(todo)});
        QVERIFY(store.toasts().isEmpty());
    }

    void theNewStatusShowsBeforeTheBackendAnswers()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", todo)});
        store.setDetails({{"WEB-1", issueIn("WEB-1", todo)}});

        store.setStatus(done, {"WEB-1"});

        // The first read is still held, so what the copies show here is the optimistic change. Two
        // collections were filled, so the loop sees two copies.
        QCOMPARE(harness.backend->held("transitions").size(), 1);
        for (const Issue &copy : copiesOf(store, "WEB-1")) {
            QCOMPARE(copy.status, done);
            // The optimistic change is stamped with the harness clock, which has not moved since
            // the request.
            QCOMPARE(copy.updated, harness.time.now());
        }
    }

    void aConfirmedChangeKeepsTheTimeOfTheOptimisticChange()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", todo)});
        // Taken before the request, since the clock moves on while the change is in flight.
        const QDateTime shown = harness.time.now();

        store.setStatus(done, {"WEB-1"});
        harness.time.advance(90s);
        harness.backend->answer(harness.backend->held("transitions").first(), Transitions{leadingTo(done)});
        // The perform call appears once the loop has turned, so its number cannot be taken right
        // after the read is answered.
        QVERIFY(QTest::qWaitFor([&] { return !harness.backend->held("perform").isEmpty(); }));
        harness.backend->answer(harness.backend->held("perform").first());
        // Must be scripted before the loop turns again: the second read would otherwise be held
        // and the store would not become idle.
        harness.backend->willAnswer("transitions", Transitions{});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issues().first().status, done);
        QCOMPARE(store.issues().first().updated, shown);
        // Guards the comparison above: had the clock not moved, a second stamp on confirmation
        // would go unnoticed.
        QVERIFY(shown != harness.time.now());
    }

    void everyFailurePointRestoresStatusAndTime_data()
    {
        QTest::addColumn<QString>("failingAt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("reading the transitions")
            << "transitions" << JiraError::http(503, "indisponible").localizedDescription()
            << QStringList{"transitions"};
        // With no fitting transition there is nothing to perform, so the calls stop after the read
        // and the message comes from the store, not from a backend error.
        QTest::newRow("no transition to the status or its group")
            << "choice" << unavailable("Terminé") << QStringList{"transitions"};
        QTest::newRow("performing the transition")
            << "perform" << JiraError::http(400, "champ requis").localizedDescription()
            << QStringList{"transitions", "perform"};
    }
    void everyFailurePointRestoresStatusAndTime()
    {
        QFETCH(QString, failingAt);
        QFETCH(QString, message);
        QFETCH(QStringList, sent);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        store.setDetails({{"WEB-1", issueIn("WEB-1", inProgress)}});
        store.setMyOpenIssues({issueIn("WEB-1", inProgress)});
        // Set beforehand and different from the lists scripted below, so the test can see that a
        // failed change leaves the cache alone, even where the first read succeeded.
        const QMap<QString, Transitions> cached{{"WEB-1", {leadingTo(todo)}}};
        store.setTransitions(cached);
        if (failingAt == "transitions") {
            harness.backend->willFail("transitions", JiraError::http(503, "indisponible"));
        } else if (failingAt == "choice") {
            // Neither target has the id of done or belongs to its group, so no choice is possible.
            harness.backend->willAnswer("transitions", Transitions{leadingTo(todo), leadingTo(inReview)});
        } else {
            harness.backend->willAnswer("transitions", Transitions{leadingTo(done)});
            harness.backend->willFail("perform", JiraError::http(400, "champ requis"));
        }

        store.setStatus(done, {"WEB-1"});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        const QList<Issue> copies = copiesOf(store, "WEB-1");
        QCOMPARE(copies.size(), 3);
        // Status and time are checked together because the optimistic change altered both.
        for (const Issue &copy : copies) {
            QCOMPARE(copy.status, inProgress);
            QCOMPARE(copy.updated, lastChange);
        }
        QCOMPARE(toastMessages(store), QStringList{message});
        QCOMPARE(store.transitions(), cached);
        QCOMPARE(harness.backend->operations(), sent);
    }

    void anEmptyListOfTransitionsNamesTheWantedStatus()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        // An empty list ends like a list without a match: the status goes back, the toast names
        // the wanted status and nothing is performed.
        harness.backend->willAnswer("transitions", Transitions{});

        store.setStatus(inReview, {"WEB-1"});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issues().first().status, inProgress);
        QCOMPARE(
            toastMessages(store),
            QStringList{"Le workflow Jira ne permet pas de passer à « En revue » depuis le statut actuel."});
        QCOMPARE(harness.backend->operations(), QStringList{"transitions"});
    }

    void aCancelledChangeIsRestoredSilently()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        harness.backend->willAnswer("transitions", Transitions{leadingTo(done)});
        // A cancellation restores the issue just as a refusal does, but without a toast.
        harness.backend->willFail("perform", Cancelled());

        store.setStatus(done, {"WEB-1"});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issues().first().status, inProgress);
        QCOMPARE(store.issues().first().updated, lastChange);
        QVERIFY(store.toasts().isEmpty());
    }

    void aFailedSecondReadDropsTheCachedTransitions()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        // The entry for WEB-2 shows that dropping one key leaves the other in place.
        store.setTransitions({{"WEB-1", {leadingTo(done)}}, {"WEB-2", {leadingTo(todo)}}});
        harness.backend->willAnswer("transitions", Transitions{leadingTo(done)});
        harness.backend->willAnswer("perform");
        // By the time this read fails the transition has been performed, so the new status stays
        // and no toast appears. The cached list described the old status, so it is dropped rather
        // than kept.
        harness.backend->willFail("transitions", JiraError::http(500, "panne"));

        store.setStatus(done, {"WEB-1"});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issues().first().status, done);
        QVERIFY(!store.transitions().contains("WEB-1"));
        QCOMPARE(store.transitions().value("WEB-2"), Transitions{leadingTo(todo)});
        QVERIFY(store.toasts().isEmpty());
    }

    void fiveIssuesTwoRefusedEndWithThreeChangedAndTwoToasts()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        const QStringList keys{"WEB-1", "WEB-2", "WEB-3", "WEB-4", "WEB-5"};
        QList<Issue> issues;
        for (const QString &key : keys)
            issues.append(issueIn(key, inProgress));
        store.setIssues(issues);

        store.setStatus(done, keys);

        // One task per issue, each waiting for its own transitions.
        const QList<int> reads = harness.backend->held("transitions");
        QCOMPARE(reads.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // The key is looked up through the call number, so the test does not assume that the
            // reads were started in the order of the keys.
            const QString key = harness.backend->calls().at(reads[i]).arguments.at(0).toString();
            const bool forbidden = key == "WEB-2" || key == "WEB-4";
            harness.backend->answer(reads[i],
                                    forbidden ? Transitions{leadingTo(todo)} : Transitions{leadingTo(done)});
        }
        QVERIFY(QTest::qWaitFor([&] { return harness.backend->held("perform").size() == 3; }));
        for (const int perform : harness.backend->held("perform"))
            harness.backend->answer(perform);
        // The second reads have the same operation name as the first ones. Those are all settled
        // by now, so the three held here are the new ones.
        QVERIFY(QTest::qWaitFor([&] { return harness.backend->held("transitions").size() == 3; }));
        for (const int read : harness.backend->held("transitions"))
            harness.backend->answer(read, Transitions{leadingTo(todo)});
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QStringList changed;
        QStringList restored;
        // The conditional yields one of the two lists by reference, so append acts on the chosen
        // one. The keys come out in the order of the store's list.
        for (const Issue &issue : store.issues())
            (issue.status == done ? changed : restored).append(issue.key);
        QCOMPARE(changed, QStringList({"WEB-1", "WEB-3", "WEB-5"}));
        QCOMPARE(restored, QStringList({"WEB-2", "WEB-4"}));
        // Both refusals give the same text and still make two toasts, one per issue.
        QCOMPARE(toastMessages(store), QStringList({unavailable("Terminé"), unavailable("Terminé")}));
        // The map returns its keys sorted, so the order is fixed whatever the order of the
        // answers. The refused issues must have no entry.
        QCOMPARE(store.transitions().keys(), QStringList({"WEB-1", "WEB-3", "WEB-5"}));
    }

    void aRepeatedRequestWhileOneIsPendingSendsNothing()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});

        store.setStatus(inReview, {"WEB-1"});
        // The first request has already put the issue in inReview on screen. The repeats ask for
        // nothing new and must start no task.
        store.setStatus(inReview, {"WEB-1"});
        // Another status of the same group counts as the one already asked for.
        store.setStatus(codeReview, {"WEB-1"});

        QCOMPARE(harness.backend->operations(), QStringList{"transitions"});
        QCOMPARE(store.runningTasks(), 1);
        harness.backend->answer(harness.backend->held("transitions").first(),
                                Transitions{leadingTo(inReview)});
        harness.backend->willAnswer("perform");
        harness.backend->willAnswer("transitions", Transitions{});
        QVERIFY(StoreHarness::waitUntilIdle(store));
        // Three requests end in a single sequence of read, perform and second read.
        QCOMPARE(harness.backend->operations(), QStringList({"transitions", "perform", "transitions"}));
    }

    void nothingIsSentWhenNothingWouldChange_data()
    {
        QTest::addColumn<IssueStatus>("current");
        QTest::addColumn<IssueStatus>("wanted");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("withBackend");
        // Here the group decides and not the id: 4 and 41 count as the same state, although the id
        // comes first when a transition is chosen.
        QTest::newRow("another status of the same group")
            << inReview << codeReview << QStringList{"WEB-1"} << true;
        QTest::newRow("the same status") << done << done << QStringList{"WEB-1"} << true;
        QTest::newRow("a key the store does not hold") << todo << done << QStringList{"WEB-9"} << true;
        QTest::newRow("no key") << todo << done << QStringList{} << true;
        QTest::newRow("no backend") << todo << done << QStringList{"WEB-1"} << false;
    }
    void nothingIsSentWhenNothingWouldChange()
    {
        QFETCH(IssueStatus, current);
        QFETCH(IssueStatus, wanted);
        QFETCH(QStringList, keys);
        QFETCH(bool, withBackend);
        StoreHarness harness;
        StoreInSession store(harness);
        // The harness keeps its own backend, so the check for an empty call list still has
        // something to look at in this row.
        if (!withBackend)
            store.setService(nullptr);
        store.setIssues({issueIn("WEB-1", current)});
        // Created after setIssues, whose own signal would otherwise be counted.
        QSignalSpy issuesChanged(&store, &AppStore::issuesChanged);

        store.setStatus(wanted, keys);

        QCOMPARE(store.runningTasks(), 0);
        QVERIFY(harness.backend->calls().isEmpty());
        QCOMPARE(issuesChanged.count(), 0);
        // Compared as a whole, so a change time stamped without a change of status would show as
        // well.
        QCOMPARE(store.issues().first(), issueIn("WEB-1", current));
    }

    void aFailureLeavesALaterChangeOfTheIssue()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});
        store.setDetails({{"WEB-1", issueIn("WEB-1", inProgress)}});

        store.setStatus(done, {"WEB-1"});
        // A reload brings the issue as someone else has just moved it.
        Issue reloaded = issueIn("WEB-1", todo);
        // A later time as well as another status, so the reloaded issue differs in both from the
        // optimistic copy and from the one before it.
        reloaded.updated = lastChange.addDays(1);
        // The list is reloaded while the detail cache still holds the optimistic done. Rollback is
        // therefore decided per copy: the list keeps the reloaded issue, and the detail copy gets
        // inProgress and its old time back.
        store.setIssues({reloaded});
        harness.backend->fail(harness.backend->held("transitions").first(), JiraError::http(500, "panne"));
        QVERIFY(StoreHarness::waitUntilIdle(store));

        QCOMPARE(store.issues().first(), reloaded);
        QCOMPARE(store.details().value("WEB-1").status, inProgress);
        QCOMPARE(store.details().value("WEB-1").updated, lastChange);
        // The failure is still reported, although one of the copies was left as it was.
        QCOMPARE(store.toasts().size(), 1);
    }

    void anAnswerOfAnEndedSessionLandsNowhere_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("refused") << false;
        QTest::newRow("performed") << true;
    }
    void anAnswerOfAnEndedSessionLandsNowhere()
    {
        QFETCH(bool, succeeds);
        StoreHarness harness;
        StoreInSession store(harness);
        store.setIssues({issueIn("WEB-1", inProgress)});

        store.setStatus(done, {"WEB-1"});
        // Ends the session while the read is in flight. The fake backend still holds that call, so
        // its answer can arrive afterwards.
        store.resetData();
        // Another site that also has a WEB-1.
        store.setIssues({issueIn("WEB-1", todo)});
        const int read = harness.backend->held("transitions").first();
        // The later steps are scripted too, so a store that carried on after the reset would run
        // to its end and show its effect below instead of waiting on a held call.
        if (succeeds) {
            harness.backend->answer(read, Transitions{leadingTo(done)});
            harness.backend->willAnswer("perform");
            harness.backend->willAnswer("transitions", Transitions{leadingTo(todo)});
        } else {
            harness.backend->fail(read, JiraError::http(500, "panne"));
        }
        QVERIFY(StoreHarness::waitUntilIdle(store));

        // The key is the same in both sessions, so a late result could be matched to the wrong
        // issue. It must become neither done nor inProgress, the status a rollback would bring
        // back.
        QCOMPARE(store.issues().first(), issueIn("WEB-1", todo));
        QVERIFY(store.toasts().isEmpty());
        QVERIFY(store.transitions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TransitionsTest)
#include "tst_transitions.moc"
