/*
 * Runs the client's changing calls, its transition list and its user search against a fake
 * tracker, and checks what went over the wire or what came back. The data slots store calls as
 * closures that take the client; the test slots run such a closure to its end with settle and read
 * either the value or the typed failure. A queued reply stands in for the fake's own answer,
 * otherwise the fake answers from the state that init filled. init and cleanup run around every
 * data row, so recorded requests and state changes do not leak from one row to the next.
 */
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

// One change sent through a client; its result, if any, is not looked at.
using Change = std::function<QCoro::Task<>(JiraClient *)>;
// QtTest stores row values in QVariant, so these types must be registered before the first
// addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<ScriptedReply>)

// Declared before any fixture: moc does not read raw string literals.
class JiraClientChangesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // Declared after the tracker, so that it is destroyed first even when cleanup did not run.
    std::unique_ptr<JiraClient> m_client;

private Q_SLOTS:
    void init();
    void cleanup();

    void changes_sendTheirExactBodies_data();
    void changes_sendTheirExactBodies();
    void documentsSentBack_leaveOutTheLocalAttachmentNote_data();
    void documentsSentBack_leaveOutTheLocalAttachmentNote();
    void refusals_giveOneReadableMessage_data();
    void refusals_giveOneReadableMessage();
    void noContentAnswers_areSuccesses();
    void addComment_internalNote_data();
    void addComment_internalNote();
    void create_returnsTheNewKey();
    void create_unreadableAnswer_failsAfterTheIssueExists();
    void transitions_areReadInAnswerOrder();
    void transitions_unreadableAnswer_fails();
    void searchUsers_sendsTheTextUntrimmedAndAsksForTwenty();
    void searchUsers_keepsPeopleWhoCanAct();
    void unsafeKeys_areRefusedBeforeAnyRequest_data();
    void unsafeKeys_areRefusedBeforeAnyRequest();
    void stoppedToken_sendsNothing();
};

namespace {

// Turns a task without a result into one that gives true, so that Settled<bool> has a value on
// success and none on failure. An exception from the inner task passes through co_await unchanged
// and can still be read by its type. The task is taken by value because this coroutine has to own
// it until it ends.
QCoro::Task<bool> completion(QCoro::Task<> task)
{
    co_await task;
    co_return true;
}

// Text that does not parse, or whose top level is not an object, gives an empty object. A slip in
// a literal therefore shows up as a failed comparison, not as a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Serves both as the source of the node that is sent and as the JSON expected in the request, so a
// row that uses it also checks that reading and writing the document loses nothing.
const QByteArray paragraphDocument =
    R"({"type":"doc","version":1,"content":[{"type":"paragraph","content":[{"type":"text","text":"Salut"}]}]})";

// A media node with its own attributes, and one without any: both get the program's note when read.
const QByteArray mediaDocument = R"({"type":"doc","version":1,"content":[
    {"type":"mediaSingle","attrs":{"layout":"center"},"content":[
        {"type":"media","attrs":{"id":"f-1","type":"file","collection":"c"}}]},
    {"type":"paragraph","content":[{"type":"mediaInline"}]}]})";

// Goes through the same reading step as a document from the tracker, so the node sent has been
// parsed and not built by hand.
ADFNode document(const QByteArray &json)
{
    return ADFNode::fromJson(object(json));
}

IssueStatus status(const QString &id, const QString &name, const QString &category)
{
    return IssueStatus(id, name, category);
}

// One person plays three parts in the fake's state: the signed-in user, the sole search result and
// the assignee of ABC-1.
const QJsonObject anne{{u"accountId"_qs, u"u-anne"_qs}, {u"displayName"_qs, u"Anne Roux"_qs}};

} // namespace

