/*
 * Runs an AppStore against a fake backend and checks what it keeps of issue details, comments,
 * project metadata and transitions. A request either stays held until the test answers it, which
 * lets the test choose the order of the replies, or takes a result prepared with willAnswer or
 * willFail. Once a held call is answered, the event loop must turn before the store is compared,
 * through settle() or a QTRY macro. QCoro::waitFor suits a load whose requests all have results.
 * Each test makes its own harness first and then the store that uses it, so nothing carries over
 * from one to the next.
 */
#include "platform/Failure.h"
#include "services/JiraError.h"
#include "store/AppStore.h"
#include "support/LargeDocuments.h"
#include "support/StoreHarness.h"
#include "support/StoreInSession.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// An answer can resume work that queues more events, so a single turn may not be enough.
// processEvents() does not wait for events to come, so this covers work that is ready, not work
// that depends on time passing.
void settle()
{
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

// A one-paragraph document.
ADFNode documentSaying(const QString &text)
{
    // Built from the inside out: each parent's list takes a copy of its child, so a child must be
    // complete before it is put in place.
    ADFNode run;
    run.setType(QStringLiteral("text"));
    run.setText(text);
    ADFNode paragraph;
    paragraph.setType(QStringLiteral("paragraph"));
    paragraph.setContent(QList<ADFNode>{run});
    ADFNode document;
    document.setType(QStringLiteral("doc"));
    document.setVersion(1);
    document.setContent(QList<ADFNode>{paragraph});
    return document;
}

// A record as the list gives it, without description or details. The id is derived from the key
// ("A-1" gives "id-A-1"), so the list copy and the full copy of one key carry the same id.
Issue listIssue(const QString &key, const QString &projectKey, const QString &summary)
{
    Issue issue;
    issue.id = QStringLiteral("id-") + key;
    issue.key = key;
    issue.summary = summary;
    issue.projectKey = projectKey;
    issue.status = IssueStatus(QStringLiteral("1"), QStringLiteral("To Do"), QStringLiteral("new"));
    return issue;
}

// The id follows from the name, so two attachments built from the same name compare equal.
Attachment attachmentNamed(const QString &name)
{
    Attachment attachment;
    attachment.id = QStringLiteral("att-") + name;
    attachment.filename = name;
    return attachment;
}

// Starts from the list record, so a full issue differs from it only in the fields set here. Its
// sub-issue takes its key from the parent: "A-1" gives "A-1-S".
Issue fullIssue(const QString &key, const QString &projectKey, const QString &summary)
{
    Issue issue = listIssue(key, projectKey, summary);
    issue.hasDetails = true;
    issue.description = documentSaying(QStringLiteral("Description"));
    issue.attachments = {attachmentNamed(QStringLiteral("journal.log"))};
    issue.subtasks = {
        IssueRef{QStringLiteral("id-S"), key + QStringLiteral("-S"), QStringLiteral("Sous-tâche"), {}, {}}};
    return issue;
}

// The text serves as the id as well, so comments with different texts are different comments.
Comment commentSaying(const QString &text)
{
    Comment comment;
    comment.id = text;
    comment.body = documentSaying(text);
    return comment;
}

JiraUser user(const QString &id, const QString &name)
{
    return JiraUser{id, name, std::nullopt, std::nullopt};
}

// One name serves as the transition's id, its label and its target status, which keeps comparisons
// down to a single word.
WorkflowTransition transitionTo(const QString &name)
{
    WorkflowTransition transition;
    transition.id = name;
    transition.name = name;
    transition.to = IssueStatus(name, name, QStringLiteral("indeterminate"));
    return transition;
}

// The date is fixed and in UTC, so two events built for the same status are equal on whatever
// machine and day the test runs.
ActivityEvent movedTo(const QString &status)
{
    ActivityEvent event;
    event.date = QDateTime(QDate(2025, 3, 18), QTime(14, 0), Qt::UTC);
    event.kind = ActivityEvent::Status{std::nullopt, status};
    return event;
}

// The refusal shared by the tests; its localizedDescription() is also the text they expect the
// store to show.
const JiraError notFound = JiraError::http(404, QString());

} // namespace

class DetailsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A read that was on its way while the issue was renamed may carry the old title; shown, it would undo
    // the rename on screen although the backend has it. It is dropped, and the issue read again once the
    // rename is answered.
    void aReadThatCrossesAnEditIsReadAgain_data()
    {
        // "editAnsweredFirst" says which of the two held calls gets its answer first,
        // "editRefused" whether the rename then fails.
        QTest::addColumn<bool>("editAnsweredFirst");
        QTest::addColumn<bool>("editRefused");
        QTest::newRow("read answered during the edit") << false << false;
        QTest::newRow("read answered after the edit") << true << false;
        QTest::newRow("read answered during a refused edit") << false << true;
    }

    void aReadThatCrossesAnEditIsReadAgain()
    {
        QFETCH(bool, editAnsweredFirst);
        QFETCH(bool, editRefused);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        store.setIssues({listIssue("A-1", "A", "Avant")});
        auto load = store.loadDetails("A-1");
        // Noted before the rename, so that this very read can be answered later, on either side of
        // the edit's own answer.
        const int firstRead = backend.held("issue").value(0);

        // The new title is shown at once, while the request is still held; the last argument is
        // the title it replaces.
        store.rename("A-1", "Après", QString("Avant"));
        QCOMPARE(store.issue("A-1")->summary, QString("Après"));
        const int edit = backend.held("update").value(0);
        // Settles after answering, so the store has already dealt with the edit when the next step
        // runs.
        const auto answerEdit = [&] {
            if (editRefused)
                backend.fail(edit, notFound);
            else
                backend.answer(edit);
            settle();
        };
        if (editAnsweredFirst)
            answerEdit();
        // The read carries the old title in every row, as if the backend had produced it before
        // the rename reached it.
        backend.answer(firstRead, fullIssue("A-1", "A", "Avant"));
        settle();
        // The old title never comes back over the rename, and nothing read before it is shown.
        if (!editRefused)
            QCOMPARE(store.issue("A-1")->summary, QString("Après"));
        // The whole answer is dropped, not just its title, so the issue has no details yet, even
        // when the edit ends up refused.
        QVERIFY(!store.details().contains("A-1"));
        if (!editAnsweredFirst) {
            // No second read while the edit is on its way: it could cross the edit as well.
            QCOMPARE(backend.held("issue"), QList<int>());
            answerEdit();
        }
        // A refused rename puts the old title back in the list; an accepted one leaves the new
        // title standing.
        const QString expected = editRefused ? QString("Avant") : QString("Après");
        QCOMPARE(store.issue("A-1")->summary, expected);
        // Exactly one new read must be on its way once both answers are in, whichever came first.
        const QList<int> reread = backend.held("issue");
        QCOMPARE(reread.size(), 1);
        backend.answer(reread.first(), fullIssue("A-1", "A", expected));
        settle();
        QVERIFY(store.details().contains("A-1"));
        QCOMPARE(store.details().value("A-1").summary, expected);
        QCOMPARE(store.issue("A-1")->summary, expected);
    }

    void loadsIssueAndCommentsTogetherThenMetadataThenTransitions()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        auto load = store.loadDetails("A-1");
        // Both requests leave during the call itself, before the event loop has turned and before
        // either has an answer.
        QCOMPARE(backend.operations(), (QStringList{"issue", "comments"}));

        backend.answer(backend.held("issue").value(0), fullIssue("A-1", "A", "Panne"));
        settle();
        // The comments are awaited before anything else is asked.
        QCOMPARE(backend.operations(), (QStringList{"issue", "comments"}));
        backend.answer(backend.held("comments").value(0), QList<Comment>{commentSaying("Vu")});
        settle();
        QCOMPARE(backend.operations(),
                 (QStringList{"issue", "comments", "statuses", "assignableUsers", "project"}));
        // The third call is "statuses", and it is made for the project key, not for the issue key
        // given to loadDetails.
        QCOMPARE(backend.calls().at(2).arguments, QVariantList{"A"});

        // Two of the three metadata requests are answered and the project is left out, to show
        // that the transitions wait for the last one.
        backend.answer(backend.held("statuses").value(0), QList<IssueStatus>());
        backend.answer(backend.held("assignableUsers").value(0), QList<JiraUser>());
        settle();
        // Transitions only once the project's metadata is all in.
        QVERIFY(!backend.operations().contains("transitions"));
        backend.answer(backend.held("project").value(0), Project{"1", "A", "Alpha", {}, {}, false});
        settle();
        QCOMPARE(backend.operations().last(), QString("transitions"));
        backend.answer(backend.held("transitions").value(0),
                       QList<WorkflowTransition>{transitionTo("En cours")});
        // The load can finish only now that its six requests have answers; waiting earlier would
        // not have returned.
        QCoro::waitFor(load);

        QCOMPARE(store.details().value("A-1"), fullIssue("A-1", "A", "Panne"));
        QCOMPARE(store.comments().value("A-1"), QList<Comment>{commentSaying("Vu")});
        QCOMPARE(store.transitions().value("A-1"), QList<WorkflowTransition>{transitionTo("En cours")});
        QCOMPARE(store.project("A")->name, QString("Alpha"));
    }

    // Only a first load that is refused shows an error. A cancelled one is no failure to report,
    // and a cached issue stays on show without one.
    void detailErrorOnlyWhenNothingIsCached_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("first load refused") << false << false << true;
        QTest::newRow("first load cancelled") << false << true << false;
        QTest::newRow("cached issue, refused") << true << false << false;
        QTest::newRow("cached issue, cancelled") << true << true << false;
    }
    void detailErrorOnlyWhenNothingIsCached()
    {
        QFETCH(bool, cached);
        QFETCH(bool, cancelled);
        QFETCH(bool, errorShown);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const Issue known = fullIssue("A-1", "A", "Panne");
        if (cached)
            store.setDetails({{"A-1", known}});
        // Comments from before are present in every row, to show that a failed issue read does not
        // clear them.
        store.setComments({{"A-1", {commentSaying("Ancien")}}});

        if (cancelled)
            backend.willFail("issue", Cancelled());
        else
            backend.willFail("issue", notFound);
        QCoro::waitFor(store.loadDetails("A-1"));

        QCOMPARE(store.detailErrors().contains("A-1"), errorShown);
        if (errorShown)
            QCOMPARE(store.detailErrors().value("A-1"), notFound.localizedDescription());
        // For a missing key value() returns a default Issue, so the rows without a cache expect
        // that nothing was stored.
        QCOMPARE(store.details().value("A-1"), cached ? known : Issue());
        // The comments request is cancelled with the issue: nothing else is asked, nothing else changes.
        QCOMPARE(backend.operations(), (QStringList{"issue", "comments"}));
        // The comments request was logged as an operation but is no longer held, although the test
        // never answered it.
        QVERIFY(backend.held("comments").isEmpty());
        QCOMPARE(store.comments().value("A-1"), QList<Comment>{commentSaying("Ancien")});
    }

    void successfulLoadClearsTheDetailError()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        // The first load must leave an error behind, otherwise its absence after the second would
        // prove nothing.
        backend.willFail("issue", notFound);
        QCoro::waitFor(store.loadDetails("A-1"));
        QVERIFY(store.detailErrors().contains("A-1"));

        backend.willAnswer("issue", fullIssue("A-1", "A", "Panne"));
        backend.willAnswer("comments", QList<Comment>());
        // Not awaited: the metadata requests that follow have no prepared answer, so the load
        // stays pending. The details land before that, and QTRY_VERIFY turns the event loop until
        // they do.
        store.loadDetails("A-1");
        QTRY_VERIFY(store.details().contains("A-1"));
        QVERIFY(!store.detailErrors().contains("A-1"));
    }

    void failedCommentsKeepWhatWasShown_data()
    {
        QTest::addColumn<bool>("hadComments");
        QTest::newRow("comments loaded before") << true;
        QTest::newRow("never loaded") << false;
    }
    void failedCommentsKeepWhatWasShown()
    {
        QFETCH(bool, hadComments);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const QList<Comment> before{commentSaying("Ancien")};
        if (hadComments)
            store.setComments({{"A-1", before}});
        backend.willAnswer("issue", fullIssue("A-1", "A", "Panne"));
        backend.willFail("comments", notFound);
        store.loadDetails("A-1");
        // The metadata is asked for only after the comments have been dealt with, so a held
        // "statuses" call shows that their failure has been processed.
        QTRY_VERIFY(!backend.held("statuses").isEmpty());
        QCOMPARE(store.comments().contains("A-1"), hadComments);
        QCOMPARE(store.comments().value("A-1"), hadComments ? before : QList<Comment>());
        // Never loaded, the failure is kept as such: an empty thread would read as "0 commentaires".
        QCOMPARE(store.commentErrors().value("A-1"),
                 hadComments ? QString() : notFound.localizedDescription());
    }

    void failedTransitionsKeepTheCachedOnes()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const QList<WorkflowTransition> before{transitionTo("Terminé")};
        store.setTransitions({{"A-1", before}});
        backend.willAnswer("issue", fullIssue("A-1", "A", "Panne"));
        backend.willAnswer("comments", QList<Comment>());
        // Every request after the comments fails, yet the load goes on to the end: the transitions
        // are still asked for after three metadata failures.
        backend.willFail("statuses", notFound);
        backend.willFail("assignableUsers", notFound);
        backend.willFail("project", notFound);
        backend.willFail("transitions", notFound);
        QCoro::waitFor(store.loadDetails("A-1"));
        QCOMPARE(backend.operations().last(), QString("transitions"));
        // A refusal must not replace the cached transitions with an empty list.
        QCOMPARE(store.transitions().value("A-1"), before);
    }

    void loadedIssueReplacesTheListCopyButKeepsItsActivity()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        Issue listed = listIssue("A-1", "A", "Ancien titre");
        // Only the list copy has activity; the loaded issue comes without any, so a plain
        // replacement would lose it.
        listed.activity = {movedTo("En cours")};
        const Issue other = listIssue("A-2", "A", "Autre");
        // Only the first copy of the key in the list is replaced.
        const Issue secondCopy = listIssue("A-1", "A", "Seconde copie");
        store.setIssues({other, listed, secondCopy});

        Issue loaded = fullIssue("A-1", "A", "Nouveau titre");
        loaded.activity = {};
        backend.willAnswer("issue", loaded);
        store.loadDetails("A-1");
        // The comments are still unanswered here, which shows that the issue is stored as soon as
        // it arrives.
        QTRY_VERIFY(store.details().contains("A-1"));

        // The list gets the loaded issue with the old activity put back, while the details keep
        // the issue exactly as loaded. Position in the list does not change.
        Issue expected = loaded;
        expected.activity = {movedTo("En cours")};
        QCOMPARE(store.issues(), (QList<Issue>{other, expected, secondCopy}));
        QCOMPARE(store.details().value("A-1"), loaded);
    }

    void loadingAnIssueOffTheListLeavesTheListAlone()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const QList<Issue> shown{listIssue("A-2", "A", "Autre")};
        store.setIssues(shown);
        // Created after setIssues, so it counts only the signals caused by the load; an issue
        // absent from the list must cause none.
        QSignalSpy issuesSpy(&store, &AppStore::issuesChanged);
        backend.willAnswer("issue", fullIssue("A-1", "A", "Panne"));
        store.loadDetails("A-1");
        QTRY_VERIFY(store.details().contains("A-1"));
        QCOMPARE(store.issues(), shown);
        QCOMPARE(issuesSpy.count(), 0);
    }

    void onlyTheLatestDetailLoadApplies_data()
    {
        QTest::addColumn<bool>("latestAnsweredFirst");
        QTest::newRow("answers in order") << false;
        QTest::newRow("answers reversed") << true;
    }
    void onlyTheLatestDetailLoadApplies()
    {
        QFETCH(bool, latestAnsweredFirst);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        // The second call does not wait for the first or join it: each sends its own pair, so
        // index 0 in the lists below belongs to the older load and index 1 to the latest.
        store.loadDetails("A-1");
        store.loadDetails("A-1");
        const QList<int> issueCalls = backend.held("issue");
        const QList<int> commentCalls = backend.held("comments");
        QCOMPARE(issueCalls.size(), 2);
        const Issue older = fullIssue("A-1", "A", "Titre ancien");
        const Issue latest = fullIssue("A-1", "A", "Titre récent");
        const QList<Comment> olderComments{commentSaying("Ancien")};
        const QList<Comment> latestComments{commentSaying("Récent")};
        if (latestAnsweredFirst) {
            backend.answer(issueCalls[1], latest);
            backend.answer(commentCalls[1], latestComments);
            // Lets the first pair of answers take full effect before the other arrives. In the
            // reversed order, the late older pair would overwrite the latest one if it were
            // applied.
            settle();
            backend.answer(issueCalls[0], older);
            backend.answer(commentCalls[0], olderComments);
        } else {
            backend.answer(issueCalls[0], older);
            backend.answer(commentCalls[0], olderComments);
            settle();
            backend.answer(issueCalls[1], latest);
            backend.answer(commentCalls[1], latestComments);
        }
        settle();
        QCOMPARE(store.details().value("A-1"), latest);
        QCOMPARE(store.comments().value("A-1"), latestComments);
        // The overtaken load asks for no metadata or transitions of its own.
        QCOMPARE(backend.operations().count("statuses"), 1);
    }

    void detailsOfAnEndedSessionLandNowhere()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        store.setIssues({listIssue("A-1", "A", "Ancien")});
        store.loadDetails("A-1");
        // The data is reset while both requests are unanswered, so the answers below belong to a
        // session that is over.
        store.resetData();
        backend.answer(backend.held("issue").value(0), fullIssue("A-1", "A", "Autre site"));
        backend.answer(backend.held("comments").value(0), QList<Comment>{commentSaying("Autre site")});
        settle();
        QVERIFY(store.details().isEmpty());
        QVERIFY(store.comments().isEmpty());
        // The reset emptied the list, and the late issue must not bring its row back.
        QVERIFY(store.issues().isEmpty());
        // The old load must also stop there, without asking the new session's backend for
        // metadata.
        QVERIFY(backend.held("statuses").isEmpty());
    }

    void metadataOfAnEndedSessionLandsNowhere()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        store.loadProjectMeta("A");
        store.resetData();
        backend.answer(backend.held("statuses").value(0),
                       QList<IssueStatus>{IssueStatus("1", "To Do", QStringLiteral("new"))});
        backend.answer(backend.held("assignableUsers").value(0), QList<JiraUser>{user("u1", "Amélie")});
        backend.answer(backend.held("project").value(0), Project{"1", "A", "Alpha", {}, {}, false});
        settle();
        QVERIFY(store.projectStatuses().isEmpty());
        QVERIFY(store.assignables().isEmpty());
        QVERIFY(store.projectDetails().isEmpty());
        // Assignable users also feed the known users, so a late answer could leak into that second
        // map as well.
        QVERIFY(store.knownUsers().isEmpty());
        // The new session asks again.
        store.loadProjectMeta("A");
        // One request per session: the reset forgets that the project was asked for, not just the
        // data received.
        QCOMPARE(backend.operations().count("statuses"), 2);
    }

    void listReloadRefreshesCachedDetails_data()
    {
        QTest::addColumn<bool>("listHasSubtasks");
        QTest::newRow("list copy without sub-issues") << false;
        QTest::newRow("list copy with sub-issues") << true;
    }
    void listReloadRefreshesCachedDetails()
    {
        QFETCH(bool, listHasSubtasks);
        StoreHarness harness;
        StoreInSession store(harness);
        const Issue cached = fullIssue("A-1", "A", "Ancien titre");
        store.setDetails({{"A-1", cached}});

        // The list copy is newer but thinner: it has no description or attachments, so copying it
        // whole over the cached details would lose them.
        Issue fresh = listIssue("A-1", "A", "Nouveau titre");
        fresh.status = IssueStatus("3", "In Progress", QStringLiteral("indeterminate"));
        fresh.updated = QDateTime(QDate(2025, 3, 21), QTime(10, 0), Qt::UTC);
        fresh.labels = {"urgent"};
        if (listHasSubtasks)
            fresh.subtasks = {IssueRef{"id-T", "A-7", "Autre sous-tâche", {}, {}}};
        const Issue unknown = listIssue("A-2", "A", "Jamais ouvert");
        harness.backend->willAnswer("issues", QList<Issue>{fresh, unknown});
        QCoro::waitFor(store.reload());

        // Status, date, labels and title come from the list, description and attachments from the
        // cache. Sub-issues come from the list only if it has some: "A-7" replaces "A-1-S" in one
        // row, and "A-1-S" stays in the other.
        Issue expected = fresh;
        expected.description = cached.description;
        expected.hasDetails = true;
        expected.attachments = cached.attachments;
        expected.subtasks = listHasSubtasks ? fresh.subtasks : cached.subtasks;
        QCOMPARE(store.details().value("A-1"), expected);
        // Issues never loaded in full are not added.
        QCOMPARE(store.details().keys(), QStringList{"A-1"});
    }

    void projectMetadataIsRequestedOnce_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("after success") << false;
        QTest::newRow("after failures") << true;
    }
    void projectMetadataIsRequestedOnce()
    {
        QFETCH(bool, fails);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const QList<IssueStatus> statuses{IssueStatus("1", "To Do", QStringLiteral("new"))};
        const QList<JiraUser> users{user("u1", "Amélie")};
        const Project project{"1", "A", "Alpha", {}, {}, true};
        if (fails) {
            backend.willFail("statuses", notFound);
            // A cancelled request is mixed in with the refused ones, since it must not lead to a
            // second request either.
            backend.willFail("assignableUsers", Cancelled());
            backend.willFail("project", notFound);
        } else {
            backend.willAnswer("statuses", statuses);
            backend.willAnswer("assignableUsers", users);
            backend.willAnswer("project", project);
        }
        // Two calls made before any answer send one set of requests.
        auto first = store.loadProjectMeta("A");
        auto second = store.loadProjectMeta("A");
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        // This third call comes after the answers; it must finish without sending anything, so
        // three calls make three requests in total and not nine.
        QCoro::waitFor(store.loadProjectMeta("A"));
        QCOMPARE(backend.operations(), (QStringList{"statuses", "assignableUsers", "project"}));
        QCOMPARE(store.projectStatuses().value("A"), fails ? QList<IssueStatus>() : statuses);
        QCOMPARE(store.assignables().value("A"), fails ? QList<JiraUser>() : users);
        // A failed project leaves no entry at all, rather than a default one under its key.
        QCOMPARE(store.projectDetails().contains("A"), !fails);

        // Until the loaded data is reset.
        store.resetData();
        store.loadProjectMeta("A");
        QCOMPARE(backend.operations().count("statuses"), 2);
    }

    void oneFailedMetadataRequestLeavesTheOthers()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        const Project project{"1", "A", "Alpha", {}, {}, false};
        backend.willFail("statuses", notFound);
        backend.willAnswer("assignableUsers", QList<JiraUser>{user("u1", "Amélie")});
        backend.willAnswer("project", project);
        QCoro::waitFor(store.loadProjectMeta("A"));
        // The failed request leaves its key absent instead of storing an empty list, and the two
        // others are stored as if nothing had happened.
        QVERIFY(!store.projectStatuses().contains("A"));
        QCOMPARE(store.assignables().value("A"), QList<JiraUser>{user("u1", "Amélie")});
        QCOMPARE(store.projectDetails().value("A"), project);
    }

    void assignableUsersBecomeKnownLatestRecordWinning()
    {
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        // Prepares one round of answers for each of the two projects loaded below; without them
        // waitFor would not return.
        for (int project = 0; project < 2; ++project) {
            backend.willAnswer("statuses", QList<IssueStatus>());
            backend.willAnswer("project", Project());
        }
        backend.willAnswer("assignableUsers", QList<JiraUser>{user("u1", "Amélie"), user("u2", "Bruno")});
        QCoro::waitFor(store.loadProjectMeta("A"));
        QCOMPARE(store.knownUsers().size(), 2);
        // The second project lists u1 under a longer name and leaves u2 out: the first is updated,
        // the second stays known, so the count remains two.
        backend.willAnswer("assignableUsers", QList<JiraUser>{user("u1", "Amélie Durand")});
        QCoro::waitFor(store.loadProjectMeta("B"));
        QCOMPARE(store.knownUsers().value("u1").name, QString("Amélie Durand"));
        QCOMPARE(store.knownUsers().value("u2").name, QString("Bruno"));
        QCOMPARE(store.knownUsers().size(), 2);
    }

    // Of a description far larger than any a tracker keeps, the store keeps the beginning the detail shows,
    // says it was cut, and never saves it back in place of the whole.
    void hugeDescription_keepsItsBeginningAndIsNeverSavedOverTheWhole_data()
    {
        // "shape" picks the document that largeDocument() builds, and "cut" says whether the store
        // has to shorten it.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("cut");
        QTest::newRow("as long as a tracker keeps") << QStringLiteral("field") << false;
        QTest::newRow("one text node of 300,000 characters") << QStringLiteral("node") << true;
        QTest::newRow("25,000 paragraphs") << QStringLiteral("paragraphs") << true;
        QTest::newRow("30,000 mentions") << QStringLiteral("mentions") << true;
    }

    void hugeDescription_keepsItsBeginningAndIsNeverSavedOverTheWhole()
    {
        QFETCH(QString, shape);
        QFETCH(bool, cut);
        const ADFNode whole = largeDocument(shape);
        StoreHarness harness;
        StoreInSession store(harness);
        FakeIssueService &backend = *harness.backend;
        // The issue is also put in the list, because the loaded record goes to both places and the
        // two copies are checked below.
        store.setIssues({listIssue("A-1", "A", "Panne")});
        Issue loaded = fullIssue("A-1", "A", "Panne");
        loaded.description = whole;
        backend.willAnswer("issue", loaded);

        store.loadDetails("A-1");
        QTRY_VERIFY(store.details().contains("A-1"));

        for (const Issue &kept : {store.details().value("A-1"), store.issues().value(0)}) {
            QVERIFY(kept.description);
            QCOMPARE(kept.descriptionCut, cut);
            // A document within the bounds must come through unchanged, node for node.
            if (!cut) {
                QCOMPARE(*kept.description, whole);
                continue;
            }
            qsizetype nodes = 0;
            // Counts the nodes with an explicit stack instead of recursion, starting from the
            // document's own node, which is therefore part of the total.
            QList<const ADFNode *> pending{&*kept.description};
            while (!pending.isEmpty()) {
                const ADFNode *node = pending.takeLast();
                ++nodes;
                for (const ADFNode &child : node->content())
                    pending.append(&child);
            }
            // Beside the bound: the document's own node, and the paragraph and text that begin the block that
            // crossed it.
            QVERIFY2(nodes <= ADFNode::maxKeptNodes + 3, qPrintable(QString::number(nodes)));
            // The text may pass the character bound by at most one character per kept node.
            QVERIFY(kept.description->plainText().size() <=
                    ADFNode::maxKeptCharacters + ADFNode::maxKeptNodes);
            // An empty text would satisfy the upper bounds too, so a minimum length is required,
            // and the first part must match the original to show that the beginning was kept and
            // not some other piece.
            QVERIFY(kept.description->plainText().size() > 1000);
            QVERIFY(kept.description->plainText().startsWith(whole.plainTextBeginning(1000)));
        }

        // Prepared for every row, but a cut description must never use it: no update is sent in
        // that case.
        backend.willAnswer("update");
        store.setDescription(QStringLiteral("Autre chose"), "A-1");
        settle();
        QCOMPARE(backend.operations().count(QStringLiteral("update")), cut ? 0 : 1);
        // A refused edit must also leave the shown text as it was, while an accepted one shows the
        // new text.
        QCOMPARE(store.details().value("A-1").description->plainText() == u"Autre chose", !cut);
        // The list is tested for emptiness before its last entry is read. The same check covers
        // both cases: an error must be the latest message when the description was cut, and must
        // not be otherwise.
        QCOMPARE(!store.toasts().isEmpty() && store.toasts().constLast().isError, cut);
        if (cut)
            QVERIFY(store.toasts().constLast().message.contains(QStringLiteral("navigateur")));
    }
};

// Supplies a QCoreApplication without a GUI: the event loop is needed by settle() and the QTRY
// macros, a display is not.
QTEST_GUILESS_MAIN(DetailsTest)
#include "tst_details.moc"
