/*
 * Runs real client operations against a local tracker that answers badly, and checks the error or
 * value the caller is left with. The small coroutines at the top give calls of different result
 * types one shape, so that a data row can choose the operation along with the method, path and
 * scripted reply. A test queues its reply first, then drives the operation through `settle`, then
 * inspects the outcome; the reply must be queued before the request goes out. Tracker and client
 * are made anew for each row, so nothing queued or recorded carries over. One test goes past the
 * client and calls the exchange directly, to supply a network manager that measures what arrives.
 */
#include "models/IssueFieldUpdate.h"
#include "platform/PlatformError.h"
#include "services/Cancellation.h"
#include "services/DeleteLater.h"
#include "services/JiraError.h"
#include "services/jira/Exchange.h"
#include "services/jira/JiraClient.h"
#include "support/CompressedBodies.h"
#include "support/FakeTracker.h"
#include "support/Settled.h"
#include "support/TimeBudget.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

using CompressedBodies::compressed;
using CompressedBodies::fairlyCompressible;

using Operation = std::function<QCoro::Task<void>(JiraClient &)>;

// Relative to the site's address. It has to name the same issue as the operations below, WEB-1,
// since replies are queued under method and path.
const QString issuePath = u"rest/api/3/issue/WEB-1"_qs;

// The result is dropped on purpose: only whether the call throws matters, and an exception leaves
// through the task to `settle`. The client is held by reference, so it must outlive the task.
QCoro::Task<void> readIssue(JiraClient &client)
{
    co_await client.issue(u"WEB-1"_qs);
}

QCoro::Task<void> readComments(JiraClient &client)
{
    co_await client.comments(u"WEB-1"_qs);
}

QCoro::Task<void> searchIssues(JiraClient &client)
{
    co_await client.search(u"panne"_qs);
}

QCoro::Task<void> editSummary(JiraClient &client)
{
    co_await client.update(u"WEB-1"_qs, IssueFieldUpdate::summary(u"Nouveau titre"_qs));
}

// The transition is built by hand rather than read from the site, so the operation makes a single
// request, the POST, and one queued reply is enough. It lives in the coroutine's frame until the
// awaited call ends.
QCoro::Task<void> performTransition(JiraClient &client)
{
    WorkflowTransition transition;
    transition.id = u"31"_qs;
    transition.name = u"Terminer"_qs;
    co_await client.perform(transition, u"WEB-1"_qs);
}

QCoro::Task<void> addComment(JiraClient &client)
{
    // A document node without content is enough here: the tests look at how the answer is taken,
    // not at what was sent.
    ADFNode body(u"doc"_qs);
    body.setVersion(1);
    co_await client.addComment(u"WEB-1"_qs, body, false);
}

const QString searchPath = u"rest/api/3/search/jql"_qs;

// An answer whose head is given and whose body never ends: `chunk` again and again.
ScriptedReply endlessAnswer(const QByteArray &statusLine, QByteArray chunk)
{
    ScriptedReply reply;
    // The empty line closes the head, so whatever is sent after it counts as body. `statusLine`
    // may carry header lines of its own after the status, as the row that announces a
    // Content-Length does.
    reply.raw = statusLine + "\r\nContent-Type: application/json\r\n\r\n";
    reply.endlessChunk = std::move(chunk);
    return reply;
}

// The same in chunks of HTTP's chunked transfer, which never announces a length.
ScriptedReply endlessChunkedAnswer(const QByteArray &statusLine, const QByteArray &chunk)
{
    ScriptedReply reply;
    reply.raw = statusLine + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk is its size in hexadecimal, the data, and a line end. For the 65,537 bytes used
    // below the size line reads 10001. The zero-sized chunk that would end the transfer is never
    // sent.
    reply.endlessChunk = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return reply;
}

// The header has to be added by hand, because the bytes are compressed before they reach the reply
// and nothing else would tell the client to expand them. The rows that need a very high ratio pass
// level 9.
ScriptedReply compressedAnswer(int status, const QByteArray &body, int level = 1)
{
    ScriptedReply reply = ScriptedReply::bytes(status, compressed(body, level), "application/json");
    reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    return reply;
}