// QtTest calls this before each row, but after the _data slot has built all rows. That is why the
// rows take the client as a parameter: m_client is still empty while they are made.
void JiraClientChangesTest::init()
{
    m_tracker = std::make_unique<FakeTracker>();
    // A failed start returns from here, and QtTest then skips the test body, which would otherwise
    // use a null client.
    QVERIFY(m_tracker->start());
    TrackerState &state = m_tracker->state();
    state.myself = anne;
    state.users = QJsonArray{anne};
    state.priorities = QJsonArray{QJsonObject{{u"id"_qs, u"2"_qs}, {u"name"_qs, u"High"_qs}}};
    // The same two statuses are used for the project, the issue and the transitions, so that
    // performing transition 21 moves the issue to a status the project knows.
    const QJsonObject todo = object(R"({"id":"1","name":"À faire","statusCategory":{"key":"new"}})");
    const QJsonObject doing =
        object(R"({"id":"3","name":"En cours","statusCategory":{"key":"indeterminate"}})");
    state.projectStatuses.insert(u"ABC"_qs,
                                 QJsonArray{QJsonObject{{u"statuses"_qs, QJsonArray{todo, doing}}}});
    // The single issue starts with a status, an assignee, one label and one attachment, so that
    // noContentAnswers_areSuccesses can see each of them change or go. Its key also fixes the next
    // ones: creations give ABC-2, then ABC-3.
    state.issues.append(QJsonObject{
        {u"id"_qs, u"10"_qs},
        {u"key"_qs, u"ABC-1"_qs},
        {u"fields"_qs,
         QJsonObject{{u"summary"_qs, u"Premier"_qs},
                     {u"status"_qs, todo},
                     {u"assignee"_qs, anne},
                     {u"labels"_qs, QJsonArray{u"ux"_qs}},
                     {u"attachment"_qs,
                      QJsonArray{QJsonObject{{u"id"_qs, u"10001"_qs}, {u"filename"_qs, u"a.txt"_qs}}}}}}});
    // Id 21 stands before 11 on purpose: a client that sorted by id would fail
    // transitions_areReadInAnswerOrder.
    state.transitions.insert(
        u"ABC-1"_qs,
        QJsonArray{QJsonObject{{u"id"_qs, u"21"_qs}, {u"name"_qs, u"Démarrer"_qs}, {u"to"_qs, doing}},
                   QJsonObject{{u"id"_qs, u"11"_qs}, {u"name"_qs, u"Rouvrir"_qs}, {u"to"_qs, todo}}});
    // Comes after start, since the credentials take the site address from the running tracker.
    m_client =
        std::make_unique<JiraClient>(JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"s3"_qs});
}

// The client goes first, while the tracker it talks to still exists.
void JiraClientChangesTest::cleanup()
{
    m_client.reset();
    m_tracker.reset();
}

