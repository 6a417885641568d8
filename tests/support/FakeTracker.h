#pragma once

#include "support/TrackerState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QTcpSocket;

using HeaderPairs = QList<std::pair<QByteArray, QByteArray>>;

// One request as the fake tracker received it.
struct RecordedRequest
{
    QByteArray method;
    // Without the leading "/", percent-encoded.
    QString path;
    // Decoded names and values, in the order they were sent.
    QList<std::pair<QString, QString>> query;
    // The query as sent, without "?"; empty when there was none.
    QByteArray rawQuery;
    HeaderPairs headers;
    QByteArray body;
    // How many writes (any method but GET) the tracker had received and not yet answered when this came.
    int writesUnanswered = 0;

    // Case-insensitive, as HTTP header names are.
    bool hasHeader(QByteArrayView name) const;
    QByteArray header(QByteArrayView name) const;
    std::optional<QString> queryValue(QStringView name) const;
    QJsonObject jsonBody() const;
};

// What the fake tracker answers to one request when a test scripts it.
struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    // Sent as given; "Content-Type" defaults to JSON when a body is set and this names none.
    HeaderPairs headers;
    // Waits this long before answering.
    std::chrono::milliseconds delay{0};
    // Never answers: the connection stays open and silent.
    bool silent = false;
    // Bytes written instead of an HTTP answer, after which the connection is closed.
    std::optional<QByteArray> raw;
    // Written over and over after `raw`, as fast as the client takes them, until it closes the connection.
    std::optional<QByteArray> endlessChunk;
    // When set, the endless chunk goes once every this long instead: an answer that never falls silent and
    // never ends.
    std::chrono::milliseconds chunkEvery{0};
    // With chunkEvery, the chunk goes this many times at most, after which the answer has ended.
    std::optional<int> chunkTimes;
    // Counts the bytes of the endless chunks handed to the connection, where one is given.
    std::shared_ptr<qint64> endlessWritten;

    // The HTTP answer it stands for (the raw bytes and silence aside).
    QByteArray toHttp() const;
    // Writes the answer on the connection after its delay: the HTTP answer, or the raw bytes and then the
    // endless chunk or the end of the connection. Silence is the caller's.
    void answer(QTcpSocket *socket) const;

    static ScriptedReply json(int status, const QJsonValue &value);
    static ScriptedReply bytes(int status, QByteArray body, QByteArray contentType);
    static ScriptedReply empty(int status);
    static ScriptedReply redirect(int status, const QUrl &location);
    static ScriptedReply garbage(QByteArray bytes);
    static ScriptedReply silence();
    // A 200 whose body never ends: `chunk` again and again. It announces `declaredLength` as its length, or
    // none (the body then lasts until the connection closes).
    static ScriptedReply endless(QByteArray chunk, std::optional<qint64> declaredLength);
    // A 200 that announces a body of a megabyte and sends one byte of it every `interval`.
    static ScriptedReply trickle(std::chrono::milliseconds interval);
    // A redirection to the location whose body of `bytes` bytes comes one byte every `interval`: each hop
    // takes its time without ever falling silent. The connection is not kept for another request.
    static ScriptedReply trickledRedirect(int status, const QUrl &location, int bytes,
                                          std::chrono::milliseconds interval);
};

// One part of a multipart upload as the fake tracker reads it back (FakeTrackerChanges.cpp).
struct UploadedPart
{
    // The header lines in the order sent, without their line ends.
    QList<QByteArray> headers;
    // From the Content-Disposition header, without their quotes.
    QByteArray name;
    QByteArray filename;
    QByteArray contentType;
    QByteArray content;
};

// The parts of a multipart/form-data request, read strictly: the boundary comes unquoted from the
// Content-Type header, the body starts with the first delimiter, lines end with CRLF, every part has
// exactly a form-data Content-Disposition and then a Content-Type, and the closing delimiter ends the body.
// Nothing when the body breaks any of these rules.
std::optional<QList<UploadedPart>> uploadedParts(const RecordedRequest &request);