// A search page, an issue or the answer to an edit, each as large as asked and within every bound.
QByteArray largeRecord(qsizetype padding)
{
    // One object has the fields of both an issue and a search page, so the same bytes can answer
    // different calls. The text around the padding adds 92 bytes: a padding of 24,000,000 gives a
    // body of 24,000,092.
    return "{\"id\":\"10001\",\"key\":\"WEB-1\",\"fields\":{\"summary\":\"Grand\"},\"issues\":[],"
           "\"isLast\":true,\"pad\":\"" +
           QByteArray(padding, 'x') + "\"}";
}

// A connection that notes the largest part of an answer waiting to be read whenever it says more came: what
// the window's thread is handed at once.
class PieceWatch final : public QNetworkAccessManager
{
public:
    // In bytes, and a maximum over every reply this manager creates. The test makes one manager
    // per row, so the figure belongs to a single request.
    qint64 largestPiece = 0;

protected:
    // Qt routes every get, post and put through this virtual, so no request escapes the measure.
    // `Operation` here is the enumeration inherited from QNetworkAccessManager, which hides the
    // function type of the same name declared above.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoing) override
    {
        // Slots run in the order they were connected, and the reply has not yet been returned to
        // its caller, so the connection made here comes first. `bytesAvailable` only looks and
        // takes nothing from the reply.
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, outgoing);
        // Before the exchange's own reading, which takes everything there is.
        connect(reply, &QNetworkReply::readyRead, this,
                [this, reply] { largestPiece = std::max(largestPiece, reply->bytesAvailable()); });
        return reply;
    }
};

} // namespace

// Data columns keep their values in a QVariant, which needs these types declared. The macro
// specialises a Qt template, so it must stand outside the anonymous namespace and before the first
// column that uses the type.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(Operation)

// A site that sends too much, never stops, or answers with a web page: every answer fails in French, never
// crashes nor holds up the window, and a write is never taken as done on the word of a web page.
class HostileSiteTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTracker> m_tracker;
    // Declared after the tracker, so that it is also destroyed before it if `cleanup` has not run.
    std::unique_ptr<JiraClient> m_client;