// Each row holds a call, the answer to give it, and the method, path and body the call must
// produce. The expected bodies are complete, so an extra key fails a row just as a lost one does.
void JiraClientChangesTest::changes_sendTheirExactBodies_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // Null for a request without a body.
    QTest::addColumn<QJsonValue>("body");

    const ScriptedReply noContent = ScriptedReply::empty(204);
    const ScriptedReply comment = ScriptedReply::json(201, object(R"({"id":"500"})"));
    // create reads the new key from its answer, so this reply must carry one; an id alone would
    // end as a decoding failure. The comment reply above gets by with an id.
    const ScriptedReply created = ScriptedReply::json(201, object(R"({"id":"11","key":"ABC-2"})"));
    // A default QJsonValue is null, which the test reads as "no body expected". It is not the same
    // as an object with a null member, such as the rows that clear a field.
    const QJsonValue none;
    const QString issue = u"rest/api/3/issue/ABC-1"_qs;
    // The change is captured by value because the closure is called long after this lambda has
    // returned.
    const auto update = [](IssueFieldUpdate change) {
        return Change([change](JiraClient *client) { return client->update(u"ABC-1"_qs, change); });
    };
    // Wraps the expected members as {"fields": ...}. The label rows do not use it, because label
    // operations travel under "update".
    const auto fields = [](const QJsonObject &fields) {
        return QJsonValue(QJsonObject{{u"fields"_qs, fields}});
    };
    const QJsonObject paragraph = object(paragraphDocument);

    // The name and the target status are filled in, yet the expected body has the id alone, so
    // neither may reach the request.
    const WorkflowTransition start{u"21"_qs, u"Démarrer"_qs,
                                   status(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs)};
    QTest::newRow("transition by its id as text")
        << Change([start](JiraClient *client) { return client->perform(start, u"ABC-1"_qs); }) << noContent
        << QByteArray("POST") << issue + u"/transitions"_qs
        << QJsonValue(object(R"({"transition":{"id":"21"}})"));

    // The double spaces at both ends must arrive as they are: the client does not trim a summary.
    QTest::newRow("summary unchanged, accents and all")
        << update(IssueFieldUpdate::summary(u"  Titre « neuf »  "_qs)) << noContent << QByteArray("PUT")
        << issue << fields(QJsonObject{{u"summary"_qs, u"  Titre « neuf »  "_qs}});
    QTest::newRow("description as a document")
        << update(IssueFieldUpdate::description(document(paragraphDocument))) << noContent
        << QByteArray("PUT") << issue << fields(QJsonObject{{u"description"_qs, paragraph}});
    // An absent value becomes an explicit null here, because a key that was simply left out would
    // leave the old description in place. Creation does the opposite and omits what is not set.
    QTest::newRow("no description clears it")
        << update(IssueFieldUpdate::description(std::nullopt)) << noContent << QByteArray("PUT") << issue
        << fields(QJsonObject{{u"description"_qs, QJsonValue::Null}});
    QTest::newRow("priority by its id")
        << update(IssueFieldUpdate::priority(IssuePriority{u"2"_qs, u"High"_qs, PriorityLevel::high}))
        << noContent << QByteArray("PUT") << issue
        << fields(QJsonObject{{u"priority"_qs, QJsonObject{{u"id"_qs, u"2"_qs}}}});
    // "zèbre" is given before "api", so sorting would be noticed: order counts when two JSON
    // arrays are compared.
    QTest::newRow("labels as operations: each added, then each removed, in the given order")
        << update(IssueFieldUpdate::labels({u"zèbre"_qs, u"api"_qs}, {u"ux"_qs})) << noContent
        << QByteArray("PUT") << issue
        << QJsonValue(object(R"({"update":{"labels":[{"add":"zèbre"},{"add":"api"},{"remove":"ux"}]}})"));
    // The whole object is compared, so even an empty "fields" member beside "update" would fail
    // this row.
    QTest::newRow("a removal alone sends no field to set")
        << update(IssueFieldUpdate::labels({}, {u"ux"_qs})) << noContent << QByteArray("PUT") << issue
        << QJsonValue(object(R"({"update":{"labels":[{"remove":"ux"}]}})"));
    // The day is written without a time or a zone, which could otherwise shift it to a
    // neighbouring day.
    QTest::newRow("due day as a calendar day")
        << update(IssueFieldUpdate::dueDate(QDate(2025, 3, 20))) << noContent << QByteArray("PUT") << issue
        << fields(QJsonObject{{u"duedate"_qs, u"2025-03-20"_qs}});
    QTest::newRow("no due day clears it")
        << update(IssueFieldUpdate::dueDate(std::nullopt)) << noContent << QByteArray("PUT") << issue
        << fields(QJsonObject{{u"duedate"_qs, QJsonValue::Null}});

    // The name is set but must not be sent: assignment identifies a person by the account id
    // alone.
    const JiraUser bruno{u"u-bruno"_qs, u"Bruno"_qs, std::nullopt, std::nullopt};
    QTest::newRow("assignment by account id")
        << Change([bruno](JiraClient *client) { return client->assign(u"ABC-1"_qs, bruno); }) << noContent
        << QByteArray("PUT") << issue + u"/assignee"_qs << QJsonValue(object(R"({"accountId":"u-bruno"})"));
    // The member has to be present with null. An empty object would not say that the assignee is
    // to be removed.
    QTest::newRow("unassignment sends a null account")
        << Change([](JiraClient *client) { return client->assign(u"ABC-1"_qs, std::nullopt); }) << noContent
        << QByteArray("PUT") << issue + u"/assignee"_qs << QJsonValue(object(R"({"accountId":null})"));

    // addComment gives a comment back, so discarded drops the result to make the call fit Change.
    // With false there is no "properties" member at all, not one that says the note is public.
    QTest::newRow("comment without properties") << Change([](JiraClient *client) {
        return discarded(client->addComment(u"ABC-1"_qs, document(paragraphDocument), false));
    }) << comment << QByteArray("POST") << issue + u"/comment"_qs
                                                << QJsonValue(QJsonObject{{u"body"_qs, paragraph}});
    // The same document with true differs from the row above by one added property, and the text
    // under "body" stays the same.
    QTest::newRow("internal note with the service-desk property")
        << Change([](JiraClient *client) {
               return discarded(client->addComment(u"ABC-1"_qs, document(paragraphDocument), true));
           })
        << comment << QByteArray("POST") << issue + u"/comment"_qs
        << QJsonValue(
               QJsonObject{{u"body"_qs, paragraph},
                           {u"properties"_qs,
                            QJsonArray{object(R"({"key":"sd.public.comment","value":{"internal":true}})")}}});

    // The members left unset here have to stay out of the body: it holds the project key and the
    // summary, and no null or empty entries.
    IssueDraft minimal;
    minimal.projectKey = u"ABC"_qs;
    minimal.summary = u"Nouveau"_qs;
    QTest::newRow("creation with a project and a summary only")
        << Change([minimal](JiraClient *client) { return discarded(client->create(minimal)); }) << created
        << QByteArray("POST") << u"rest/api/3/issue"_qs
        << fields(object(R"({"project":{"key":"ABC"},"summary":"Nouveau"})"));
    // Starts as a copy of the minimal draft and fills in the rest. The labels "b", "a" are out of
    // alphabetical order to show that the given order is kept.
    IssueDraft full = minimal;
    full.issueTypeID = u"10002"_qs;
    full.description = document(paragraphDocument);
    full.priorityID = u"2"_qs;
    full.assigneeID = u"u-anne"_qs;
    full.labels = QStringList{u"b"_qs, u"a"_qs};
    QJsonObject fullFields =
        object(R"({"project":{"key":"ABC"},"summary":"Nouveau","issuetype":{"id":"10002"},
                                        "priority":{"id":"2"},"assignee":{"accountId":"u-anne"},
                                        "labels":["b","a"]})");
    // Added after parsing to reuse the shared paragraph. The place of insertion does not matter,
    // since JSON objects are compared by key.
    fullFields.insert(u"description"_qs, paragraph);
    QTest::newRow("creation with every field")
        << Change([full](JiraClient *client) { return discarded(client->create(full)); }) << created
        << QByteArray("POST") << u"rest/api/3/issue"_qs << fields(fullFields);
    // Its label list is still the empty default, and the expected body has no "labels" key.
    IssueDraft unlabelled = minimal;
    unlabelled.priorityID = u"2"_qs;
    QTest::newRow("creation sends no empty label list")
        << Change([unlabelled](JiraClient *client) { return discarded(client->create(unlabelled)); })
        << created << QByteArray("POST") << u"rest/api/3/issue"_qs
        << fields(object(R"({"project":{"key":"ABC"},"summary":"Nouveau","priority":{"id":"2"}})"));

    QTest::newRow("attachment deletion without a body")
        << Change([](JiraClient *client) { return client->deleteAttachment(u"10001"_qs); }) << noContent
        << QByteArray("DELETE") << u"rest/api/3/attachment/10001"_qs << none;
}

