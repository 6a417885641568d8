/*
 * Runs DemoService against seeded workspaces whose clock the tests control, and compares what the
 * service answers before and after a change. Most of the weight is on two tables that share the
 * Change type: effects() applies a row and checks its consequences, while cancellation() stops the
 * same kind of call midway and requires that nothing moved. Both rely on observe(), which reads
 * lists, detail, comments, activity, attachments and viewing history in a fixed order. The
 * remaining tests cover the answers of creations, uploads, comments and deletions, and keys the
 * workspace does not know. Every test builds its own workspace, so rows and tests do not depend on
 * each other's changes.
 */
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "services/demo/DemoSeed.h"
#include "services/demo/DemoService.h"
#include "support/DemoWorkspace.h"
#include "support/Settled.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace {

// A Thursday; every fixture date lies in the weeks before it.
const QDateTime start(QDate(2026, 1, 8), QTime(12, 0), Qt::UTC);
// When the changes are made: an hour later, in the same week and month.
const QDateTime later = start.addSecs(3600);

// The projects everyIssue() reads. An issue created elsewhere, such as ZZ-1 in create(), would not
// appear in its result.
const QStringList projectKeys{u"MOB"_qs, u"WEB"_qs, u"DS"_qs, u"SUP"_qs};

// Waits for the task and hands out its result. A failed task throws from here, which jiraFailure()
// and the failed upload test depend on.
template<typename T>
T await(QCoro::Task<T> task)
{
    return settle(std::move(task)).result();
}

// Every issue of the workspace by key, as the lists give them: within a day of the set-up every issue was
// updated within the last 30 days, so the projects' complete lists hold them all.
QMap<QString, Issue> everyIssue(DemoService &service)
{
    // Keyed by issue, so two snapshots compare equal whatever order the lists came in. List
    // entries come without details, which is why Observed also carries the detail of one issue and
    // some attachments.
    QMap<QString, Issue> result;
    for (const QString &project : projectKeys) {
        for (const Issue &issue : await(service.issues(IssueScope::project(project, ProjectView::all))))
            result.insert(issue.key, issue);
    }
    return result;
}

// The events of the month, team-wide, by issue key.
QMap<QString, QList<ActivityEvent>> monthActivity(DemoService &service)
{
    // Without teamWide the result could miss events by others than the current user, and a change
    // that disturbed them would go unnoticed.
    ActivityPeriod month;
    month.range = ActivityRange::month;
    month.teamWide = true;
    QMap<QString, QList<ActivityEvent>> result;
    for (const Issue &issue : await(service.issues(IssueScope::activity(month))))
        result.insert(issue.key, issue.activity);
    return result;
}

// Keeps the order of the list, which matters for the viewing history: there, the same keys in
// another order are a difference.
QStringList keys(const QList<Issue> &issues)
{
    QStringList result;
    for (const Issue &issue : issues)
        result.append(issue.key);
    return result;
}

// Builds the body the service stores from Markdown text. The parser takes lines, hence the split,
// and answers blocks without a root, so the "doc" node and its version are added around them.
ADFNode document(const QString &markdown)
{
    ADFNode doc;
    doc.setType(u"doc"_qs);
    doc.setVersion(1);
    doc.setContent(ADFMarkdown::parseBlocks(markdown.split(u'\n')));
    return doc;
}

// Makes a transition by hand from a position in DemoSeed::statuses(), without asking the service
// which ones it offers. That lets a test request a move the workflow would not propose. The index
// must exist: in this document 0 is "Backlog" and 4 is "Terminé".
WorkflowTransition transitionTo(int index)
{
    const IssueStatus &status = DemoSeed::statuses().at(index);
    return WorkflowTransition{u"t"_qs + status.id(), status.name(), status};
}

// Creates the folder with its parents, writes the file and answers its path, or an empty string
// when opening fails or fewer bytes than given were written. The file closes on return, so the
// caller finds the full content on disk.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// One change of the effects table: how to make it, and what it does to the issue it names.
struct Change
{
    // Takes the stop token as a parameter so the same kind of row serves both tables: effects()
    // passes an empty token, cancellation() one it stops. The result is Task<void>, so calls that
    // answer a value go through discarding().
    std::function<QCoro::Task<void>(DemoService &, std::stop_token)> apply;
    // Edits a copy of the issue as it was before the change. It leaves `updated` alone, since
    // effects() sets that from its own column; an empty function means no other field may differ.
    std::function<void(Issue &)> expect;
};

// The event a change records, if any.
struct Recorded
{
    // Empty when no event may appear. Time and author are not part of the row because effects()
    // fills in `later` and DemoSeed::me() for all of them.
    std::optional<ActivityEvent::Kind> kind;
};

