/*
 * Tests the client's data call, which sends one request and gives back its bytes or a typed
 * failure, together with path building and a few small accessors. Most tests queue a scripted
 * reply, make a client for the running fake tracker, run the task through outcomeOf and then
 * compare the outcome with the requests the fake recorded. HTTP refusals come back as JiraError,
 * transport failures and time-outs as PlatformError, and a stop before sending as Cancelled.
 * Replies have to be queued before the call, because the fake otherwise answers from its own
 * state.
 */
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Outcome = Settled<QByteArray>;

// Runs the task to its end and keeps the bytes or the exception, so a test can check a failure
// without a try block. The task can be moved but not copied, hence the std::move.
Outcome outcomeOf(QCoro::Task<QByteArray> task)
{
    return settle(std::move(task));
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(ScriptedReply)

class JiraClientCoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;

    // Reads the site from the tracker, so it can be called only after init has started one. The
    // defaults give an e-mail and a token; a test that wants the token-only form passes an empty
    // e-mail.
    JiraClient client(const QString &email = u"anne@example.com"_qs, const QString &token = u"secret"_qs)
    {
        return JiraClient(JiraCredentials{m_tracker->site(), email, token});
    }
    // A plain function, not a coroutine: it returns the task of data itself. No extra frame keeps
    // the client reference, which releasedClient_letsItsRequestFinish depends on.
    static QCoro::Task<QByteArray> get(const JiraClient &client, QString path, JiraClient::Query query = {})
    {
        return client.data("GET", std::move(path), std::move(query));
    }
    // Builds the path of an issue the way every operation does, then asks for it.
    static QCoro::Task<QByteArray> getIssue(const JiraClient *client, QString key)
    {
        // Because this runs inside the coroutine, a refused key becomes a failure of the task. In
        // a plain function the exception would leave the call before there was a task to settle.
        const QString path = u"rest/api/3/issue/"_qs + JiraClient::pathSegment(key);
        co_return co_await client->data("GET", path);
    }

private Q_SLOTS:
    // A new tracker for every row lets the tests compare the number of recorded requests with
    // exact counts.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
    }
    void cleanup() { m_tracker.reset(); }

    // The e-mail decides the scheme: with one the header is Basic, with an empty one it is Bearer
    // followed by the token as given.
    void headers_followTheCredentials_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("cloud e-mail and token")
            << u"anne@example.com"_qs << u"tok"_qs << QByteArray("Basic YW5uZUBleGFtcGxlLmNvbTp0b2s=");
        QTest::newRow("data center personal token")
            << QString() << u"pat-42"_qs << QByteArray("Bearer pat-42");
    }
    void headers_followTheCredentials()
    {
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        const JiraClient jira = client(email, token);
        // Nothing is queued for this path, so the call is expected to fail. The request is
        // recorded all the same, and that is what the test looks at.
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/nothing"_qs));
        QVERIFY(outcome.failure<JiraError>());

        QCOMPARE(m_tracker->requests().size(), 1);
        const RecordedRequest request = m_tracker->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, u"rest/api/3/nothing"_qs);
        QCOMPARE(request.header("Authorization"), authorization);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // A request without a body must not announce a content type.
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.rawQuery.isEmpty());
        QVERIFY(request.body.isEmpty());
    }

    // The parameters are given with startAt first and must leave sorted by name, so the same query
    // always gives the same address. The decoded pairs show that the meaning survived, and the raw
    // bytes show the exact encoding.
    void query_isSortedAndEncoded()
    {
        m_tracker->enqueueNext(ScriptedReply::json(200, QJsonObject()));
        const JiraClient jira = client();
        const JiraClient::Query query{{u"startAt"_qs, u"0"_qs},
                                      {u"maxResults"_qs, u"100"_qs},
                                      {u"orderBy"_qs, u"name"_qs},
                                      {u"query"_qs, u"a+b c&d=é"_qs}};
        QVERIFY(outcomeOf(get(jira, u"rest/api/3/project/search"_qs, query)).value);

        const RecordedRequest request = m_tracker->lastRequest();
        const QList<std::pair<QString, QString>> expected{{u"maxResults"_qs, u"100"_qs},
                                                          {u"orderBy"_qs, u"name"_qs},
                                                          {u"query"_qs, u"a+b c&d=é"_qs},
                                                          {u"startAt"_qs, u"0"_qs}};
        QCOMPARE(request.query, expected);
        // The plus sign has to be written as %2B, since many servers read a bare one as a space.
        // The ampersand and the equals sign are encoded because they would otherwise split the
        // value.
        QCOMPARE(request.rawQuery,
                 QByteArray("maxResults=100&orderBy=name&query=a%2Bb%20c%26d%3D%C3%A9&startAt=0"));
    }

    // The null and the empty array must reach the tracker: data does not tidy up a body. Leaving
    // out unset members is up to the operation that builds it.
    void body_isCompactJsonWithItsContentType()
    {
        m_tracker->enqueueNext(ScriptedReply::empty(204));
        const JiraClient jira = client();
        const JSONValue body(JSONValue::Object{
            {u"fields"_qs, JSONValue(JSONValue::Object{{u"summary"_qs, JSONValue(u"Titre « neuf »"_qs)},
                                                       {u"duedate"_qs, JSONValue(nullptr)},
                                                       {u"labels"_qs, JSONValue(JSONValue::Array{})}})}});
        const Outcome outcome = outcomeOf(jira.data("PUT", u"rest/api/3/issue/ABC-1"_qs, {}, body));
        // The optional must hold empty bytes. An empty optional would mean that the call failed.
        QCOMPARE(outcome.value, QByteArray());

        const RecordedRequest request = m_tracker->lastRequest();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.body.contains('\n'));
        // The title contains no colon, so this can only match a separator written with a space
        // after it.
        QVERIFY(!request.body.contains(": "));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{u"fields"_qs, QJsonObject{{u"summary"_qs, u"Titre « neuf »"_qs},
                                                         {u"duedate"_qs, QJsonValue::Null},
                                                         {u"labels"_qs, QJsonArray()}}}}));
    }

    // QJsonDocument takes only an object or an array at the top level, so text, numbers and null
    // have to be written another way. These rows pin the exact bytes.
    void bodyThatIsNoObject_isWrittenAsItIs_data()
    {
        QTest::addColumn<JSONValue>("body");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("array") << JSONValue(JSONValue::Array{JSONValue(u"a"_qs), JSONValue(1)})
                               << QByteArray("[\"a\",1]");
        QTest::newRow("empty array") << JSONValue(JSONValue::Array{}) << QByteArray("[]");
        // The letter goes out as its two UTF-8 bytes, not as an escape sequence.
        QTest::newRow("text") << JSONValue(u"é"_qs) << QByteArray("\"\xc3\xa9\"");
        // A body that is JSON null is still a body: four bytes with a content type. No body at all
        // is the empty optional, which is what data gets when the argument is left out.
        QTest::newRow("null") << JSONValue(nullptr) << QByteArray("null");
        QTest::newRow("number") << JSONValue(42) << QByteArray("42");
    }
    void bodyThatIsNoObject_isWrittenAsItIs()
    {
        QFETCH(JSONValue, body);
        QFETCH(QByteArray, sent);
        m_tracker->enqueueNext(ScriptedReply::empty(204));
        const JiraClient jira = client();
        QCOMPARE(outcomeOf(jira.data("POST", u"rest/api/3/issue/ABC-1/transitions"_qs, {}, body)).value,
                 QByteArray());
        QCOMPARE(m_tracker->lastRequest().body, sent);
        QCOMPARE(m_tracker->lastRequest().header("Content-Type"), QByteArray("application/json"));
    }

    // A row with bytes expects success, and its last three columns are not read. In the other
    // rows, "message" is the payload taken from the answer, and "shown" is the text for the user,
    // which may add to it or replace it.
    void statuses_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const std::optional<QByteArray> failed;
        // 299 times "x" and then "yz" make 301 characters. With the space put in front, the body
        // has 302 bytes; the cut at 300 keeps the space and every "x" and drops "yz".
        const QString longText = QString(299, u'x') + u"yz"_qs;

        // The optional is filled with empty bytes on purpose, since an empty optional marks the
        // rows that must fail.
        QTest::newRow("204 gives empty bytes")
            << ScriptedReply::empty(204) << std::optional(QByteArray()) << 0 << QString() << QString();
        QTest::newRow("200 gives its body")
            << ScriptedReply::bytes(200, "{\"a\":1}", "application/json")
            << std::optional(QByteArray("{\"a\":1}")) << 0 << QString() << QString();
        // The payload still keeps the tracker's words; it is the text shown that is replaced by
        // fixed advice.
        QTest::newRow("401 ignores its message")
            << ScriptedReply::json(401, QJsonObject{{u"message"_qs, u"Client must be authenticated"_qs}})
            << failed << 401 << u"Client must be authenticated"_qs
            << u"Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API."_qs;
        // Unlike 401, this status keeps the tracker's message and puts it after the fixed
        // sentence. The next row shows the sentence alone.
        QTest::newRow("403 with a message")
            << ScriptedReply::json(403, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Pas pour toi"_qs}}})
            << failed << 403 << u"Pas pour toi"_qs << u"Accès refusé par Jira (403). Pas pour toi"_qs;
        QTest::newRow("403 without a message")
            << ScriptedReply::empty(403) << failed << 403 << QString() << u"Accès refusé par Jira (403)."_qs;
        // A message replaces the fixed 404 sentence completely, which is used only when the answer
        // has no readable text.
        QTest::newRow("404 with the tracker's message")
            << ScriptedReply::json(404,
                                   QJsonObject{{u"errorMessages"_qs, QJsonArray{u"Issue does not exist"_qs}}})
            << failed << 404 << u"Issue does not exist"_qs << u"Issue does not exist"_qs;
        QTest::newRow("404 without a message")
            << ScriptedReply::bytes(404, "<html><body>Not Found</body></html>", "text/html") << failed << 404
            << QString() << u"Ressource introuvable dans Jira (404)."_qs;
        // An HTML page is not shown as a message, so the text falls back to the bare status. The
        // 500 row does the same for a page that opens with a doctype.
        QTest::newRow("413 with an html page")
            << ScriptedReply::bytes(413, "<html>Too large</html>", "text/html") << failed << 413 << QString()
            << u"Erreur Jira 413."_qs;
        QTest::newRow("500 with an html page")
            << ScriptedReply::bytes(500, "<!DOCTYPE html><html><p>Oops</p></html>", "text/html") << failed
            << 500 << QString() << u"Erreur Jira 500."_qs;
        // The parts are joined in a set order: errorMessages, field errors by name, then message.
        // Although "b" is listed before "a", the result is "A", "a : y", "b : x", "M".
        QTest::newRow("400 with messages, field errors and message")
            << ScriptedReply::json(
                   400, QJsonObject{{u"errorMessages"_qs, QJsonArray{u"A"_qs}},
                                    {u"errors"_qs, QJsonObject{{u"b"_qs, u"x"_qs}, {u"a"_qs, u"y"_qs}}},
                                    {u"message"_qs, u"M"_qs}})
            << failed << 400 << u"A\na : y\nb : x\nM"_qs << u"A\na : y\nb : x\nM"_qs;
        QTest::newRow("400 with an empty object") << ScriptedReply::json(400, QJsonObject()) << failed << 400
                                                  << QString() << u"Erreur Jira 400."_qs;
        // The field error is a number where text is expected, so the record cannot be read. The
        // body is then treated like plain text and shown as it came.
        QTest::newRow("400 whose error record has a wrong type is raw text")
            << ScriptedReply::bytes(400, "{\"errors\":{\"a\":1}}", "application/json") << failed << 400
            << u"{\"errors\":{\"a\":1}}"_qs << u"{\"errors\":{\"a\":1}}"_qs;
        QTest::newRow("502 plain text is cut at 300 bytes, untrimmed")
            << ScriptedReply::bytes(502, " " + longText.toUtf8(), "text/plain") << failed << 502
            << u" "_qs + longText.left(299) << u" "_qs + longText.left(299);
        // A lone E9 byte is "é" in Latin-1 but malformed in UTF-8. The whole text is dropped and
        // not shown with replacement characters.
        QTest::newRow("invalid utf-8 gives no message")
            << ScriptedReply::bytes(500, "caf\xe9 ferm\xe9", "text/plain") << failed << 500 << QString()
            << u"Erreur Jira 500."_qs;
        // The body is 301 bytes long and its last character takes two. The cut at 300 leaves half
        // of it, which is malformed, so the message is lost. This fixes the order: cut first, then
        // decode.
        QTest::newRow("a character cut at the 300th byte gives no message")
            << ScriptedReply::bytes(500, QByteArray(299, 'a') + "\xc3\xa9", "text/plain") << failed << 500
            << QString() << u"Erreur Jira 500."_qs;
    }
    void statuses()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(std::optional<QByteArray>, bytes);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        m_tracker->enqueueNext(reply);
        const JiraClient jira = client();
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/myself"_qs));
        // Success rows end here, since there is no error to inspect.
        if (bytes) {
            QCOMPARE(outcome.value, bytes);
            return;
        }
        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::Http);
        QCOMPARE(error->status(), status);
        QCOMPARE(error->payload(), message);
        QCOMPARE(error->localizedDescription(), shown);
        // A refusal by the tracker must not be mistaken for a call that was stopped on purpose.
        QVERIFY(!isCancellation(outcome.error));
    }

    // Two deadlines are tested apart: one for the whole request and one for the time without any
    // byte. In each row the other is set to 20 seconds, so the 250 ms one must be what ends the
    // call.
    void timeOut_isAVisibleFailure_data()
    {
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("idleMs");
        QTest::newRow("whole request too long") << 250 << 20000;
        QTest::newRow("no byte for too long") << 20000 << 250;
    }
    void timeOut_isAVisibleFailure()
    {
        QFETCH(int, requestMs);
        QFETCH(int, idleMs);
        m_tracker->enqueueNext(ScriptedReply::silence());
        const JiraClient jira(
            JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
            JiraClient::Timeouts{std::chrono::milliseconds(requestMs), std::chrono::milliseconds(idleMs)});
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/myself"_qs));
        // Qt's timers may fire a few per cent early.
        QVERIFY(clock.elapsed() >= 200);
        // Far below the 20 seconds of the other deadline, so waiting for the wrong one would fail
        // here.
        QVERIFY(clock.elapsed() < 10000);
        const std::optional<PlatformError> error = outcome.failure<PlatformError>();
        QVERIFY(error);
        QVERIFY(error->timedOut());
        // Both deadlines give the same Qt code, so a caller need not know which of them ran out.
        QCOMPARE(error->code(), int(QNetworkReply::TimeoutError));
        QVERIFY(!error->localizedDescription().isEmpty());
        QVERIFY(!isCancellation(outcome.error));
    }

    void slowAnswer_withinTheTimeOut_arrives()
    {
        ScriptedReply late = ScriptedReply::json(200, QJsonObject{{u"ok"_qs, true}});
        // Longer than an immediate answer, but well inside both the one-second and the two-second
        // limit.
        late.delay = 150ms;
        m_tracker->enqueueNext(late);
        const JiraClient jira(JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
                              JiraClient::Timeouts{2s, 1s});
        QCOMPARE(outcomeOf(get(jira, u"rest/api/3/myself"_qs)).value, QByteArray("{\"ok\":true}"));
    }

    // Stops a request that is already under way. The failure is then a PlatformError that counts
    // as a cancellation, and not the Cancelled given when nothing was sent.
    void stop_abortsAsACancellation()
    {
        m_tracker->enqueueNext(ScriptedReply::silence());
        const JiraClient jira(JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
                              JiraClient::Timeouts{10s, 10s});
        std::stop_source stop;
        // Waits for the tracker to have the request before stopping, which puts the stop in the
        // middle of the exchange.
        connect(m_tracker.get(), &FakeTracker::requestReceived, this, [&stop] { stop.request_stop(); });
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome =
            outcomeOf(jira.data("GET", u"rest/api/3/myself"_qs, {}, std::nullopt, stop.get_token()));
        // Half of the ten-second deadlines, so the end must come from the stop and not from a
        // time-out.
        QVERIFY(clock.elapsed() < 5000);
        const std::optional<PlatformError> error = outcome.failure<PlatformError>();
        QVERIFY(error);
        QVERIFY(!error->timedOut());
        QVERIFY(isCancellation(outcome.error));
        QCOMPARE(m_tracker->requests().size(), 1);
    }

    void stopBeforeSending_sendsNothing()
    {
        const JiraClient jira = client();
        std::stop_source stop;
        stop.request_stop();
        const Outcome outcome =
            outcomeOf(jira.data("GET", u"rest/api/3/myself"_qs, {}, std::nullopt, stop.get_token()));
        QVERIFY(outcome.failure<Cancelled>());
        QVERIFY(isCancellation(outcome.error));
        // Gives a request that slipped out time to arrive before the list is checked.
        QTest::qWait(50);
        QVERIFY(m_tracker->requests().isEmpty());
    }

    void answerThatIsNotHttp_fails()
    {
        m_tracker->enqueueNext(ScriptedReply::garbage("SSH-2.0-OpenSSH_9.2\r\n"));
        const JiraClient jira = client();
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/myself"_qs));
        QVERIFY(!outcome.value);
        // Either type is accepted: the test requires a visible failure, not a particular layer to
        // report it.
        QVERIFY(outcome.failure<PlatformError>() || outcome.failure<JiraError>());
        QVERIFY(!isCancellation(outcome.error));
    }

    // Both answers say 200 but deliver less than their Content-Length: 13 of 100 bytes, and 42 of
    // 60. The status line alone must not make them a success.
    void answerCutShort_isANetworkFailure_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("success cut inside its body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
                          "{\"accountId\":");
        QTest::newRow("success cut after most of its body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 60\r\n\r\n"
                          "{\"accountId\":\"u-anne\",\"displayName\":\"Anne\"");
    }
    void answerCutShort_isANetworkFailure()
    {
        QFETCH(QByteArray, raw);
        // Should Qt send the request again on a new connection, that try is cut too.
        for (int i = 0; i < 8; ++i)
            m_tracker->enqueueNext(ScriptedReply::garbage(raw));
        const JiraClient jira = client();
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/myself"_qs));
        QVERIFY(!outcome.value);
        const std::optional<PlatformError> error = outcome.failure<PlatformError>();
        QVERIFY(error);
        // The cut is reported where it happened, on the network. Passing the partial bytes on
        // would surface later as a misleading decoding error.
        QCOMPARE(error->domain(), PlatformError::Domain::Network);
        QVERIFY(!isCancellation(outcome.error));
    }

    // A second tracker running beside the first serves as the other origin. Its queued 200 would
    // turn the call into a success if the redirect were followed and its answer accepted.
    void redirectToAnotherOrigin_neverCarriesTheCredentials()
    {
        FakeTracker foreign;
        QVERIFY(foreign.start());
        foreign.enqueueNext(ScriptedReply::json(200, QJsonObject{{u"stolen"_qs, true}}));
        m_tracker->enqueueNext(ScriptedReply::redirect(302, foreign.url(u"rest/api/3/myself"_qs)));
        const JiraClient jira = client();
        const Outcome outcome = outcomeOf(get(jira, u"rest/api/3/myself"_qs));
        QVERIFY(!outcome.value);
        QVERIFY(!isCancellation(outcome.error));
        QTest::qWait(50);
        // The list may be empty. What counts is that no request seen there carries the header.
        for (const RecordedRequest &request : foreign.requests())
            QVERIFY(!request.hasHeader("Authorization"));
        // The refused redirect must not lead to the original request being repeated.
        QCOMPARE(m_tracker->requests().size(), 1);
    }

    void redirectOnTheSameOrigin_isFollowedWithTheCredentials()
    {
        // Qt now and then sends the redirected request a second time on the same connection.
        for (int i = 0; i < 2; ++i)
            m_tracker->enqueue("GET", u"rest/api/3/old"_qs,
                               ScriptedReply::redirect(302, m_tracker->url(u"rest/api/3/new"_qs)));
        m_tracker->enqueue("GET", u"rest/api/3/new"_qs,
                           ScriptedReply::json(200, QJsonObject{{u"moved"_qs, true}}));
        const JiraClient jira = client();
        QCOMPARE(outcomeOf(get(jira, u"rest/api/3/old"_qs)).value, QByteArray("{\"moved\":true}"));
        const QByteArray authorization = m_tracker->requests().constFirst().header("Authorization");
        // Without this check, the comparisons below would also pass if every request lacked the
        // header.
        QVERIFY(!authorization.isEmpty());
        qsizetype followed = 0;
        for (const RecordedRequest &request : m_tracker->requests()) {
            QCOMPARE(request.header("Authorization"), authorization);
            // Adds one for each request to the new path. The old path may be seen twice, but the
            // new one has to be asked exactly once.
            followed += request.path == u"rest/api/3/new";
        }
        QCOMPARE(followed, 1);
    }

    // 307 tells the client to repeat the same method and body, so a redirected change stays a POST
    // with its content. The twenty replies must cover maxRedirects + 1 requests; a limit above 19
    // would need more of them.
    void redirectLoop_endsAtTheHopLimit()
    {
        // Every hop sends the write once; the chain ends as the refusal its last answer is.
        for (int i = 0; i < 20; ++i)
            m_tracker->enqueue("POST", u"rest/api/3/loop"_qs,
                               ScriptedReply::redirect(307, m_tracker->url(u"rest/api/3/loop"_qs)));
        const JiraClient jira = client();
        const JSONValue body(JSONValue::Object{{u"summary"_qs, JSONValue(u"Titre"_qs)}});

        const Outcome outcome = outcomeOf(jira.data("POST", u"rest/api/3/loop"_qs, {}, body));

        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->status(), 307);
        QTest::qWait(50);
        // The first request plus one for each redirect that was followed. The answer to the last
        // is not followed but reported as a JiraError with status 307.
        QCOMPARE(m_tracker->requests().size(), Exchange::maxRedirects + 1);
        for (const RecordedRequest &request : m_tracker->requests())
            QCOMPARE(request.body, QByteArray("{\"summary\":\"Titre\"}"));
    }

    // A site that answers with a redirection to itself whose body trickles, each hop well within the
    // deadline: the deadline holds for the whole exchange, however many hops the chain has.
    void aTrickledRedirectChain_endsAtTheWholeDeadline_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("a change") << QByteArray("POST") << 307;
        QTest::newRow("a read") << QByteArray("GET") << 302;
    }
    void aTrickledRedirectChain_endsAtTheWholeDeadline()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        const QString path = u"rest/api/3/loop"_qs;
        // Three quarters of a second a hop: ten hops would take eight seconds.
        for (int i = 0; i <= Exchange::maxRedirects; ++i)
            m_tracker->enqueue(method, path,
                               ScriptedReply::trickledRedirect(status, m_tracker->url(path), 3, 250ms));
        // Each pause of 250 ms is under the idle limit of 1000, and each hop of 750 ms is under
        // the 1500 for the whole. A timer restarted at every hop would therefore never fire.
        const JiraClient jira(JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
                              JiraClient::Timeouts{1500ms, 1000ms});
        // Stays empty for the GET row, so that no body is sent with it.
        std::optional<JSONValue> body;
        if (method != "GET")
            body = JSONValue(JSONValue::Object{{u"summary"_qs, JSONValue(u"Titre"_qs)}});
        QElapsedTimer clock;
        clock.start();

        const Outcome outcome = outcomeOf(jira.data(method, path, {}, body));

        // Lies between the 1.5-second deadline and the time the full chain would take, with room
        // for a slow machine.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        const std::optional<PlatformError> error = outcome.failure<PlatformError>();
        QVERIFY(error);
        QVERIFY(error->timedOut());
        // Two hops of 750 ms use up the 1500, so at most a third request can have been sent by
        // then.
        QVERIFY(m_tracker->requests().size() <= 3);
    }

    void pathSegments_areEncodedAsOneSegment_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain key") << u"ABC-12"_qs << u"rest/api/3/issue/ABC-12"_qs;
        QTest::newRow("space and question mark") << u"A B?x=1"_qs << u"rest/api/3/issue/A%20B%3Fx%3D1"_qs;
        // The percent sign is encoded too, so "%2F" becomes "%252F" and cannot be read as a slash
        // at the other end.
        QTest::newRow("fragment and percent") << u"a#b%2F"_qs << u"rest/api/3/issue/a%23b%252F"_qs;
        QTest::newRow("non-ascii") << u"ÉTÉ-1"_qs << u"rest/api/3/issue/%C3%89T%C3%89-1"_qs;
        // Dots are a problem only when they are the whole segment; "..a" is an ordinary name and
        // passes unchanged.
        QTest::newRow("dots inside a segment") << u"..a"_qs << u"rest/api/3/issue/..a"_qs;
    }
    void pathSegments_areEncodedAsOneSegment()
    {
        QFETCH(QString, key);
        QFETCH(QString, path);
        const JiraClient jira = client();
        // The outcome is ignored on purpose: init puts no issues into the fake, and only the
        // recorded path matters.
        outcomeOf(getIssue(&jira, key));
        QCOMPARE(m_tracker->requests().size(), 1);
        QCOMPARE(m_tracker->lastRequest().path, path);
    }

    // Encoding cannot help with "." and "..": dots are ordinary characters in an address, and such
    // segments are resolved away. After "issue/", the key "../attachment/1" would lead to an
    // attachment instead of an issue.
    void unsafePathSegments_areRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_qs;
        QTest::newRow("dot dot") << u".."_qs;
        QTest::newRow("slash") << u"../attachment/1"_qs;
        QTest::newRow("trailing slash") << u"ABC-1/"_qs;
    }
    void unsafePathSegments_areRefusedBeforeAnyRequest()
    {
        QFETCH(QString, key);
        const JiraClient jira = client();
        const Outcome outcome = outcomeOf(getIssue(&jira, key));
        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::InvalidResponse);
        QTest::qWait(50);
        QVERIFY(m_tracker->requests().isEmpty());
        // browseURL refuses the same keys, but by giving no address instead of throwing.
        QVERIFY(!jira.browseURL(key));
    }

    // The task has started when the client is destroyed, and the delay of 100 ms keeps the answer
    // outstanding at that moment. data must therefore own whatever it needs after its first wait
    // and not reach back into the client.
    void releasedClient_letsItsRequestFinish()
    {
        ScriptedReply late = ScriptedReply::json(200, QJsonObject{{u"id"_qs, 1}});
        late.delay = 100ms;
        m_tracker->enqueueNext(late);
        auto jira = std::make_unique<JiraClient>(JiraCredentials{m_tracker->site(), QString(), u"t"_qs});
        QCoro::Task<QByteArray> task = get(*jira, u"rest/api/3/myself"_qs);
        jira.reset();
        QCOMPARE(outcomeOf(std::move(task)).value, QByteArray("{\"id\":1}"));
    }

    // The site name is the host without its port, while the browse address keeps the port, since
    // the link would not open without it.
    void siteNameAndBrowseAddress()
    {
        const JiraClient jira(
            JiraCredentials{QUrl(u"https://acme.atlassian.net:8443"_qs), QString(), u"t"_qs});
        QCOMPARE(jira.siteName(), u"acme.atlassian.net"_qs);
        QCOMPARE(jira.browseURL(u"ABC-12"_qs),
                 std::optional(QUrl(u"https://acme.atlassian.net:8443/browse/ABC-12"_qs)));
        // Fully encoded output is asked for because QUrl's default text form may show the space
        // decoded.
        QCOMPARE(jira.browseURL(u"A B"_qs)->toString(QUrl::FullyEncoded),
                 u"https://acme.atlassian.net:8443/browse/A%20B"_qs);
    }

    // The lists are compared in order, so adding, dropping or moving a field in listFields has to
    // be repeated here.
    void listFields_areTheThirteenIssueListFields()
    {
        QCOMPARE(JiraClient::listFields(),
                 (QStringList{u"summary"_qs, u"status"_qs, u"priority"_qs, u"assignee"_qs, u"reporter"_qs,
                              u"labels"_qs, u"issuetype"_qs, u"project"_qs, u"created"_qs, u"updated"_qs,
                              u"duedate"_qs, u"parent"_qs, u"subtasks"_qs}));
    }
};

// The network code needs an event loop but no window, so a core application is enough. The include
// that follows brings in the meta-object code of the class defined above.
QTEST_GUILESS_MAIN(JiraClientCoreTest)
#include "tst_clientcore.moc"