// Queues the row's answer for its method and path, runs the call and then inspects the one request
// that was recorded.
void JiraClientChangesTest::changes_sendTheirExactBodies()
{
    QFETCH(Change, change);
    QFETCH(ScriptedReply, reply);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    m_tracker->enqueue(method, path, reply);

    const Settled<bool> outcome = settle(completion(change(m_client.get())));
    // Checks that there is a value at all; completion cannot give false, so a failed call shows up
    // as an empty optional.
    QVERIFY(outcome.value);
    // A change is exactly one request: no reading beforehand and no reloading afterwards.
    QCOMPARE(m_tracker->requests().size(), 1);
    const RecordedRequest request = m_tracker->lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QVERIFY(request.rawQuery.isEmpty());
    // Compares with what the credentials themselves produce. The literal text of the header is
    // pinned by headers_followTheCredentials in the client core test.
    QCOMPARE(request.header("Authorization"), m_client->credentials().authorizationHeader().toUtf8());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // For a request without a body, the content type has to be absent as well, not just the bytes.
    if (body.isNull()) {
        QVERIFY(request.body.isEmpty());
        QVERIFY(!request.hasHeader("Content-Type"));
        return;
    }
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QJsonParseError error;
    // Parsing first makes key order and spacing irrelevant, while array order, nulls and absent
    // keys still count.
    const QJsonDocument sent = QJsonDocument::fromJson(request.body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(sent.object(), body.toObject());
}

// Builds one document that carries the local note and sends it by three routes: update, comment
// and creation. The pointer column tells where in the request body the document sits.
void JiraClientChangesTest::documentsSentBack_leaveOutTheLocalAttachmentNote_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("pointer");

    qsizetype cursor = 0;
    // The ids are handed out in document order: the media node "f-1" gets 10001 and the bare
    // mediaInline gets 10002, which the second check below confirms.
    const ADFNode annotated = document(mediaDocument).annotated({u"10001"_qs, u"10002"_qs}, cursor);
    // Makes sure that the note is really there. Without it, the test would pass even if the client
    // removed nothing.
    QVERIFY(annotated.toJSONValue() != JSONValue::fromJson(object(mediaDocument)));
    QCOMPARE(annotated.mediaAttachmentIDs(), (QStringList{u"10001"_qs, u"10002"_qs}));

    QTest::newRow("description update") << Change([annotated](JiraClient *client) {
        return client->update(u"ABC-1"_qs, IssueFieldUpdate::description(annotated));
    }) << u"fields/description"_qs;
    QTest::newRow("comment") << Change([annotated](JiraClient *client) {
        return discarded(client->addComment(u"ABC-1"_qs, annotated, true));
    }) << u"body"_qs;
    IssueDraft draft;
    draft.projectKey = u"ABC"_qs;
    draft.summary = u"Copie"_qs;
    draft.description = annotated;
    QTest::newRow("creation") << Change([draft](JiraClient *client) {
        return discarded(client->create(draft));
    }) << u"fields/description"_qs;
}