// Everything a user of the workspace can see of one issue and around it.
struct Observed
{
    // The issues as the lists give them, to catch changes that spill over to other issues.
    QMap<QString, Issue> issues;
    // The observed issue as opened on its own, including what the lists leave out.
    Issue detail;
    QList<Comment> thread;
    QMap<QString, QList<ActivityEvent>> activity;
    QStringList recent;
    // Attachments of three fixed issues: WEB-201 and WEB-212 share one file, and SUP-41 has files
    // of its own that must survive changes to the others.
    QMap<QString, QList<Attachment>> attachments;

    // The defaulted comparison covers every member, so a field added here is compared by all users
    // of observe() without further work, provided its type has an equality operator.
    bool operator==(const Observed &) const = default;
};

// Viewing the same issues in the same order leaves the viewing history as it was, so observing twice in a
// row sees the same workspace.
Observed observe(DemoService &service, const QString &key)
{
    // Opening an issue enters it in the viewing history, so the order of the reads below is part
    // of the result. Reordering them is harmless as long as every call goes through this one
    // function.
    Observed observed;
    observed.issues = everyIssue(service);
    observed.thread = await(service.comments(key));
    observed.activity = monthActivity(service);
    for (const QString &shared : {u"WEB-201"_qs, u"WEB-212"_qs, u"SUP-41"_qs})
        observed.attachments.insert(shared, await(service.issue(shared)).attachments);
    // Opened after the shared issues, so that `key` is the latest view even when it is one of
    // them, as WEB-212 is in the cancellation table.
    observed.detail = await(service.issue(key));
    // Read last, once the views made above are in the history.
    observed.recent = keys(await(service.issues(IssueScope::recent())));
    return observed;
}

// Turns a task with a result into one without, so that it fits Change::apply. The parameter is
// held by value in the coroutine, which keeps the inner task alive until it ends, and an exception
// from it passes through to the waiter.
template<typename T>
QCoro::Task<void> discarding(QCoro::Task<T> task)
{
    co_await task;
}

// Waits for the task and notes whether it failed with a cancellation.
template<typename T>
QCoro::Task<> noteCancellation(QCoro::Task<T> task, bool *cancelled)
{
    // Catches every standard exception, so a failure of another kind leaves or sets the flag to
    // false instead of escaping. Success leaves the flag untouched. The caller's flag must outlive
    // the coroutine, which writes through the pointer after a suspension.
    try {
        co_await task;
    } catch (const std::exception &error) {
        *cancelled = isCancellation(error);
    }
}

