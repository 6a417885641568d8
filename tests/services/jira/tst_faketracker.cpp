/*
 * Talks plain HTTP to FakeTracker, without JiraClient, and checks both the answers and the state
 * they leave behind. Each test fills the tracker's state, sends requests through send, and reads
 * the status and JSON of the Answer. One server and one network manager serve the whole class;
 * init empties the state and the request log before each test, so tests do not depend on their
 * order.
 */
#include "support/FakeTracker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

// The fake tracker itself: later client tests rely on its endpoints behaving like the tracker’s.
// Declared before any fixture: moc does not read raw string literals.
class FakeTrackerTest : public QObject
{
    Q_OBJECT

    struct Answer
    {
        // Stays 0 when no HTTP status was received, as when the wait in send runs out, so it
        // matches none of the expected codes.
        int status = 0;
        QByteArray body;
        // A body that is empty or not JSON gives an empty object, so the lookups that follow find
        // undefined values and the comparison fails instead of the test crashing.
        QJsonValue json() const
        {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        }
    };

    FakeTracker m_tracker;
    QNetworkAccessManager m_network;

    // Sends one request and waits for its end, which makes the tests read as plain sequences. The
    // path is given without its leading slash, which is added here.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl(m_tracker.site().toString() + u'/' + pathAndQuery));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // JSON is the default for a body; a caller's own Content-Type, such as the multipart one
        // with its boundary, is left alone.
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "application/json");
        // One call for every method, PUT and DELETE included, with or without a body.
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The signal is not emitted twice: waiting on a reply that has already finished would last
        // the full five seconds. The wait runs the event loop, which the network manager needs to
        // make progress.
        if (!reply->isFinished())
            finished.wait(5000);
        // The body is read before the reply is given up for deletion. An error status such as 404
        // still has its code and body here.
        const Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    // The id is what follows the first dash of the key: "A-12" has the id "12". A key without a
    // dash is its own id, as indexOf then gives -1 and mid starts at 0.
    static QJsonObject issue(const QString &key, const QJsonObject &fields)
    {
        return QJsonObject{
            {u"id"_qs, key.mid(key.indexOf(u'-') + 1)}, {u"key"_qs, key}, {u"fields"_qs, fields}};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tracker.start()); }
    // QtTest runs this before each test function, whereas initTestCase starts the server once.
    void init()
    {
        m_tracker.state() = TrackerState();
        m_tracker.clearRequests();
    }
    void projects_arePagedWithIsLast();
    void search_pagesWithTokensAndKeepsOnlyAskedFields();
    void changes_updateTheState();
    void creationAndComments();
    void attachments_uploadDownloadDelete();
    void scriptedReplies_comeBeforeTheState();
};

void FakeTrackerTest::projects_arePagedWithIsLast()
{
    for (int i = 0; i < 3; ++i)
        m_tracker.state().projects.append(
            QJsonObject{{u"id"_qs, QString::number(i)}, {u"key"_qs, u"P%1"_qs.arg(i)}});
    const QJsonObject first =
        send("GET", u"rest/api/3/project/search?maxResults=2&startAt=0"_qs).json().toObject();
    QCOMPARE(first.value(u"values").toArray().size(), 2);
    QCOMPARE(first.value(u"isLast").toBool(), false);
    // Three projects in pages of two: starting at 2 leaves only P2, and the page says it is the
    // last.
    const QJsonObject second =
        send("GET", u"rest/api/3/project/search?maxResults=2&startAt=2"_qs).json().toObject();
    QCOMPARE(second.value(u"values").toArray().at(0).toObject().value(u"key").toString(), u"P2"_qs);
    QCOMPARE(second.value(u"isLast").toBool(), true);
    QCOMPARE(send("GET", u"rest/api/3/project/NOPE"_qs).status, 404);
}