// No reply is queued, so the fake handles each request by its own rules.
void JiraClientChangesTest::documentsSentBack_leaveOutTheLocalAttachmentNote()
{
    QFETCH(Change, change);
    QFETCH(QString, pointer);

    // The fake tracker refuses a document that carries the note, as the real one would.
    const Settled<bool> outcome = settle(completion(change(m_client.get())));
    QVERIFY(outcome.value);
    const RecordedRequest request = m_tracker->lastRequest();
    // Searches the raw bytes, so a note left anywhere in the body is found, not just one below the
    // pointer.
    QVERIFY(!request.body.contains("kestreluxAttachmentID"));
    QJsonValue sent = request.jsonBody();
    // Walks down one key at a time: "fields/description" takes two steps, "body" takes one. An
    // absent key ends in an empty object, which then fails the comparison.
    for (const QString &key : pointer.split(u'/'))
        sent = sent.toObject().value(key);
    // The mediaInline node had no attributes to begin with, so an empty "attrs" left behind after
    // removing the note would also fail here.
    QCOMPARE(sent.toObject(), object(mediaDocument));
}

// A row with a scripted reply tests how the message is put together. A row with an empty optional
// lets the fake refuse the request by its own state.
void JiraClientChangesTest::refusals_giveOneReadableMessage_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<std::optional<ScriptedReply>>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The empty errorMessages list adds no blank line; the field error alone becomes "name :
    // text".
    QTest::newRow("field error map of an update")
        << Change([](JiraClient *client) {
               return client->update(u"ABC-1"_qs, IssueFieldUpdate::summary(u""_qs));
           })
        << std::optional(ScriptedReply::json(
               400,
               object(
                   R"({"errorMessages":[],"errors":{"summary":"You must specify a summary of the issue."}})")))
        << 400 << u"summary : You must specify a summary of the issue."_qs;
    // General messages come first, then one line for each field in name order. Here that gives
    // "Refusé", "Customfield : X" and "duedate : Date invalide", joined by line breaks.
    QTest::newRow("several field errors in name order")
        << Change([](JiraClient *client) {
               return client->update(u"ABC-1"_qs, IssueFieldUpdate::dueDate(QDate(2025, 2, 1)));
           })
        << std::optional(ScriptedReply::json(
               400,
               object(
                   R"({"errorMessages":["Refusé"],"errors":{"duedate":"Date invalide","Customfield":"X"}})")))
        << 400 << u"Refusé\nCustomfield : X\nduedate : Date invalide"_qs;
    IssueDraft nameless;
    nameless.projectKey = u"ABC"_qs;
    QTest::newRow("the tracker's own refusal of a creation without summary")
        << Change([nameless](JiraClient *client) { return discarded(client->create(nameless)); })
        << std::optional<ScriptedReply>() << 400 << u"summary : You must specify a summary of the issue."_qs;
    // Id 99 is not among the 21 and 11 that init offers. The expected error has an HTTP status, so
    // the client passes the id on and leaves the judgement to the tracker.
    const WorkflowTransition stale{u"99"_qs, u"Fermer"_qs, status(u"5"_qs, u"Fermé"_qs, u"done"_qs)};
    QTest::newRow("a transition no longer offered")
        << Change([stale](JiraClient *client) { return client->perform(stale, u"ABC-1"_qs); })
        << std::optional<ScriptedReply>() << 400 << u"Transition id '99' is not valid for this issue."_qs;
    // init creates no ABC-404, so the fake answers this one with its own 404.
    QTest::newRow("a comment on an issue that is gone")
        << Change([](JiraClient *client) {
               return discarded(client->addComment(u"ABC-404"_qs, document(paragraphDocument), false));
           })
        << std::optional<ScriptedReply>() << 404
        << u"Issue does not exist or you do not have permission to see it."_qs;
}