// Answers the Jira error a task fails with, or nothing when it succeeds. Exceptions of other types
// are not caught and end the calling test.
template<typename T>
std::optional<JiraError> jiraFailure(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const JiraError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// These must stand at global scope, outside the unnamed namespace, and ahead of the addColumn and
// QFETCH calls that store the types in test tables.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Recorded)

class DemoServiceChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests and pins the time zone and locale, so that results do not depend
    // on the machine. Paris is one hour ahead of UTC in January: `start` is 13:00 there and
    // `later` 14:00, still on the same day.
    void initTestCase()
    {
        // Setting the variable alone is not enough once the C library has read it; tzset() makes
        // it read the zone again.
        qputenv("TZ", "Europe/Paris");
        tzset();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    // A row names the issue, the call, whether `updated` moves to `later`, the event to expect and
    // how many comments are added. The key column must match the key inside the lambda, because
    // effects() observes the former and the call acts on the latter. The lambdas capture by value:
    // they run after this function has returned.
    void effects_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("movesUpdated");
        QTest::addColumn<Recorded>("event");
        QTest::addColumn<int>("newComments");

        const Recorded noEvent;
        const IssueStatus done = DemoSeed::statuses().at(4);
        QTest::newRow("transition") << u"MOB-101"_qs
                                    << Change{[](DemoService &s, std::stop_token stop) {
                                                  return s.perform(transitionTo(4), u"MOB-101"_qs, stop);
                                              },
                                              [done](Issue &issue) { issue.status = done; }}
                                    << true << Recorded{ActivityEvent::Status{u"En cours"_qs, u"Terminé"_qs}}
                                    << 0;
        QTest::newRow("transition not offered by the workflow")
            << u"MOB-105"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          // MOB-105 is already in the backlog, so the status stays as it was. The
                          // service applies the move all the same: `updated` advances and an event
                          // from "Backlog" to "Backlog" is recorded.
                          return s.perform(transitionTo(0), u"MOB-105"_qs, stop);
                      },
                      [](Issue &) {}}
            << true << Recorded{ActivityEvent::Status{u"Backlog"_qs, u"Backlog"_qs}} << 0;
        QTest::newRow("title, kept as typed")
            << u"MOB-102"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          return s.update(u"MOB-102"_qs, IssueFieldUpdate::summary(u"  Nouveau titre "_qs),
                                          stop);
                      },
                      [](Issue &issue) { issue.summary = u"  Nouveau titre "_qs; }}
            << true << noEvent << 0;
        // Captured by the description row and again by the comment row at the end of the table.
        const ADFNode text = document(u"Nouvelle **description**"_qs);
        QTest::newRow("description") << u"WEB-203"_qs
                                     << Change{[text](DemoService &s, std::stop_token stop) {
                                                   return s.update(u"WEB-203"_qs,
                                                                   IssueFieldUpdate::description(text), stop);
                                               },
                                               [text](Issue &issue) { issue.description = text; }}
                                     << true << noEvent << 0;
        QTest::newRow("description cleared")
            << u"MOB-101"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          // An empty optional clears the field, where a document would replace it.
                          // The due date and the assignee follow the same convention further down.
                          return s.update(u"MOB-101"_qs, IssueFieldUpdate::description(std::nullopt), stop);
                      },
                      [](Issue &issue) { issue.description.reset(); }}
            << true << noEvent << 0;
        const IssuePriority lowest = DemoSeed::priorities().at(4);
        QTest::newRow("priority") << u"DS-35"_qs
                                  << Change{[lowest](DemoService &s, std::stop_token stop) {
                                                return s.update(u"DS-35"_qs,
                                                                IssueFieldUpdate::priority(lowest), stop);
                                            },
                                            [lowest](Issue &issue) { issue.priority = lowest; }}
                                  << true << noEvent << 0;
        // Deliberately out of alphabetical order, so that sorting would show. The expectation is
        // the whole list, which requires that MOB-111 starts without labels of its own.
        const QStringList labels{u"zeta"_qs, u"alpha"_qs};
        QTest::newRow("labels added, in their order")
            << u"MOB-111"_qs
            << Change{[labels](DemoService &s, std::stop_token stop) {
                          return s.update(u"MOB-111"_qs, IssueFieldUpdate::labels(labels, {}), stop);
                      },
                      [labels](Issue &issue) { issue.labels = labels; }}
            << true << noEvent << 0;
        // MOB-101 carries "auth" and "ios": only what the operations name changes, as on the tracker.
        QTest::newRow("labels added and removed, the others kept")
            << u"MOB-101"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          // The first list is added, the second removed. From "auth", "ios", the
                          // label "ios" is already there and is not doubled, "android" goes to the
                          // end and "auth" leaves, which gives "ios", "android".
                          return s.update(u"MOB-101"_qs,
                                          IssueFieldUpdate::labels({u"ios"_qs, u"android"_qs}, {u"auth"_qs}),
                                          stop);
                      },
                      [](Issue &issue) {
                          issue.labels = {u"ios"_qs, u"android"_qs};
                      }}
            << true << noEvent << 0;
        const QDate due(2026, 2, 14);
        QTest::newRow("due date") << u"WEB-206"_qs
                                  << Change{[due](DemoService &s, std::stop_token stop) {
                                                return s.update(u"WEB-206"_qs, IssueFieldUpdate::dueDate(due),
                                                                stop);
                                            },
                                            [due](Issue &issue) { issue.dueDate = due; }}
                                  << true << noEvent << 0;
        QTest::newRow("due date cleared")
            << u"MOB-104"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          return s.update(u"MOB-104"_qs, IssueFieldUpdate::dueDate(std::nullopt), stop);
                      },
                      [](Issue &issue) { issue.dueDate.reset(); }}
            << true << noEvent << 0;
        QTest::newRow("assignment") << u"MOB-105"_qs
                                    << Change{[](DemoService &s, std::stop_token stop) {
                                                  // The event carries the display name of the new
                                                  // assignee, while the issue carries the whole user.
                                                  // Unassigning records the same kind of event with no
                                                  // name.
                                                  return s.assign(u"MOB-105"_qs, DemoSeed::naima(), stop);
                                              },
                                              [](Issue &issue) { issue.assignee = DemoSeed::naima(); }}
                                    << true << Recorded{ActivityEvent::Assignee{u"Naima Kerouj"_qs}} << 0;
        QTest::newRow("unassignment") << u"MOB-101"_qs
                                      << Change{[](DemoService &s, std::stop_token stop) {
                                                    return s.assign(u"MOB-101"_qs, std::nullopt, stop);
                                                },
                                                [](Issue &issue) { issue.assignee.reset(); }}
                                      << true << Recorded{ActivityEvent::Assignee{std::nullopt}} << 0;
        QTest::newRow("comment") << u"WEB-202"_qs
                                 << Change{[text](DemoService &s, std::stop_token stop) {
                                               // The one row where `updated` stays put and the
                                               // thread grows: a comment neither touches the
                                               // issue's own fields nor adds an activity event.
                                               return discarding(
                                                   s.addComment(u"WEB-202"_qs, text, false, stop));
                                           },
                                           [](Issue &) {}}
                                 << false << noEvent << 1;
    }

    // Checks a row from both sides: what must have changed on the issue, and that everything else
    // observed is as it was.
    void effects()
    {
        QFETCH(QString, key);
        QFETCH(Change, change);
        QFETCH(bool, movesUpdated);
        QFETCH(Recorded, event);
        QFETCH(int, newComments);

        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        // Moved after the seeding, so a timestamp equal to `later` can come only from the change
        // under test.
        workspace.setNow(later);
        // The first observation puts its own views into the history and is thrown away; the second
        // is the reference. What differs afterwards is then due to the change and not to looking.
        observe(service, key);
        const Observed before = observe(service, key);
        QCOMPARE(before.detail.key, key);

        // The empty token has no stop source behind it, so the operation cannot be cancelled.
        await(change.apply(service, {}));
        const Observed after = observe(service, key);

        // Starts from the issue as it was, so every field the row does not mention must come back
        // unchanged. For the "transition" row that leaves status and `updated` as the two
        // differences.
        Issue expected = before.detail;
        change.expect(expected);
        if (movesUpdated)
            expected.updated = later;
        QCOMPARE(after.detail, expected);
        // The list entry must show the same time as the detail, otherwise lists ordered or
        // filtered by it would disagree with the opened issue.
        QCOMPARE(after.issues.value(key).updated, expected.updated);

        // With the changed issue taken out of both maps, the rest must be identical.
        QMap<QString, Issue> othersBefore = before.issues;
        QMap<QString, Issue> othersAfter = after.issues;
        othersBefore.remove(key);
        othersAfter.remove(key);
        QVERIFY(othersAfter == othersBefore);

        QMap<QString, QList<ActivityEvent>> expectedActivity = before.activity;
        // The map is touched only when an event is expected, because operator[] would insert an
        // empty list for an issue without activity and break the comparison. The new event belongs
        // at the end of the issue's list.
        if (event.kind)
            expectedActivity[key].append(ActivityEvent{later, DemoSeed::me(), *event.kind});
        QVERIFY(after.activity == expectedActivity);

        QCOMPARE(after.thread.size(), before.thread.size() + newComments);
        // Existing comments must be an unchanged prefix of the thread, so a new one can only come
        // after them.
        QVERIFY(after.thread.mid(0, before.thread.size()) == before.thread);
        QVERIFY(after.attachments == before.attachments);
        QCOMPARE(after.recent, before.recent);
    }

    void addComment_answersTheStoredComment()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        workspace.setNow(later);
        const ADFNode body = document(u"Note **interne**"_qs);
        // The last argument marks the comment as internal; the second comment below passes false
        // and must come back without the mark.
        const Comment first = await(service.addComment(u"SUP-42"_qs, body, true));
        QVERIFY(!first.id.isEmpty());
        QCOMPARE(first.author, std::optional(DemoSeed::me()));
        QCOMPARE(first.body, std::optional(body));
        QCOMPARE(first.created, later);
        QVERIFY(first.isInternal);
        QVERIFY(!first.restrictedTo);
        QVERIFY(first.attachmentIDs.isEmpty());
        // Same text, author and time as the first, so the differing ids cannot be derived from
        // those alone.
        const Comment second = await(service.addComment(u"SUP-42"_qs, body, false));
        QVERIFY(!second.isInternal);
        QVERIFY(second.id != first.id);

        const QList<Comment> thread = await(service.comments(u"SUP-42"_qs));
        // Three seeded comments and the two added here. The new ones take positions 3 and 4, in
        // the order they were made, and equal what addComment() answered.
        QCOMPARE(thread.size(), 5);
        QVERIFY(thread.at(3) == first);
        QVERIFY(thread.last() == second);
    }

    // The first four columns fill the draft, the others are what the created issue must hold. An
    // empty optional means "not given" among the inputs and "left empty" among the expectations.
    void create_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<std::optional<QString>>("typeID");
        QTest::addColumn<std::optional<QString>>("priorityID");
        QTest::addColumn<std::optional<QString>>("assigneeID");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectedType");
        QTest::addColumn<std::optional<QString>>("expectedPriority");
        QTest::addColumn<std::optional<QString>>("expectedAssignee");

        const std::optional<QString> none;
        QTest::newRow("every field found")
            << u"MOB"_qs << std::optional(u"10001"_qs) << std::optional(u"2"_qs)
            << std::optional(u"u-basile"_qs) << u"MOB-115"_qs << u"10001"_qs << std::optional(u"2"_qs)
            << std::optional(u"u-basile"_qs);
        // The key is one past the project's highest: WEB-215 is taken, so WEB-216 comes next.
        QTest::newRow("no type: a task")
            << u"WEB"_qs << none << none << none << u"WEB-216"_qs << u"10002"_qs << none << none;
        QTest::newRow("a type the project does not offer: a task")
            << u"SUP"_qs << std::optional(u"10000"_qs) << none << none << u"SUP-45"_qs << u"10002"_qs << none
            << none;
        // Type 10003 is offered by this project and kept, while ids that match no priority or user
        // are dropped without failing the creation.
        QTest::newRow("unknown priority and assignee left empty")
            << u"DS"_qs << std::optional(u"10003"_qs) << std::optional(u"9"_qs)
            << std::optional(u"u-nobody"_qs) << u"DS-39"_qs << u"10003"_qs << none << none;
        // Creation works even for an unknown project key. Its numbering starts at 1 and the
        // requested type 10003 falls back to a task, but priority "1" is still found, since it
        // does not depend on the project.
        QTest::newRow("a project the demo does not have")
            << u"ZZ"_qs << std::optional(u"10003"_qs) << std::optional(u"1"_qs) << none << u"ZZ-1"_qs
            << u"10002"_qs << std::optional(u"1"_qs) << none;
    }

    void create()
    {
        QFETCH(QString, project);
        QFETCH(std::optional<QString>, typeID);
        QFETCH(std::optional<QString>, priorityID);
        QFETCH(std::optional<QString>, assigneeID);
        QFETCH(QString, key);
        QFETCH(QString, expectedType);
        QFETCH(std::optional<QString>, expectedPriority);
        QFETCH(std::optional<QString>, expectedAssignee);

        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        workspace.setNow(later);
        IssueDraft draft;
        draft.projectKey = project;
        draft.issueTypeID = typeID;
        // The leading space must survive, as the comparison with the draft below shows.
        draft.summary = u" Une nouvelle demande"_qs;
        draft.description = document(u"Quelques *détails*"_qs);
        draft.priorityID = priorityID;
        draft.assigneeID = assigneeID;
        draft.labels = QStringList{u"b"_qs, u"a"_qs};
        QCOMPARE(await(service.create(draft)), key);

        const Issue issue = await(service.issue(key));
        QCOMPARE(issue.key, key);
        QCOMPARE(issue.projectKey, project);
        QCOMPARE(issue.summary, draft.summary);
        QCOMPARE(issue.description, draft.description);
        QCOMPARE(issue.labels, draft.labels);
        // New issues start at position 1 of the statuses, not in "Backlog" at position 0. That is
        // why the active view must contain the issue and the backlog view must not.
        QCOMPARE(issue.status, DemoSeed::statuses().at(1));
        QCOMPARE(issue.reporter, std::optional(DemoSeed::me()));
        QCOMPARE(issue.type->id, expectedType);
        // The fallback type is compared as a whole, since its name cannot come from the draft,
        // which gives at most an id.
        if (expectedType == u"10002"_qs)
            QCOMPARE(issue.type, std::optional(IssueType{u"10002"_qs, u"Tâche"_qs, false, 0}));
        // Reduced to optional ids, so that "both empty" compares equal and an absent value is not
        // dereferenced.
        QCOMPARE(issue.priority ? std::optional(issue.priority->id) : std::nullopt, expectedPriority);
        QCOMPARE(issue.assignee ? std::optional(issue.assignee->id) : std::nullopt, expectedAssignee);
        QCOMPARE(issue.created, later);
        QCOMPARE(issue.updated, later);
        QVERIFY(!issue.dueDate);
        QVERIFY(!issue.parent);
        QVERIFY(!issue.id.isEmpty());
        QVERIFY(issue.attachments.isEmpty());

        QVERIFY(keys(await(service.issues(IssueScope::project(project, ProjectView::active)))).contains(key));
        QVERIFY(
            !keys(await(service.issues(IssueScope::project(project, ProjectView::backlog)))).contains(key));
        const QList<Issue> listed = await(service.issues(IssueScope::project(project, ProjectView::all)));
        const auto inList =
            std::find_if(listed.begin(), listed.end(), [&key](const Issue &i) { return i.key == key; });
        // A failed QVERIFY leaves the function, so the iterator is not dereferenced at the end of
        // the list.
        QVERIFY(inList != listed.end());
        QVERIFY(!inList->hasDetails);
        // Exactly one event: creating with an assignee does not add an assignment event as well.
        // The outer parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(monthActivity(service).value(key),
                 (QList<ActivityEvent>{ActivityEvent{later, DemoSeed::me(), ActivityEvent::Created{}}}));
    }

    // Asks for MOB twice, then the other projects, then MOB again. The last one gets 117, so
    // creations elsewhere neither use up nor reset a project's numbers.
    void create_numbersFollowEachProjectsHighestKey()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        IssueDraft draft;
        draft.summary = u"Suivante"_qs;
        QStringList created;
        for (const QString &project : {u"MOB"_qs, u"MOB"_qs, u"WEB"_qs, u"DS"_qs, u"SUP"_qs, u"MOB"_qs}) {
            draft.projectKey = project;
            created.append(await(service.create(draft)));
        }
        QCOMPARE(created, (QStringList{u"MOB-115"_qs, u"MOB-116"_qs, u"WEB-216"_qs, u"DS-39"_qs, u"SUP-45"_qs,
                                       u"MOB-117"_qs}));
    }

    // Numbers are drawn when a creation lands, not when it is asked for: the one asked second with the
    // shorter delay gets the first number, and no number is given twice.
    void create_interleavedCreationsNumberInLandingOrder()
    {
        // Delays are handed out in the order of the calls: 150 ms to the first creation, 20 ms to
        // the second.
        DemoWorkspace workspace(start, {150ms, 20ms});
        DemoService &service = workspace.service();
        IssueDraft first;
        first.projectKey = u"MOB"_qs;
        first.summary = u"Première"_qs;
        IssueDraft second = first;
        second.summary = u"Seconde"_qs;
        QString firstKey;
        QString secondKey;
        QStringList landed;
        // Declared after the variables the callbacks write to, hence destroyed before them. If a
        // check below leaves the function early, a late creation finds no context and does not
        // write to dead variables.
        QObject context;
        QCoro::connect(service.create(first), &context, [&](const QString &key) {
            firstKey = key;
            landed.append(u"first"_qs);
        });
        QCoro::connect(service.create(second), &context, [&](const QString &key) {
            secondKey = key;
            landed.append(u"second"_qs);
        });
        // Spins the event loop until both callbacks have run; without it neither delay would
        // elapse.
        QTRY_COMPARE(landed.size(), 2);
        QCOMPARE(landed, (QStringList{u"second"_qs, u"first"_qs}));
        QCOMPARE(secondKey, u"MOB-115"_qs);
        QCOMPARE(firstKey, u"MOB-116"_qs);
        // Confirms that the number and the content stayed together, and not merely that two
        // different keys were answered.
        QCOMPARE(await(service.issue(u"MOB-116"_qs)).summary, u"Première"_qs);
    }

    void deleteAttachment_sharedFileLeavesEveryIssue()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const Issue mockupIssue = await(service.issue(u"WEB-212"_qs));
        const Attachment mockup = mockupIssue.attachments.first();
        // Precondition of the test: both issues show the same attachment id, so one deletion can
        // reach both.
        QCOMPARE(await(service.issue(u"WEB-201"_qs)).attachments.first().id, mockup.id);
        const QMap<QString, Issue> before = everyIssue(service);

        // The clock moves before the deletion, so an `updated` set by it would show in the
        // comparison of the lists. Deleting, unlike uploading, leaves that time alone.
        workspace.setNow(later);
        await(service.deleteAttachment(mockup.id));
        QVERIFY(await(service.issue(u"WEB-212"_qs)).attachments.isEmpty());
        QVERIFY(await(service.issue(u"WEB-201"_qs)).attachments.isEmpty());
        QCOMPARE(await(service.issue(u"SUP-41"_qs)).attachments.size(), 2);
        QVERIFY(everyIssue(service) == before);
        // Deletion takes the attachment off the issues but keeps the file on disk.
        QVERIFY(QFile::exists(mockup.contentURL->toLocalFile()));

        // Repeating a deletion, or naming an id no issue has, ends without an error and changes
        // nothing.
        await(service.deleteAttachment(mockup.id));
        await(service.deleteAttachment(u"nowhere"_qs));
        QCOMPARE(await(service.issue(u"SUP-41"_qs)).attachments.size(), 2);
        QVERIFY(everyIssue(service) == before);
    }

    void upload_appendsCopiesInTheOrderOfTheFiles()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QString sources = workspace.folder() + u"/sources"_qs;
        const QString notes = writeFile(sources, u"notes.txt"_qs, "bonjour");
        // Ten bytes and no extension, to check the reported size and the generic type. The digits
        // would pass for plain text if the content decided.
        const QString trace = writeFile(sources, u"trace"_qs, "0123456789");
        const QList<Attachment> existing = await(service.issue(u"SUP-41"_qs)).attachments;

        workspace.setNow(later);
        const QList<Attachment> added = await(service.uploadAttachments(
            u"SUP-41"_qs, {QUrl::fromLocalFile(notes), QUrl::fromLocalFile(trace)}));
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(0).filename, u"notes.txt"_qs);
        QCOMPARE(added.at(1).filename, u"trace"_qs);
        QCOMPARE(added.at(1).size, 10);
        QCOMPARE(added.at(1).mimeType, u"application/octet-stream"_qs);
        for (const Attachment &attachment : added) {
            QCOMPARE(attachment.author, std::optional(DemoSeed::me()));
            QCOMPARE(attachment.created, later);
            const QString copy = attachment.contentURL->toLocalFile();
            // The copy must lie under the workspace folder yet outside the folder of the
            // originals, so it is a file of its own. The added slash keeps a neighbouring folder
            // with the same name prefix from matching.
            QVERIFY(copy.startsWith(workspace.folder() + u'/'));
            QVERIFY(!copy.startsWith(sources));
            QVERIFY(QFile::exists(copy));
        }

        const Issue issue = await(service.issue(u"SUP-41"_qs));
        // New attachments follow the existing ones, in the order of the given files, and equal
        // what the upload answered.
        QVERIFY(issue.attachments == existing + added);
        QCOMPARE(issue.updated, later);
        QCOMPARE(await(service.download(added.first())), *added.first().contentURL);
    }

    void upload_failedCopyRecordsNothing()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QString present = writeFile(workspace.folder() + u"/sources"_qs, u"present.txt"_qs, "ici");
        const Issue before = await(service.issue(u"MOB-101"_qs));

        workspace.setNow(later);
        bool failedOnFile = false;
        try {
            // The good file comes first, so its copy may already be made when the missing one
            // fails. The issue must still show neither, and its `updated` must not move: an upload
            // is recorded as a whole or not at all.
            await(service.uploadAttachments(
                u"MOB-101"_qs,
                {QUrl::fromLocalFile(present), QUrl::fromLocalFile(workspace.folder() + u"/absent"_qs)}));
        } catch (const PlatformError &error) {
            failedOnFile = error.domain() == PlatformError::Domain::File;
        }
        QVERIFY(failedOnFile);
        QVERIFY(await(service.issue(u"MOB-101"_qs)) == before);
    }

    void unknownKeys_updateFailsWith404OthersChangeNothingVisible()
    {
        DemoWorkspace workspace(start);
        DemoService &service = workspace.service();
        const QMap<QString, Issue> before = everyIssue(service);
        const QMap<QString, QList<ActivityEvent>> activityBefore = monthActivity(service);

        // An update of an unknown key fails, while the transition and the assignment below
        // complete silently; await() would throw if they failed.
        const std::optional<JiraError> failure =
            jiraFailure(service.update(u"XYZ-1"_qs, IssueFieldUpdate::summary(u"Titre"_qs)));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), JiraError::Kind::Http);
        QCOMPARE(failure->status(), 404);
        QCOMPARE(failure->localizedDescription(), u"Ressource introuvable dans Jira (404)."_qs);

        await(service.perform(transitionTo(4), u"XYZ-1"_qs));
        await(service.assign(u"XYZ-1"_qs, DemoSeed::me()));
        QVERIFY(everyIssue(service) == before);
        QVERIFY(monthActivity(service) == activityBefore);
        // Opening the key still fails, so the calls above have not brought an issue into being
        // under it.
        const std::optional<JiraError> stillUnknown = jiraFailure(service.issue(u"XYZ-1"_qs));
        QVERIFY(stillUnknown);
        QCOMPARE(stillUnknown->status(), 404);
    }

    void cancellation_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Change>("change");

        // Fills the second member of Change, which cancellation() does not call.
        const auto quiet = [](Issue &) {};
        QTest::newRow("transition") << u"MOB-101"_qs
                                    << Change{[](DemoService &s, std::stop_token stop) {
                                                  return s.perform(transitionTo(4), u"MOB-101"_qs, stop);
                                              },
                                              quiet};
        QTest::newRow("field update")
            << u"MOB-101"_qs
            << Change{[](DemoService &s, std::stop_token stop) {
                          return s.update(u"MOB-101"_qs, IssueFieldUpdate::summary(u"X"_qs), stop);
                      },
                      quiet};
        QTest::newRow("assignment") << u"MOB-105"_qs
                                    << Change{[](DemoService &s, std::stop_token stop) {
                                                  return s.assign(u"MOB-105"_qs, DemoSeed::me(), stop);
                                              },
                                              quiet};
        QTest::newRow("comment") << u"SUP-41"_qs
                                 << Change{[](DemoService &s, std::stop_token stop) {
                                               return discarding(s.addComment(u"SUP-41"_qs, document(u"x"_qs),
                                                                              false, stop));
                                           },
                                           quiet};
        QTest::newRow("creation") << u"MOB-101"_qs
                                  << Change{[](DemoService &s, std::stop_token stop) {
                                                IssueDraft draft;
                                                draft.projectKey = u"MOB"_qs;
                                                draft.summary = u"Jamais créée"_qs;
                                                return discarding(s.create(draft, stop));
                                            },
                                            quiet};
        // Lives in a member directory, because the rows run after this function has returned and
        // the file must still exist then.
        const QUrl upload = QUrl::fromLocalFile(writeFile(m_sources.path(), u"envoi.txt"_qs, "envoi"));
        QTest::newRow("upload") << u"MOB-101"_qs
                                << Change{[upload](DemoService &s, std::stop_token stop) {
                                              return discarding(
                                                  s.uploadAttachments(u"MOB-101"_qs, {upload}, stop));
                                          },
                                          quiet};
        // Computed before any workspace exists, which works because cancellation() gives its
        // workspaces the same fixed folder.
        const QString mockupID = this->mockupID();
        QTest::newRow("attachment deletion") << u"WEB-212"_qs
                                             << Change{[mockupID](DemoService &s, std::stop_token stop) {
                                                           return s.deleteAttachment(mockupID, stop);
                                                       },
                                                       quiet};
    }

    // The delay is long; the stop cuts it short, and the operation fails having changed nothing, on disk
    // neither.
    void cancellation()
    {
        QFETCH(QString, key);
        QFETCH(Change, change);
        // Built without delays, so the observations run at once, and over the shared folder so
        // that the mock-up gets the id already stored in the table.
        DemoWorkspace workspace(start, {}, m_files.path());
        DemoService &service = workspace.service();
        workspace.setNow(later);
        observe(service, key);
        const Observed before = observe(service, key);
        // Guards the deletion row: deleting an unknown id also changes nothing, so a mismatch here
        // would let that row prove less than it claims.
        QCOMPARE(before.attachments.value(u"WEB-212"_qs).first().id, mockupID());
        const QStringList filesBefore =
            QDir(workspace.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Set after the observations, so that the single delay goes to the operation under test.
        workspace.setDelays({5000ms});
        std::stop_source stop;
        bool cancelled = false;
        QElapsedTimer elapsed;
        elapsed.start();
        // The coroutine starts at once and runs until it waits on the delay, so the stop below
        // arrives during the wait and not before the call.
        QCoro::Task<> waiting = noteCancellation(change.apply(service, stop.get_token()), &cancelled);
        stop.request_stop();
        QTRY_VERIFY(cancelled);
        // Far below the 5000 ms delay, which shows that the stop ended the wait and that the
        // operation did not sit it out.
        QVERIFY(elapsed.elapsed() < 2000);

        QVERIFY(observe(service, key) == before);
        // Compares the names directly inside the folder; a copy left there by a stopped upload
        // would add one.
        QCOMPARE(QDir(workspace.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
        IssueDraft next;
        next.projectKey = u"MOB"_qs;
        // A number is not used up by a stopped creation: the next one still gets 115. For the
        // other rows this shows that the service goes on working after a cancellation.
        QCOMPARE(await(service.create(next)), u"MOB-115"_qs);
    }

private:
    // The id of the shared mock-up in the workspaces of the cancellation table: it depends only on the path.
    QString mockupID() const
    {
        // The file name must be the one the workspace gives its mock-up, or the check in
        // cancellation() fails.
        return DemoFiles::attachment(QUrl::fromLocalFile(m_files.filePath(u"maquette-facture-v3.png"_qs)),
                                     DemoSeed::maelys())
            .id;
    }

    // Holds the file to upload, apart from the workspace folder so that it does not appear in the
    // listing compared there.
    QTemporaryDir m_sources;
    // Handed to the workspace of every cancellation row in turn. It is removed with the test
    // object, after the last row.
    QTemporaryDir m_files;
};

// Supplies a main function with a core application, whose event loop the delays and tasks need,
// without requiring a display. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(DemoServiceChangesTest)
#include "tst_demoservicechanges.moc"
