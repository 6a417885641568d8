/*
 * Sends each kind of request through a JiraClient to a FakeTracker that answers with a
 * redirection, and checks what the client does next. A request may be repeated only if it stays
 * exactly itself: status 307 or 308, within the same origin. In the other cases the redirection
 * must surface as an HTTP error after a single request. The table crosses seven operations with
 * six redirections, and each row starts with two new trackers, because the checks count the
 * requests received.
 */
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// One change sent through a client; uploads send the file given.
using Operation = std::function<QCoro::Task<>(JiraClient *, QUrl file)>;
// Needed for QFETCH to read these types. The macros must stand at global scope and after the
// definition of the type they name.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(ScriptedReply)

// Where the tracker sends a redirected request.
enum class Target
{
    sameOrigin,
    anotherOrigin,
};
Q_DECLARE_METATYPE(Target)

class RedirectsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Points into m_folder, which deletes the file when the test object goes away. It is set once
    // and shared by all rows, so no operation may alter it.
    QUrl m_file;
    std::unique_ptr<FakeTracker> m_tracker;
    std::unique_ptr<FakeTracker> m_abroad;

private Q_SLOTS:
    // QtTest finds these three by name: initTestCase() runs once, init() and cleanup() around each
    // row of the table.
    void initTestCase();
    void init();
    void cleanup();
    void redirectedChange_isFollowedOnlyAsItself_data();
    void redirectedChange_isFollowedOnlyAsItself();
};

namespace {

// The smallest document that holds one text: a doc node, one paragraph in it and one text node in
// that.
ADFNode paragraph(const QString &text)
{
    return ADFNode::fromJson(QJsonObject{
        {u"type"_qs, u"doc"_qs},
        {u"version"_qs, 1},
        {u"content"_qs,
         QJsonArray{QJsonObject{
             {u"type"_qs, u"paragraph"_qs},
             {u"content"_qs, QJsonArray{QJsonObject{{u"type"_qs, u"text"_qs}, {u"text"_qs, text}}}}}}}});
}

// The address a redirection names: the same path under another first segment.
QString movedPath(const QString &path)
{
    return u"moved/"_qs + path;
}

} // namespace

// The QFile closes when this function returns, so the content is on disk before the first upload
// reads it.
void RedirectsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile file(m_folder.filePath(u"capture.png"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("contenu de la capture") > 0);
    m_file = QUrl::fromLocalFile(file.fileName());
}

// New trackers for each row: a reply left in a queue or a request recorded earlier would distort
// the counts of the next one.
void RedirectsTest::init()
{
    m_tracker = std::make_unique<FakeTracker>();
    QVERIFY(m_tracker->start());
    m_abroad = std::make_unique<FakeTracker>();
    QVERIFY(m_abroad->start());
}

void RedirectsTest::cleanup()
{
    m_tracker.reset();
    m_abroad.reset();
}