void FakeTrackerTest::search_pagesWithTokensAndKeepsOnlyAskedFields()
{
    for (int i = 1; i <= 3; ++i)
        m_tracker.state().issues.append(issue(
            u"A-%1"_qs.arg(i), {{u"summary"_qs, u"S%1"_qs.arg(i)}, {u"labels"_qs, QJsonArray{u"x"_qs}}}));
    // Present on the first issue only so that its absence from the answer can be checked: the
    // first search does not ask for it with "expand".
    m_tracker.state().issues.first().insert(u"changelog", QJsonObject{{u"histories"_qs, QJsonArray()}});
    const QByteArray firstBody = R"({"jql":"project = \"A\"","fields":["summary"],"maxResults":2})";
    const QJsonObject first = send("POST", u"rest/api/3/search/jql"_qs, firstBody).json().toObject();
    const QJsonArray issues = first.value(u"issues").toArray();
    QCOMPARE(issues.size(), 2);
    // The issues also have labels, so getting the summary alone shows that the "fields" list was
    // applied.
    QCOMPARE(issues.at(0).toObject().value(u"fields").toObject().keys(), QStringList{u"summary"_qs});
    QVERIFY(!issues.at(0).toObject().contains(u"changelog"));
    const QString token = first.value(u"nextPageToken").toString();
    QVERIFY(!token.isEmpty());

    // The token is sent back as received, without a look inside. Two of the three issues came with
    // the first page, so one is left for this one.
    const QByteArray secondBody =
        R"({"jql":"x","maxResults":2,"expand":"changelog","nextPageToken":")" + token.toUtf8() + R"("})";
    const QJsonObject second = send("POST", u"rest/api/3/search/jql"_qs, secondBody).json().toObject();
    QCOMPARE(second.value(u"issues").toArray().size(), 1);
    QCOMPARE(second.value(u"isLast").toBool(), true);
    // The last page has no token at all, so a client that loops while it gets one comes to an end.
    QVERIFY(!second.contains(u"nextPageToken"));

    // Results can be set for a query, by its exact text: this one then gives A-2 alone. The
    // queries above had no entry and were answered from all the issues.
    m_tracker.state().searchResults.insert(u"key = A-2"_qs, {u"A-2"_qs});
    const QJsonObject listed =
        send("POST", u"rest/api/3/search/jql"_qs, R"({"jql":"key = A-2"})").json().toObject();
    QCOMPARE(listed.value(u"issues").toArray().size(), 1);
    QCOMPARE(listed.value(u"issues").toArray().at(0).toObject().value(u"key").toString(), u"A-2"_qs);
}

void FakeTrackerTest::changes_updateTheState()
{
    // The requests below name the user and the priority by id only; the names checked afterwards
    // can only come from these lists.
    m_tracker.state().users =
        QJsonArray{QJsonObject{{u"accountId"_qs, u"u1"_qs}, {u"displayName"_qs, u"Anne"_qs}}};
    m_tracker.state().priorities = QJsonArray{QJsonObject{{u"id"_qs, u"2"_qs}, {u"name"_qs, u"High"_qs}}};
    m_tracker.state().issues.append(
        issue(u"A-1"_qs, {{u"summary"_qs, u"Avant"_qs}, {u"duedate"_qs, u"2025-01-01"_qs}}));
    // Transitions are listed per issue. Performing one puts its "to" object in the issue's status.
    m_tracker.state().transitions.insert(
        u"A-1"_qs,
        QJsonArray{QJsonObject{{u"id"_qs, u"31"_qs},
                               {u"name"_qs, u"Terminer"_qs},
                               {u"to"_qs, QJsonObject{{u"id"_qs, u"3"_qs}, {u"name"_qs, u"Done"_qs}}}}});

    // A null clears a field: the due date must be gone from the issue afterwards, not kept as a
    // null.
    QCOMPARE(send("PUT", u"rest/api/3/issue/A-1"_qs,
                  R"({"fields":{"summary":"Après","duedate":null,"priority":{"id":"2"}}})")
                 .status,
             204);
    QCOMPARE(send("PUT", u"rest/api/3/issue/A-1/assignee"_qs, R"({"accountId":"u1"})").status, 204);
    QCOMPARE(send("POST", u"rest/api/3/issue/A-1/transitions"_qs, R"({"transition":{"id":"31"}})").status,
             204);
    // No transition of this issue has the id 99. The status is checked after this refusal, so it
    // also shows that the earlier change to Done still stands.
    QCOMPARE(send("POST", u"rest/api/3/issue/A-1/transitions"_qs, R"({"transition":{"id":"99"}})").status,
             400);
    // A snapshot of the fields, which later requests do not alter; this is why the assignee is
    // read from the state again once it has been cleared.
    const QJsonObject fields = m_tracker.state().issues.first().value(u"fields").toObject();
    QCOMPARE(fields.value(u"summary").toString(), u"Après"_qs);
    QVERIFY(!fields.contains(u"duedate"));
    QCOMPARE(fields.value(u"priority").toObject().value(u"name").toString(), u"High"_qs);
    QCOMPARE(fields.value(u"assignee").toObject().value(u"displayName").toString(), u"Anne"_qs);
    QCOMPARE(fields.value(u"status").toObject().value(u"name").toString(), u"Done"_qs);

    QCOMPARE(send("PUT", u"rest/api/3/issue/A-1/assignee"_qs, R"({"accountId":null})").status, 204);
    QVERIFY(!m_tracker.state().issues.first().value(u"fields").toObject().contains(u"assignee"));
    // A document read from the tracker and sent back unchanged is refused.
    QCOMPARE(
        send(
            "PUT", u"rest/api/3/issue/A-1"_qs,
            R"({"fields":{"description":{"type":"doc","content":[{"type":"media","attrs":{"kestreluxAttachmentID":"1"}}]}}})")
            .status,
        400);
}