void JiraClientChangesTest::refusals_giveOneReadableMessage()
{
    QFETCH(Change, change);
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (reply)
        m_tracker->enqueueNext(*reply);

    const Settled<bool> outcome = settle(completion(change(m_client.get())));
    const std::optional<JiraError> error = outcome.failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Http);
    QCOMPARE(error->status(), status);
    QCOMPARE(error->payload(), message);
    // For these 400 and 404 answers the text shown is the tracker's message itself. For 401 and
    // 403 the two texts differ, as the statuses rows of the client core test show.
    QCOMPARE(error->localizedDescription(), message);
}

// Applies four changes in turn to the same issue and then reads the fake's copy, which proves that
// the requests were understood and not merely accepted.
void JiraClientChangesTest::noContentAnswers_areSuccesses()
{
    // The fake tracker answers these with 204 and changes its own copy of the issue.
    const WorkflowTransition start{u"21"_qs, u"Démarrer"_qs,
                                   status(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs)};
    QVERIFY(settle(completion(m_client->perform(start, u"ABC-1"_qs))).value);
    QVERIFY(
        settle(completion(m_client->update(u"ABC-1"_qs, IssueFieldUpdate::labels({}, {u"ux"_qs})))).value);
    QVERIFY(settle(completion(m_client->assign(u"ABC-1"_qs, std::nullopt))).value);
    QVERIFY(settle(completion(m_client->deleteAttachment(u"10001"_qs))).value);

    const QJsonObject fields = m_tracker->state().issues.constFirst().value(u"fields").toObject();
    // Transition 21 leads to status 3, while the issue started in status 1.
    QCOMPARE(fields.value(u"status").toObject().value(u"id").toString(), u"3"_qs);
    QCOMPARE(fields.value(u"labels").toArray(), QJsonArray());
    QVERIFY(!fields.contains(u"assignee"));
    QCOMPARE(fields.value(u"attachment").toArray(), QJsonArray());
}

// The note counts as internal when it was asked for, whatever the answer says, or when the answer
// says jsdPublic is false. Asked with jsdPublic true gives true; not asked and no jsdPublic gives
// false.
void JiraClientChangesTest::addComment_internalNote_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<std::optional<ScriptedReply>>("reply");
    QTest::addColumn<bool>("internal");

    // These answers hold an id and at most jsdPublic, so they also show that a comment can be read
    // without an author, a date or a text.
    const auto answer = [](const QByteArray &json) {
        return std::optional(ScriptedReply::json(201, object(json)));
    };
    QTest::newRow("note asked, answer says public")
        << true << answer(R"({"id":"7","jsdPublic":true})") << true;
    QTest::newRow("note asked, answer says nothing") << true << answer(R"({"id":"7"})") << true;
    QTest::newRow("note asked, the fake tracker's own answer")
        << true << std::optional<ScriptedReply>() << true;
    QTest::newRow("plain comment, answer says public")
        << false << answer(R"({"id":"7","jsdPublic":true})") << false;
    QTest::newRow("plain comment, answer says nothing") << false << answer(R"({"id":"7"})") << false;
    // The one row where the answer overrules the caller: a plain comment was asked for, yet the
    // result must be marked internal.
    QTest::newRow("plain comment the service desk keeps internal")
        << false << answer(R"({"id":"7","jsdPublic":false})") << true;
}