// A tracker on 127.0.0.1 speaking the REST interface over real HTTP, for client tests.
// It serves the endpoints the client uses from in-memory JSON state, records every request, and
// answers with a scripted reply instead whenever one is queued for the request.
class FakeTracker : public QObject
{
    Q_OBJECT

public:
    explicit FakeTracker(QObject *parent = nullptr);
    ~FakeTracker() override;

    // Listens on a free port of 127.0.0.1; false when no port could be had.
    bool start();
    quint16 port() const;
    // http://127.0.0.1:<port>, the site address clients are given.
    QUrl site() const;
    QUrl url(const QString &path) const;

    // Answers the next request with this method and path (percent-encoded, no leading "/").
    // Replies for one route are used in the order they were queued.
    void enqueue(const QByteArray &method, const QString &path, ScriptedReply reply);
    // Answers the next request whatever it is (after route-specific replies are considered).
    void enqueueNext(ScriptedReply reply);
    // Takes up the next request with this method and path only this long after it came, as a site busy with
    // it does: it is served from the state, which it changes, at that moment.
    void enqueueSlow(const QByteArray &method, const QString &path, std::chrono::milliseconds delay);
    // Answers what it serves from its state this long after the request came, as a distant site does; the
    // state changes when the request comes. Scripted replies keep their own delay.
    void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    RecordedRequest lastRequest() const;
    // "METHOD path" of every recorded request, in order.
    QStringList requestLines() const;
    void clearRequests() { m_requests.clear(); }

    // What the endpoints serve and change.
    TrackerState &state() { return m_state; }
    // The content address of an attachment, as the tracker gives it.
    QUrl contentUrl(const QString &attachmentId) const;

    // Reads and searches (FakeTrackerReads.cpp): records as the tracker sends them, and scripted pages.
    // A small issue: id, key, summary, a status and the project; created and updated at the given time.
    static QJsonObject issueRecord(const QString &key, const QString &summary = QString(),
                                   const QString &timestamp = u"2025-03-20T14:05:09.123+0100"_qs);
    // count issues of the project, numbered from first ("P-1", "P-2" …).
    static QList<QJsonObject> issueRecords(const QString &projectKey, int first, int count);
    // count projects keyed P<first>, P<first + 1> …, named so that they sort in that order.
    static QList<QJsonObject> projectRecords(int first, int count);
    static QJsonObject userRecord(const QString &accountId, const QString &displayName);
    // A flag as test tables give it, so that absence can be a row: -1 for absent, else false or true.
    static std::optional<bool> optionalFlag(int code);
    // Answers the next project search with this page; "isLast" is left out when absent.
    void enqueueProjectPage(const QList<QJsonObject> &projects, std::optional<bool> isLast);
    // Answers the next issue search with this page; the token and "isLast" are left out when absent.
    void enqueueSearchPage(const QList<QJsonObject> &issues, const std::optional<QString> &nextPageToken,
                           std::optional<bool> isLast);

Q_SIGNALS:
    // A request was recorded; it is answered right after.
    void requestReceived();

private:
    class Endpoint;
    struct Route
    {
        QByteArray method;
        QString path;
    };

    void handle(RecordedRequest request, QTcpSocket *socket);
    std::optional<ScriptedReply> takeScripted(const RecordedRequest &request);
    ScriptedReply serve(const RecordedRequest &request);
    ScriptedReply serveIssue(const RecordedRequest &request, const QStringList &segments);
    ScriptedReply searchJql(const RecordedRequest &request);
    ScriptedReply uploadAttachments(const RecordedRequest &request, const QString &key);
    ScriptedReply deleteAttachment(const QString &id);
    QString nextId();
    QJsonObject *issue(const QString &key);

    std::unique_ptr<Endpoint> m_endpoint;
    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
    QList<std::pair<Route, ScriptedReply>> m_scripted;
    QList<ScriptedReply> m_next;
    QList<std::pair<Route, std::chrono::milliseconds>> m_slow;
    int m_writesUnanswered = 0;
    std::chrono::milliseconds m_latency{0};
    TrackerState m_state;
    int m_lastId = 10000;
};