void FakeTrackerTest::creationAndComments()
{
    m_tracker.state().myself = QJsonObject{{u"accountId"_qs, u"me"_qs}};
    // With A-1 in place, the issue created next in project A gets the key A-2.
    m_tracker.state().issues.append(issue(u"A-1"_qs, {}));
    const Answer created =
        send("POST", u"rest/api/3/issue"_qs, R"({"fields":{"project":{"key":"A"},"summary":"Nouveau"}})");
    QCOMPARE(created.status, 201);
    QCOMPARE(created.json().toObject().value(u"key").toString(), u"A-2"_qs);
    // The same request without a summary is refused.
    QCOMPARE(send("POST", u"rest/api/3/issue"_qs, R"({"fields":{"project":{"key":"A"}}})").status, 400);

    const Answer comment = send(
        "POST", u"rest/api/3/issue/A-2/comment"_qs,
        R"({"body":{"type":"doc","content":[]},"properties":[{"key":"sd.public.comment","value":{"internal":true}}]})");
    QCOMPARE(comment.status, 201);
    // The default is true, so a comment without the member fails the check as a public one would.
    QCOMPARE(comment.json().toObject().value(u"jsdPublic").toBool(true), false);
    const QJsonObject comments =
        send("GET", u"rest/api/3/issue/A-2/comment?maxResults=100"_qs).json().toObject();
    // The comment is found by a separate read, which shows that it was stored and not just echoed.
    QCOMPARE(comments.value(u"comments").toArray().size(), 1);
    QCOMPARE(send("GET", u"rest/api/3/issue/A-9"_qs).status, 404);
}

void FakeTrackerTest::attachments_uploadDownloadDelete()
{
    m_tracker.state().issues.append(issue(u"A-1"_qs, {}));
    const QByteArray boundary = "Kestrelux-B";
    // The line break before the closing boundary belongs to the delimiter and not to the file, so
    // the content is the 7 bytes of "bonjour", the size checked below.
    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                            "Content-Type: text/plain\r\n\r\nbonjour\r\n--" +
                            boundary + "--\r\n";
    const QList<std::pair<QByteArray, QByteArray>> headers{
        {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    // Refused for want of the X-Atlassian-Token header: the same body is accepted below once
    // "no-check" is added.
    QCOMPARE(send("POST", u"rest/api/3/issue/A-1/attachments"_qs, body, headers).status, 403);

    const Answer uploaded =
        send("POST", u"rest/api/3/issue/A-1/attachments"_qs, body,
             headers + QList<std::pair<QByteArray, QByteArray>>{{"X-Atlassian-Token", "no-check"}});
    QCOMPARE(uploaded.status, 200);
    const QJsonObject attachment = uploaded.json().toArray().at(0).toObject();
    QCOMPARE(attachment.value(u"filename").toString(), u"a.txt"_qs);
    QCOMPARE(attachment.value(u"size").toInt(), 7);
    const QUrl content(attachment.value(u"content").toString());
    QCOMPARE(content, m_tracker.contentUrl(attachment.value(u"id").toString()));

    // The path of the URL starts with a slash, which send adds itself, so it is cut off here.
    const Answer file = send("GET", content.path().mid(1));
    QCOMPARE(file.body, QByteArray("bonjour"));
    QCOMPARE(send("DELETE", u"rest/api/3/attachment/"_qs + attachment.value(u"id").toString()).status, 204);
    // The content must go along with the attachment, at the very address that served it a moment
    // ago.
    QCOMPARE(send("GET", content.path().mid(1)).status, 404);
}

void FakeTrackerTest::scriptedReplies_comeBeforeTheState()
{
    m_tracker.state().myself = QJsonObject{{u"accountId"_qs, u"me"_qs}};
    // A queued reply serves one request, then the state answers again: the first read gets 500 and
    // the second 200.
    m_tracker.enqueue("GET", u"rest/api/3/myself"_qs, ScriptedReply::bytes(500, "boom", "text/plain"));
    QCOMPARE(send("GET", u"rest/api/3/myself"_qs).status, 500);
    QCOMPARE(send("GET", u"rest/api/3/myself"_qs).status, 200);
    // Requests answered from the queue are logged like the others. The count relies on init having
    // emptied the log.
    QCOMPARE(m_tracker.requests().size(), 2);
}

QTEST_GUILESS_MAIN(FakeTrackerTest)
#include "tst_faketracker.moc"