void JiraClientChangesTest::addComment_internalNote()
{
    QFETCH(bool, asked);
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(bool, internal);
    if (reply)
        m_tracker->enqueueNext(*reply);

    const Settled<Comment> outcome =
        settle(m_client->addComment(u"ABC-1"_qs, document(paragraphDocument), asked));
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->isInternal, internal);
    // The paragraph holds no media node, so there is no attachment to report.
    QVERIFY(outcome.value->attachmentIDs.isEmpty());
    // What is sent depends on the request alone: the property is there exactly when a note was
    // asked for.
    QCOMPARE(m_tracker->lastRequest().jsonBody().contains(u"properties"), asked);
}

// Sends the same draft twice and gets two keys, so creation is not idempotent: repeating a call
// makes another issue.
void JiraClientChangesTest::create_returnsTheNewKey()
{
    IssueDraft draft;
    draft.projectKey = u"ABC"_qs;
    draft.summary = u"Deuxième"_qs;
    draft.labels = QStringList{u"ux"_qs};

    QCOMPARE(settle(m_client->create(draft)).value, std::optional(u"ABC-2"_qs));
    QCOMPARE(settle(m_client->create(draft)).value, std::optional(u"ABC-3"_qs));
    // The fake appends new issues, so the last one belongs to the second call.
    const QJsonObject stored = m_tracker->state().issues.constLast();
    QCOMPARE(stored.value(u"key").toString(), u"ABC-3"_qs);
    QCOMPARE(stored.value(u"fields").toObject().value(u"summary").toString(), u"Deuxième"_qs);
}

// A 201 means that the issue was made, yet without a key the call has to fail. A caller must not
// take this failure as proof that nothing was created, since trying again could make a duplicate.
void JiraClientChangesTest::create_unreadableAnswer_failsAfterTheIssueExists()
{
    m_tracker->enqueueNext(ScriptedReply::json(201, object(R"({"id":"11"})")));
    IssueDraft draft;
    draft.projectKey = u"ABC"_qs;
    draft.summary = u"Nouveau"_qs;
    const std::optional<JiraError> error = settle(m_client->create(draft)).failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Decoding);
    // The payload names the member that could not be read, which is what makes the failure
    // traceable.
    QVERIFY(error->payload().contains(u"key"));
}

void JiraClientChangesTest::transitions_areReadInAnswerOrder()
{
    const Settled<QList<WorkflowTransition>> offered = settle(m_client->transitions(u"ABC-1"_qs));
    QVERIFY(offered.value);
    const QList<WorkflowTransition> expected{
        {u"21"_qs, u"Démarrer"_qs, status(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs)},
        {u"11"_qs, u"Rouvrir"_qs, status(u"1"_qs, u"À faire"_qs, u"new"_qs)}};
    QCOMPARE(*offered.value, expected);
    QCOMPARE(m_tracker->lastRequest().method, QByteArray("GET"));
    QCOMPARE(m_tracker->lastRequest().path, u"rest/api/3/issue/ABC-1/transitions"_qs);
    QVERIFY(m_tracker->lastRequest().body.isEmpty());

    // An empty list is a valid answer and must come back as a value that holds no transitions, not
    // as a failure.
    m_tracker->state().transitions.insert(u"ABC-1"_qs, QJsonArray());
    QCOMPARE(settle(m_client->transitions(u"ABC-1"_qs)).value, std::optional(QList<WorkflowTransition>()));
}

// The entry has no "to" status. The whole call fails then; the entry is not dropped quietly from
// the list.
void JiraClientChangesTest::transitions_unreadableAnswer_fails()
{
    m_tracker->enqueueNext(
        ScriptedReply::json(200, object(R"({"transitions":[{"id":"21","name":"Démarrer"}]})")));
    const std::optional<JiraError> error = settle(m_client->transitions(u"ABC-1"_qs)).failure<JiraError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), JiraError::Kind::Decoding);
}