void RedirectsTest::redirectedChange_isFollowedOnlyAsItself_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedReply>("accepted");
    QTest::addColumn<int>("status");
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("followed");

    // The lambdas below capture the draft and the transition by value, because the operations are
    // stored in the table and run after this function has returned.
    IssueDraft draft;
    draft.projectKey = u"ABC"_qs;
    draft.summary = u"Nouvelle"_qs;
    const WorkflowTransition start{u"21"_qs, u"Démarrer"_qs,
                                   IssueStatus(u"3"_qs, u"En cours"_qs, u"indeterminate"_qs)};
    struct Change
    {
        const char *name;
        Operation operation;
        QByteArray method;
        QString path;
        // What the tracker answers when it takes the change.
        ScriptedReply accepted;
    };
    // One entry for each operation, with the method and path the client is expected to use. The
    // search is sent as a POST although it changes nothing, so it falls under the same rule.
    // Operations that return a value are wrapped in discarded() to fit the common Operation
    // signature.
    const QList<Change> changes{
        {"comment",
         [](JiraClient *client, QUrl) {
             return discarded(client->addComment(u"ABC-1"_qs, paragraph(u"Salut"_qs), false));
         },
         "POST", u"rest/api/3/issue/ABC-1/comment"_qs,
         ScriptedReply::json(201, QJsonObject{{u"id"_qs, u"10001"_qs}})},
        {"transition", [start](JiraClient *client, QUrl) { return client->perform(start, u"ABC-1"_qs); },
         "POST", u"rest/api/3/issue/ABC-1/transitions"_qs, ScriptedReply::empty(204)},
        {"create", [draft](JiraClient *client, QUrl) { return discarded(client->create(draft)); }, "POST",
         u"rest/api/3/issue"_qs,
         ScriptedReply::json(201, QJsonObject{{u"id"_qs, u"10002"_qs}, {u"key"_qs, u"ABC-2"_qs}})},
        {"upload",
         [](JiraClient *client, QUrl file) {
             return discarded(client->uploadAttachments(u"ABC-1"_qs, {file}));
         },
         "POST", u"rest/api/3/issue/ABC-1/attachments"_qs,
         ScriptedReply::json(
             200, QJsonArray{QJsonObject{{u"id"_qs, u"10003"_qs}, {u"filename"_qs, u"capture.png"_qs}}})},
        {"rename",
         [](JiraClient *client, QUrl) {
             return client->update(u"ABC-1"_qs, IssueFieldUpdate::summary(u"Titre neuf"_qs));
         },
         "PUT", u"rest/api/3/issue/ABC-1"_qs, ScriptedReply::empty(204)},
        {"delete", [](JiraClient *client, QUrl) { return client->deleteAttachment(u"10003"_qs); }, "DELETE",
         u"rest/api/3/attachment/10003"_qs, ScriptedReply::empty(204)},
        {"search", [](JiraClient *client, QUrl) { return discarded(client->issues(IssueScope::recent())); },
         "POST", u"rest/api/3/search/jql"_qs,
         ScriptedReply::json(200, QJsonObject{{u"issues"_qs, QJsonArray()}, {u"isLast"_qs, true}})},
    };
    for (const Change &change : changes) {
        // Clients may turn the request into a GET on these statuses, losing its method and body,
        // so they are not followed even within the same origin.
        for (const int status : {301, 302, 303}) {
            QTest::addRow("%s, %d", change.name, status)
                << change.operation << change.method << change.path << change.accepted << status
                << Target::sameOrigin << false;
        }
        // HTTP requires the method and body to be kept on these two, so the repeated request is
        // still the same change.
        for (const int status : {307, 308}) {
            QTest::addRow("%s, %d", change.name, status)
                << change.operation << change.method << change.path << change.accepted << status
                << Target::sameOrigin << true;
        }
        // 307 would be followed on the same origin, so here the origin alone makes the difference.
        // Following it would send the request, with its credentials, to another server.
        QTest::addRow("%s, 307 to another origin", change.name)
            << change.operation << change.method << change.path << change.accepted << 307
            << Target::anotherOrigin << false;
    }
}

void RedirectsTest::redirectedChange_isFollowedOnlyAsItself()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedReply, accepted);
    QFETCH(int, status);
    QFETCH(Target, target);
    QFETCH(bool, followed);

    // The client is always pointed at m_tracker; only the address in the redirection may lead to
    // m_abroad.
    FakeTracker &destination = target == Target::sameOrigin ? *m_tracker : *m_abroad;
    const QString moved = movedPath(path);
    m_tracker->enqueue(method, path, ScriptedReply::redirect(status, destination.url(moved)));
    // The new address takes the change, and a GET there would pass for it too: following a redirection
    // that turns a change into a GET would look like a success.
    destination.enqueue(method, moved, accepted);
    destination.enqueue("GET", moved, accepted);
    JiraClient client(JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"s3"_qs});

    const Settled<void> outcome = settle(operation(&client, m_file));
    // Keeps the event loop running a little longer, so that a stray request sent after the
    // operation has ended is still recorded before the counts are checked.
    QTest::qWait(50);

    const RecordedRequest sent = m_tracker->requests().constFirst();
    // Method and path are joined into one text, so a failure shows both at once.
    QCOMPARE(QString::fromLatin1(sent.method) + u' ' + sent.path, QString::fromLatin1(method) + u' ' + path);
    // Holds for every row: either nothing points to the other origin, or the client must refuse to
    // go there.
    QVERIFY(m_abroad->requests().isEmpty());
    if (!followed) {
        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::Http);
        // The error carries the status of the redirection itself, such as 302, and not that of a
        // later answer.
        QCOMPARE(error->status(), status);
        QCOMPARE(m_tracker->requests().size(), 1);
        return;
    }
    QVERIFY(!outcome.error);
    // The original and one repetition, no more.
    QCOMPARE(m_tracker->requests().size(), 2);
    const RecordedRequest again = m_tracker->requests().constLast();
    QCOMPARE(again.method, method);
    QCOMPARE(again.path, moved);
    // The repetition must carry the same body, the content type that describes it and the same
    // credentials. A body already consumed by the first sending would come out empty here.
    QCOMPARE(again.body, sent.body);
    QCOMPARE(again.header("Content-Type"), sent.header("Content-Type"));
    QCOMPARE(again.header("Authorization"), sent.header("Authorization"));
}

// Creates an application object without a GUI: the network exchanges and qWait() need an event
// loop, but no display.
QTEST_GUILESS_MAIN(RedirectsTest)
#include "tst_redirects.moc"