private Q_SLOTS:
    // Qt Test calls this before every data row, not once per function. If the tracker does not
    // start, QVERIFY leaves here with no client made, and the row's test function is not run.
    void init()
    {
        m_tracker = std::make_unique<FakeTracker>();
        QVERIFY(m_tracker->start());
        m_client = std::make_unique<JiraClient>(
            JiraCredentials{m_tracker->site(), u"anne@example.com"_qs, u"secret"_qs});
    }
    void cleanup()
    {
        // The client goes first, so that none of its connections outlives the tracker it talks to.
        m_client.reset();
        m_tracker.reset();
    }

    void answerPastItsBound_failsAsTooLarge_data()
    {
        // A value must have exactly its column's type. This is why rows write
        // `Operation(readIssue)` rather than the bare function, and `QByteArray("GET")` rather
        // than a literal, which Qt Test would store as a QString.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply>("reply");
        // An opening quote and 65,536 letters, with no closing quote. The quote is part of the
        // chunk, so it comes back every 65,537 bytes when the chunk is repeated.
        const QByteArray string = "\"" + QByteArray(64 * 1024, 'x');
        QTest::newRow("an issue that never ends") << Operation(readIssue) << QByteArray("GET") << issuePath
                                                  << endlessAnswer("HTTP/1.1 200 OK", string);
        QTest::newRow("a comments page that never ends")
            << Operation(readComments) << QByteArray("GET") << issuePath + u"/comment"_qs
            << endlessAnswer("HTTP/1.1 200 OK", string);
        QTest::newRow("a refusal that never ends")
            << Operation(readIssue) << QByteArray("GET") << issuePath
            << endlessAnswer("HTTP/1.1 400 Bad Request", "{\"errorMessages\":[" + string);
        // Announced: not waited for.
        QTest::newRow("a success larger than any page")
            << Operation(readIssue) << QByteArray("GET") << issuePath
            << endlessAnswer("HTTP/1.1 200 OK\r\nContent-Length: " +
                                 QByteArray::number(Exchange::maxAnswerBytes + 1),
                             string);
        // This one does end: 32 × 65,537 is 2,097,184 bytes of text. It is still too large, while
        // a success of 24 MB is accepted further down: a refusal has a much lower bound than a
        // success.
        QTest::newRow("a refusal of two megabytes")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << ScriptedReply::bytes(400, "{\"errorMessages\":[" + string.repeated(32) + "\"]}",
                                    "application/json");
        // The expanded body is asked for at 1 MiB over the bound, so it is the expanded bytes that
        // have to be counted, not only those that travel.
        const ScriptedReply expanding =
            compressedAnswer(200, fairlyCompressible(Exchange::maxAnswerBytes + 1024 * 1024));
        QTest::newRow("a compressed answer that expands past the bound")
            << Operation(readIssue) << QByteArray("GET") << issuePath << expanding;
        QTest::newRow("a search that never ends")
            << Operation(searchIssues) << QByteArray("POST") << searchPath
            << endlessChunkedAnswer("HTTP/1.1 200 OK", string);
        // The status says 200, yet the edit must fail like the reads do: a good status does not
        // make up for an answer that cannot be read to its end.
        QTest::newRow("an edit answered without end")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << endlessChunkedAnswer("HTTP/1.1 200 OK", string);
        // A few hundred kilobytes that would fill hundreds of megabytes.
        QTest::newRow("a compressed refusal that expands past its bound")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << compressedAnswer(400, QByteArray(200 * 1024 * 1024, ' '), 9);
    }
    void answerPastItsBound_failsAsTooLarge()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(ScriptedReply, reply);
        m_tracker->enqueue(method, path, reply);

        // A timer of interval zero fires once per turn of the event loop, so the time between two
        // firings is the length of a turn. Anything that blocks this thread shows up as one long
        // gap.
        qint64 longestTurn = 0;
        QElapsedTimer sinceLastTurn;
        QTimer turns;
        turns.setInterval(0);
        // `restart` returns the time since the previous firing and begins the next measure in one
        // step, so no time is lost between two turns.
        connect(&turns, &QTimer::timeout, this,
                [&] { longestTurn = std::max(longestTurn, sinceLastTurn.restart()); });
        // The clock must run before the timer does, since restarting a QElapsedTimer that was
        // never started gives no defined value.
        sinceLastTurn.start();
        turns.start();
        const Settled<void> outcome = settle(operation(*m_client), 60'000);
        turns.stop();

        // Empty when the operation succeeded or failed with another type, so the check below must
        // come before the error is read.
        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::TooLarge);
        // The same sentence is expected for statuses 200 and 400. Statuses whose own text is
        // enough are covered by `refusalPastItsBound_readsAsItsStatus`.
        QCOMPARE(error->localizedDescription(), u"Le site a envoyé une réponse trop volumineuse."_qs);
        // The body is read in pieces as it comes, never copied whole nor read on the window's thread: the
        // window still turns every second or so, where reading a body whole held it for many seconds.
        constexpr qint64 budget = TimeBudget::ms(1000);
        QVERIFY2(longestTurn < budget, qPrintable(u"longest turn %1 ms"_qs.arg(longestTurn)));
    }

    // However large the answer and whatever the method, the window's thread is handed it in pieces no larger
    // than the exchange's read buffer (and what the transfer reads at once past it), and a compressed one
    // as it came: what it expands to is made elsewhere.
    void answer_reachesTheWindowInBoundedPieces_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("tooLarge");
        // Must stay under `Exchange::maxAnswerBytes`, as its rows expect the whole answer. If the
        // bound is ever lowered, this size has to follow.
        const ScriptedReply large = ScriptedReply::bytes(200, largeRecord(24'000'000), "application/json");
        const ScriptedReply expanding =
            compressedAnswer(200, fairlyCompressible(Exchange::maxAnswerBytes + 1024 * 1024));
        // Three methods with two replies make six rows. The methods are crossed with the same
        // replies because a bound kept for GET alone would leave the writes uncovered.
        for (const char *method : {"GET", "POST", "PUT"}) {
            QTest::addRow("%s, 24 MB", method) << QByteArray(method) << large << false;
            QTest::addRow("%s, compressed past the bound", method) << QByteArray(method) << expanding << true;
        }
        // Past the ratio of forty to one at which Qt's own expansion gives up on a body.
        QTest::newRow("POST, compressed far past forty to one, within the bound")
            << QByteArray("POST") << compressedAnswer(200, largeRecord(12'000'000), 9) << false;
    }
    void answer_reachesTheWindowInBoundedPieces()
    {
        QFETCH(QByteArray, method);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, tooLarge);
        m_tracker->enqueue(method, issuePath, reply);
        // The custom deleter replaces a plain delete, which is why the pointer is not made with
        // `std::make_shared`: that takes no deleter.
        const std::shared_ptr<PieceWatch> network(new PieceWatch, DeleteLater());
        QNetworkRequest request(m_tracker->url(issuePath));
        // The writes carry a small JSON object, the GET nothing. The size under test is that of
        // the answer, so the payload stays tiny.
        const QByteArray payload = method == "GET" ? QByteArray() : QByteArray("{\"fields\":{}}");

        // The effect is given as a read even for POST and PUT.
        const Settled<Exchange::Answer> outcome = settle(
            Exchange::withSite(network, request, method, payload, {30s, 60s}, Exchange::Effect::read, {}),
            60'000);

        // At this level an answer that is too large is not an exception: a value comes back in
        // both cases, with `stopped` set when the bound was passed. The client's callers see it as
        // a JiraError instead.
        QVERIFY(outcome.value);
        const Exchange::Answer &answer = *outcome.value;
        QCOMPARE(answer.stopped.has_value(), tooLarge);
        // For the compressed row this also shows that the body was expanded, since gzip bytes
        // would not begin with the JSON text.
        if (!tooLarge)
            QVERIFY(answer.body.startsWith("{\"id\":\"10001\""));
        QVERIFY2(network->largestPiece <= 2 * Exchange::sinkBufferBytes,
                 qPrintable(u"a piece of %1 bytes"_qs.arg(network->largestPiece)));
    }

    // A refusal too large to read still says what its status says, when its status says it all.
    void refusalPastItsBound_readsAsItsStatus_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        const QByteArray messages = "{\"errorMessages\":[\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"]}";
        QTest::newRow("credentials refused")
            << ScriptedReply::bytes(401, messages, "application/json")
            << u"Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API."_qs;
        QTest::newRow("access refused")
            << ScriptedReply::bytes(403, messages, "application/json") << u"Accès refusé par Jira (403)."_qs;
        QTest::newRow("not found") << ScriptedReply::bytes(404, messages, "application/json")
                                   << u"Ressource introuvable dans Jira (404)."_qs;
        // A 400 alone does not tell what was wrong with the request, and the messages that would
        // are past the bound, so the size is what gets reported.
        QTest::newRow("a request refused") << ScriptedReply::bytes(400, messages, "application/json")
                                           << u"Le site a envoyé une réponse trop volumineuse."_qs;
    }
    void refusalPastItsBound_readsAsItsStatus()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        m_tracker->enqueue("GET", issuePath, reply);

        const Settled<void> outcome = settle(readIssue(*m_client), 60'000);

        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        // Compared whole, so nothing of the site's oversized text may trail after the status
        // sentence. With a readable 403, `refusalText_isCutBeforeItIsShown` expects the site's
        // words to follow it.
        QCOMPARE(error->localizedDescription(), shown);
    }

    void webPageAnswer_isAFailureInFrench_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("succeeds");
        const QByteArray signIn = "<!DOCTYPE html><html><body><form>Connexion</form></body></html>";
        const QString transitions = issuePath + u"/transitions"_qs;
        // A status of 200 would otherwise pass for a saved edit, although the page shows that the
        // request never got Jira's own answer.
        QTest::newRow("an edit answered by a sign-in page")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << ScriptedReply::bytes(200, signIn, "text/html; charset=utf-8") << false;
        QTest::newRow("a transition answered by a proxy's page")
            << Operation(performTransition) << QByteArray("POST") << transitions
            << ScriptedReply::bytes(200, signIn, "text/html") << false;
        QTest::newRow("a read answered by a sign-in page")
            << Operation(readIssue) << QByteArray("GET") << issuePath
            << ScriptedReply::bytes(200, signIn, "text/html") << false;
        // The declared type gives nothing away here, so the page can be known only by its body,
        // whose first characters are blanks.
        QTest::newRow("markup without its type")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << ScriptedReply::bytes(200, "\r\n  " + signIn, "application/octet-stream") << false;
        // The declared type is even wrong: it says JSON. The three bytes before the markup are the
        // UTF-8 byte order mark, which is not white space and has to be passed over separately.
        QTest::newRow("markup after a byte order mark")
            << Operation(editSummary) << QByteArray("PUT") << issuePath
            << ScriptedReply::bytes(200, "\xEF\xBB\xBF" + signIn, "application/json") << false;
        // Looking for markup within a short fixed prefix would find only blanks here: the first
        // `<` is at offset 100.
        QTest::newRow("markup after a hundred spaces")
            << Operation(performTransition) << QByteArray("POST") << transitions
            << ScriptedReply::bytes(200, QByteArray(100, ' ') + signIn, "application/json") << false;
        // Both kinds of prefix at once: 3 bytes of mark and 80 line feeds put the markup at offset
        // 83. It must be reported as a web page, not as invalid JSON.
        QTest::newRow("a read answered by markup after lines and a byte order mark")
            << Operation(readIssue) << QByteArray("GET") << issuePath
            << ScriptedReply::bytes(200, "\xEF\xBB\xBF" + QByteArray(80, '\n') + signIn, "application/json")
            << false;
        // The counterpart of the rows above: an empty body is not a web page, so a check that
        // demanded JSON from every write would fail here.
        QTest::newRow("an edit rightly answered with nothing")
            << Operation(editSummary) << QByteArray("PUT") << issuePath << ScriptedReply::empty(204) << true;
        QTest::newRow("a transition rightly answered with nothing")
            << Operation(performTransition) << QByteArray("POST") << transitions << ScriptedReply::empty(204)
            << true;
    }
    // An answer without a body says nothing in any encoding, even one never asked for: the write is done.
    void emptyWriteAnswer_inAnyEncoding_isDone_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("encoding");
        const struct
        {
            const char *name;
            Operation operation;
            QByteArray method;
            QString path;
            int status;
        } writes[] = {
            {"title change", Operation(editSummary), "PUT", issuePath, 204},
            {"title change answered 200", Operation(editSummary), "PUT", issuePath, 200},
            {"transition", Operation(performTransition), "POST", issuePath + u"/transitions"_qs, 204},
            {"comment", Operation(addComment), "POST", issuePath + u"/comment"_qs, 201},
        };
        // Four writes with six encodings make 24 rows. They mix codings in common use, one applied
        // twice and one that does not exist, since none of them matters when there is nothing to
        // decode.
        for (const auto &write : writes) {
            for (const QByteArray encoding : {"br", "zstd", "gzip, gzip", "gzip", "deflate", "x-inconnu"})
                QTest::addRow("%s, %s", write.name, encoding.constData())
                    << write.operation << write.method << write.path << write.status << encoding;
        }
    }
    void emptyWriteAnswer_inAnyEncoding_isDone()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, encoding);
        ScriptedReply reply = ScriptedReply::empty(status);
        reply.headers.append({QByteArray("Content-Encoding"), encoding});
        m_tracker->enqueue(method, path, reply);

        const Settled<void> outcome = settle(operation(*m_client));

        // Exactly one request: a write sent a second time because its answer looked odd could be
        // carried out twice.
        QCOMPARE(m_tracker->requests().size(), 1);
        QCOMPARE(m_tracker->lastRequest().method, method);
        // Call it only when `outcome.error` is set: rethrowing a null exception pointer is
        // undefined. Rethrowing is the way to get from the stored pointer back to a typed failure
        // and its text.
        const auto description = [&outcome] {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const Failure &failure) {
                return failure.localizedDescription();
            } catch (...) {
                return u"?"_qs;
            }
        };
        if (outcome.error)
            QFAIL(qPrintable(description()));
    }

    // Qt Test pairs this with its rows by the `_data` suffix alone, so the two must be renamed
    // together.
    void webPageAnswer_isAFailureInFrench()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, succeeds);
        m_tracker->enqueue(method, path, reply);

        const Settled<void> outcome = settle(operation(*m_client));

        QCOMPARE(m_tracker->requests().size(), 1);
        QCOMPARE(m_tracker->lastRequest().method, method);
        // The rows that succeed leave here, as everything after this reads an error they do not
        // have.
        if (succeeds) {
            QVERIFY(!outcome.error);
            return;
        }
        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), JiraError::Kind::WebPage);
        QCOMPARE(
            error->localizedDescription(),
            u"Le site a répondu par une page web au lieu de Jira (une page de connexion ou un proxy) : "_qs
            u"vérifie l'adresse du site ou reconnecte-toi."_qs);
    }

    // A refusal's messages may be huge: the error carries only their start, cut where it shows, so that no
    // toast, alert or error line lays out more.
    void refusalText_isCutBeforeItIsShown_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("start");
        const QString longMessage = QString(400'000, u'é');
        // One character short of the limit, because the last place is taken by the ellipsis
        // checked below.
        QTest::newRow("a long message")
            << ScriptedReply::json(400, QJsonObject{{u"errorMessages"_qs, QJsonArray{longMessage}}})
            << QString(JiraError::siteTextLimit - 1, u'é');
        // The numbers are padded to five digits because a QJsonObject keeps its keys sorted as
        // text: unpadded, champ10 would come before champ2. With padding, champ00000 and
        // champ00001 are surely the first two lines shown.
        QJsonObject fields;
        for (int i = 0; i < 20'000; ++i)
            fields.insert(u"champ%1"_qs.arg(i, 5, 10, QLatin1Char('0')), u"obligatoire"_qs);
        QTest::newRow("many field errors") << ScriptedReply::json(400, QJsonObject{{u"errors"_qs, fields}})
                                           << u"champ00000 : obligatoire\nchamp00001 : obligatoire\n"_qs;
        QTest::newRow("a refused access")
            << ScriptedReply::json(403, QJsonObject{{u"errorMessages"_qs, QJsonArray{longMessage}}})
            << u"Accès refusé par Jira (403). éé"_qs;
    }
    void refusalText_isCutBeforeItIsShown()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, start);
        m_tracker->enqueue("PUT", issuePath, reply);

        const Settled<void> outcome = settle(editSummary(*m_client));

        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        // These refusals are long but still readable: 400,000 times é is about 800,000 bytes in
        // UTF-8. Past the bound for refusals the kind would be TooLarge and there would be no text
        // to cut.
        QCOMPARE(error->kind(), JiraError::Kind::Http);
        QCOMPARE(error->payload().size(), JiraError::siteTextLimit);
        QVERIFY(error->payload().endsWith(QChar(0x2026)));
        const QString shown = error->localizedDescription();
        QVERIFY2(shown.startsWith(start), qPrintable(shown.left(80)));
        // The 40 leaves room for the sentence put before the site's text. For the 403 row, "Accès
        // refusé par Jira (403). " is 29 characters, so the whole is at most 29 over the limit.
        QVERIFY(shown.size() <= JiraError::siteTextLimit + 40);
    }

    // A refusal that is a web page says nothing a user can act on: its status alone is shown.
    void refusalThatIsAWebPage_showsOnlyItsStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray page = "<!DOCTYPE html><html><body>Erreur du proxy</body></html>";
        QTest::newRow("at once") << page;
        QTest::newRow("after a byte order mark") << "\xEF\xBB\xBF" + page;
        // 4 bytes of line ends and 70 spaces put the markup at offset 74.
        QTest::newRow("after lines and spaces") << "\r\n\r\n" + QByteArray(70, ' ') + page;
    }
    void refusalThatIsAWebPage_showsOnlyItsStatus()
    {
        QFETCH(QByteArray, body);
        // The type is neutral, so only the body can show that this is a page.
        m_tracker->enqueue("PUT", issuePath, ScriptedReply::bytes(502, body, "application/octet-stream"));

        const Settled<void> outcome = settle(editSummary(*m_client));

        const std::optional<JiraError> error = outcome.failure<JiraError>();
        QVERIFY(error);
        QCOMPARE(error->localizedDescription(), u"Erreur Jira 502."_qs);
    }

    // What the user reads of a broken answer is French, whatever Qt or its JSON parser would say.
    void brokenAnswer_readsInFrench_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        ScriptedReply notCompressed =
            ScriptedReply::bytes(200, "ceci n'est pas compressé", "application/json");
        // Promises gzip over plain text, so the failure comes from expanding the body, before any
        // JSON is parsed.
        notCompressed.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        QTest::newRow("a compressed body that does not expand")
            << notCompressed << u"Le serveur a envoyé une réponse illisible"_qs;
        // Offsets count from zero: the minus sign is at 8, and at 9 stands the brace where a digit
        // was due.
        QTest::newRow("an illegal number")
            << ScriptedReply::bytes(200, "{\"key\": -}", "application/json")
            << u"Réponse Jira illisible : JSON invalide à l’octet 9 (nombre invalide)"_qs;
        QTest::newRow("an unterminated array")
            << ScriptedReply::bytes(200, "[1, 2", "application/json")
            << u"Réponse Jira illisible : JSON invalide à l’octet 5 (tableau non terminé)"_qs;
        // The text ends at offset 11 with both the object and the array inside it open. The
        // message names the array, the innermost of the two.
        QTest::newRow("an unterminated object")
            << ScriptedReply::bytes(200, "{\"a\": [1, 2", "application/json")
            << u"Réponse Jira illisible : JSON invalide à l’octet 11 (tableau non terminé)"_qs;
        // The byte at offset 10 is é in Latin-1. In UTF-8 it would open a sequence of three bytes,
        // but a quote follows it.
        QTest::newRow("a text that is not UTF-8")
            << ScriptedReply::bytes(200, "{\"a\": \"caf\xe9\"}", "application/json")
            << u"Réponse Jira illisible : JSON invalide à l’octet 10 (texte UTF-8 invalide)"_qs;
    }
    void brokenAnswer_readsInFrench()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        m_tracker->enqueue("GET", issuePath, reply);

        const Settled<void> outcome = settle(readIssue(*m_client));

        QVERIFY(outcome.error);
        QVERIFY(!isCancellation(outcome.error));
        const std::optional<JiraError> jira = outcome.failure<JiraError>();
        const std::optional<PlatformError> platform = outcome.failure<PlatformError>();
        // Either type will do: a body that cannot be expanded and one that cannot be parsed may
        // fail at different layers. What counts is the sentence shown, and one of the two must be
        // there before it is read.
        QVERIFY(jira || platform);
        QCOMPARE(jira ? jira->localizedDescription() : platform->localizedDescription(), shown);
    }

    void timeOut_readsInFrench()
    {
        m_tracker->enqueueNext(ScriptedReply::silence());
        // A client of its own, with both timeouts at 300 ms, so that the silent tracker is given
        // up on quickly instead of after the defaults `m_client` uses.
        JiraClient client(
            JiraCredentials{m_tracker->site(), QString(), u"t"_qs},
            JiraClient::Timeouts{std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
        const Settled<void> outcome = settle(readIssue(client));
        const std::optional<PlatformError> error = outcome.failure<PlatformError>();
        QVERIFY(error);
        QVERIFY(error->timedOut());
        QCOMPARE(error->localizedDescription(), u"L'opération réseau a expiré"_qs);
    }
};

// Runs with a QCoreApplication, which gives the event loop that the network and timers need
// without requiring a display.
QTEST_GUILESS_MAIN(HostileSiteTest)
#include "tst_hostilesite.moc"