void JiraClientChangesTest::searchUsers_sendsTheTextUntrimmedAndAsksForTwenty()
{
    QVERIFY(settle(m_client->searchUsers(u" anne&co "_qs)).value);
    const RecordedRequest request = m_tracker->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, u"rest/api/3/user/search"_qs);
    // The spaces at both ends survive as %20, and the ampersand becomes %26, since a bare one
    // would start another parameter. The names are in sorted order.
    QCOMPARE(request.rawQuery, QByteArray("maxResults=20&query=%20anne%26co%20"));
    QVERIFY(request.body.isEmpty());
}

void JiraClientChangesTest::searchUsers_keepsPeopleWhoCanAct()
{
    m_tracker->enqueueNext(ScriptedReply::json(200, QJsonDocument::fromJson(R"([
        {"accountId":"u-zoe","displayName":"Zoé","accountType":"atlassian","active":true},
        {"accountId":"u-bot","displayName":"Automate","accountType":"app","active":true},
        {"accountId":"u-old","displayName":"Ancien","accountType":"atlassian","active":false},
        {"accountId":"u-client","displayName":"Client","accountType":"customer"},
        {"accountId":"u-bare"}])")
                                                        .array()));
    const Settled<QList<JiraUser>> found = settle(m_client->searchUsers(u"a"_qs));
    QVERIFY(found.value);
    QStringList ids;
    for (const JiraUser &user : *found.value)
        ids.append(user.id);
    QCOMPARE(ids, (QStringList{u"u-zoe"_qs, u"u-client"_qs, u"u-bare"_qs}));
    QCOMPARE(found.value->at(0).name, u"Zoé"_qs);
    QCOMPARE(found.value->at(2).name, u"Utilisateur inconnu"_qs);
}

// Keys that would change which resource the path points to. "../issue/ABC-1" placed after
// "attachment/" would resolve to the issue itself, so deleting an attachment would turn into
// deleting an issue.
void JiraClientChangesTest::unsafeKeys_areRefusedBeforeAnyRequest_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("attachment id climbing to an issue")
        << Change([](JiraClient *client) { return client->deleteAttachment(u"../issue/ABC-1"_qs); });
    QTest::newRow("empty attachment id")
        << Change([](JiraClient *client) { return client->deleteAttachment(QString()); });
    // The empty label lists do not matter here, because the key must be refused whatever the
    // change holds.
    QTest::newRow("issue key naming the parent") << Change(
        [](JiraClient *client) { return client->update(u".."_qs, IssueFieldUpdate::labels({}, {})); });
    QTest::newRow("issue key with a slash")
        << Change([](JiraClient *client) { return client->assign(u"ABC-1/x"_qs, std::nullopt); });
    QTest::newRow("transitions of a dot")
        << Change([](JiraClient *client) { return discarded(client->transitions(u"."_qs)); });
    QTest::newRow("comment on an empty key") << Change([](JiraClient *client) {
        return discarded(client->addComment(QString(), document(paragraphDocument), false));
    });
}

void JiraClientChangesTest::unsafeKeys_areRefusedBeforeAnyRequest()
{
    QFETCH(Change, change);
    const std::optional<JiraError> error = settle(completion(change(m_client.get()))).failure<JiraError>();
    QVERIFY(error);
    // The kind is not Http, because there is no answer and so no status to report.
    QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
    // Keeps the event loop running for a moment, so that a request sent late would still be
    // recorded before the list is read.
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
}

// The stop is requested before either call starts, so both a change and a search must end before
// they reach the network. The failure is then Cancelled itself; a stop during a request gives a
// PlatformError that also counts as a cancellation.
void JiraClientChangesTest::stoppedToken_sendsNothing()
{
    std::stop_source stop;
    stop.request_stop();
    const Settled<bool> outcome = settle(
        completion(m_client->update(u"ABC-1"_qs, IssueFieldUpdate::summary(u"x"_qs), stop.get_token())));
    QVERIFY(outcome.failure<Cancelled>());
    QVERIFY(isCancellation(outcome.error));
    const Settled<QList<JiraUser>> search = settle(m_client->searchUsers(u"a"_qs, stop.get_token()));
    QVERIFY(isCancellation(search.error));
    QTest::qWait(50);
    QVERIFY(m_tracker->requests().isEmpty());
}

// No test needs a window, so a core application with an event loop is enough. The include below is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(JiraClientChangesTest)
#include "tst_changes.moc"
