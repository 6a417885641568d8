/*
 * Plays the tracker's REST site on a local port: it records each parsed request, chooses an answer
 * and writes it to the socket as raw HTTP. Endpoint passes requests to handle(), which looks for a
 * one-time slow entry, then a scripted reply, and otherwise lets serve() read or change m_state.
 * Later requests therefore see what earlier writes did. m_writesUnanswered counts delayed writes
 * whose answer is still to be written, and a recorded request carries the count found on its
 * arrival. start() must succeed before the URLs built here lead anywhere.
 */
#include "support/FakeTracker.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Has no leading slash, because recorded() strips it from the path. serve() answers 404 to a path
// without this prefix.
const QString apiPrefix = u"rest/api/3/"_qs;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    // A code missing from the list, such as the 415 of a refused upload, still gets a phrase,
    // which keeps the status line well formed.
    default:
        return "Status";
    }
}

// HTTP header names are case-insensitive: "content-type" has to match "Content-Type".
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

ScriptedReply failure(int status, const QString &message)
{
    return ScriptedReply::json(
        status, QJsonObject{{u"errorMessages"_qs, QJsonArray{message}}, {u"errors"_qs, QJsonObject()}});
}

ScriptedReply notFound()
{
    return failure(404, u"Not found"_qs);
}

// The tracker's own timestamp format, as in 2025-03-20T14:05:09.123+0100.
QString trackerNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // offsetFromUtc() counts seconds, so this is in minutes: 19800 s gives 330, written +0530. The
    // sign is written apart and the digits use absolute values, so -210 minutes gives -0330 and
    // not a sign in both parts.
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? u'-' : u'+')
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return now.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_qs) + zone;
}

int intQuery(const RecordedRequest &request, QStringView name, int fallback)
{
    bool ok = false;
    // A missing parameter becomes an empty string, which toInt() rejects, so it ends at the
    // fallback just as unreadable text does.
    const int value = request.queryValue(name).value_or(QString()).toInt(&ok);
    return ok ? value : fallback;
}

QJsonArray slice(const QJsonArray &array, qsizetype start, qsizetype count)
{
    QJsonArray out;
    // With five elements, start 3 and count 50 give the elements at 3 and 4; a start past the end
    // gives an empty array.
    for (qsizetype i = start; i < array.size() && i < start + count; ++i)
        out.append(array.at(i));
    return out;
}

QJsonObject findById(const QJsonArray &array, QStringView idKey, const QString &id)
{
    for (const QJsonValue &value : array) {
        // Ids are compared as strings, so a number in the JSON reads as empty text and does not
        // match "10". An empty object tells the caller that nothing matched.
        if (value.toObject().value(idKey).toString() == id)
            return value.toObject();
    }
    return {};
}

// Keeps only the fields a request named (all of them when it named none), as the tracker does.
QJsonObject withFields(QJsonObject issue, const QStringList &names)
{
    if (names.isEmpty())
        return issue;
    const QJsonObject fields = issue.value(u"fields").toObject();
    QJsonObject kept;
    for (const QString &name : names) {
        if (fields.contains(name))
            kept.insert(name, fields.value(name));
    }
    // Only `fields` is narrowed. Top-level members such as renderedFields and changelog pass
    // through, and the callers remove them where the request did not ask for them.
    issue.insert(u"fields", kept);
    return issue;
}

} // namespace

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            return header.second;
    }
    // A header sent empty gives the same result as one not sent; hasHeader() tells the two apart.
    return {};
}

std::optional<QString> RecordedRequest::queryValue(QStringView name) const
{
    for (const auto &[key, value] : query) {
        // The first value of a repeated parameter wins. "?query=" gives an empty string, whereas a
        // missing parameter gives nullopt.
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QJsonObject RecordedRequest::jsonBody() const
{
    // A body that does not parse, or is not an object, gives an empty object: handlers then see
    // missing fields, not an error.
    return QJsonDocument::fromJson(body).object();
}

QByteArray ScriptedReply::toHttp() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    bool hasContentType = false;
    for (const auto &[name, value] : headers) {
        hasContentType = hasContentType || sameName(name, "Content-Type");
        out += name + ": " + value + "\r\n";
    }
    if (!hasContentType && !body.isEmpty())
        out += "Content-Type: application/json;charset=UTF-8\r\n";
    // The connection stays open after this kind of answer, so the client needs the length to know
    // where the body ends; an empty body announces 0.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

ScriptedReply ScriptedReply::json(int status, const QJsonValue &value)
{
    ScriptedReply reply;
    reply.status = status;
    // Anything that is neither an array nor an object is sent as {}.
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

ScriptedReply ScriptedReply::bytes(int status, QByteArray body, QByteArray contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.append({"Content-Type", std::move(contentType)});
    return reply;
}

ScriptedReply ScriptedReply::empty(int status)
{
    ScriptedReply reply;
    reply.status = status;
    return reply;
}

ScriptedReply ScriptedReply::redirect(int status, const QUrl &location)
{
    ScriptedReply reply;
    reply.status = status;
    // Percent-encoded, so the header line stays plain ASCII whatever the URL holds.
    reply.headers.append({"Location", location.toEncoded()});
    reply.headers.append({QByteArray("Content-Type"), QByteArray("text/plain")});
    reply.body = "Moved";
    return reply;
}

ScriptedReply ScriptedReply::garbage(QByteArray bytes)
{
    ScriptedReply reply;
    // Raw bytes bypass toHttp(): they need not be HTTP at all, and without a chunk to repeat the
    // connection closes after them.
    reply.raw = std::move(bytes);
    return reply;
}

// Sends the reply in one of four ways: a full answer from toHttp(), raw bytes and a close, a raw
// head followed by chunks on a timer, or a raw head followed by chunks as fast as the client
// reads. `silent` is not looked at here; handle() must have tested it before.
void ScriptedReply::answer(QTcpSocket *socket) const
{
    const QPointer<QTcpSocket> guarded(socket);
    // Takes a copy of the reply, since answer() may be called on a temporary that is gone by the
    // time the delay ends.
    const auto write = [guarded, reply = *this] {
        if (!guarded)
            return;
        if (reply.raw) {
            guarded->write(*reply.raw);
            if (!reply.endlessChunk) {
                // disconnectFromHost() lets pending bytes go out first, so the client still
                // receives what was just written.
                guarded->disconnectFromHost();
                return;
            }
            const QByteArray chunk = *reply.endlessChunk;
            const std::shared_ptr<qint64> written = reply.endlessWritten;
            if (reply.chunkEvery.count() > 0) {
                auto *beat = new QTimer(guarded);
                // Shared between beats as the number of chunks left, with -1 for no limit. With 3,
                // three beats write a chunk and the fourth finds 0 and stops the timer; the
                // connection is left open.
                const auto left = std::make_shared<int>(reply.chunkTimes.value_or(-1));
                QObject::connect(beat, &QTimer::timeout, guarded, [guarded, chunk, written, beat, left] {
                    if (guarded->state() != QAbstractSocket::ConnectedState || *left == 0) {
                        beat->stop();
                        return;
                    }
                    guarded->write(chunk);
                    if (written)
                        *written += chunk.size();
                    if (*left > 0)
                        --*left;
                });
                beat->start(reply.chunkEvery);
                return;
            }
            // Kept a few chunks ahead of the socket, so the body flows as fast as the client reads it.
            const auto pump = [guarded, chunk, written] {
                // Fills the socket until four chunks wait in it, 256 KiB for chunks of 64 KiB.
                // Each bytesWritten signal then tops it up, so a client that stops reading also
                // stops the writing and memory stays bounded.
                while (guarded && guarded->state() == QAbstractSocket::ConnectedState &&
                       guarded->bytesToWrite() < 4 * chunk.size()) {
                    guarded->write(chunk);
                    if (written)
                        *written += chunk.size();
                }
            };
            QObject::connect(guarded, &QTcpSocket::bytesWritten, guarded, pump);
            pump();
            return;
        }
        guarded->write(reply.toHttp());
    };
    // The socket is the timer's context: if it is destroyed during the delay, the write is
    // dropped.
    if (delay.count() > 0)
        QTimer::singleShot(delay, socket, write);
    else
        write();
}

ScriptedReply ScriptedReply::endless(QByteArray chunk, std::optional<qint64> declaredLength)
{
    ScriptedReply reply;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    // With a length, the client expects that many bytes, though the chunks do not stop there by
    // themselves. Without one, "Connection: close" makes the end of the connection the end of the
    // body.
    head += declaredLength ? "Content-Length: " + QByteArray::number(*declaredLength) + "\r\n"
                           : QByteArray("Connection: close\r\n");
    reply.raw = head + "\r\n";
    reply.endlessChunk = std::move(chunk);
    return reply;
}

ScriptedReply ScriptedReply::trickle(std::chrono::milliseconds interval)
{
    // One byte per interval against a declared 1048576: at 100 ms each, the body would take about
    // 29 hours. The client keeps receiving data without the answer completing in a test's time.
    ScriptedReply reply = endless("x", 1024 * 1024);
    reply.chunkEvery = interval;
    return reply;
}

ScriptedReply ScriptedReply::trickledRedirect(int status, const QUrl &location, int bytes,
                                              std::chrono::milliseconds interval)
{
    ScriptedReply reply;
    reply.raw =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
        "\r\nLocation: " + location.toEncoded() +
        "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + QByteArray::number(bytes) +
        "\r\n\r\n";
    reply.endlessChunk = QByteArray("x");
    reply.chunkEvery = interval;
    // One single-byte chunk per declared byte, so unlike trickle() this body does complete: 50
    // bytes at 20 ms take about a second. The head, with its Location, goes out at once.
    reply.chunkTimes = bytes;
    return reply;
}

ScriptedReply ScriptedReply::silence()
{
    ScriptedReply reply;
    reply.silent = true;
    return reply;
}

namespace {

// The spelling matters, since scripted routes and handlers compare it byte for byte with names
// such as "GET".
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

RecordedRequest recorded(const QHttpServerRequest &request)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    // Stays percent-encoded so that serve() can split before it decodes: "a%2Fb" remains one
    // segment. mid(1) drops the leading slash, so scripted paths must be written without it and in
    // encoded form to match.
    recorded.path = url.path(QUrl::FullyEncoded).mid(1);
    // The raw text shows how the client escaped its query, while the decoded pairs below are what
    // the handlers compare.
    recorded.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items)
        recorded.query.append({name, value});
    recorded.headers = request.headers();
    recorded.body = request.body();
    return recorded;
}

} // namespace

// QtHttpServer parses requests; answers are written on the socket by hand so that they can come late,
// be anything at all, or never come.
class FakeTracker::Endpoint final : public QAbstractHttpServer
{
public:
    explicit Endpoint(FakeTracker *tracker)
        : m_tracker(tracker)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        m_tracker->handle(recorded(request), socket);
        // Tells the server that the request is taken care of, even if its answer comes later or
        // not at all.
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    FakeTracker *m_tracker;
};

FakeTracker::FakeTracker(QObject *parent)
    : QObject(parent)
    , m_endpoint(std::make_unique<Endpoint>(this))
{
}

FakeTracker::~FakeTracker() = default;

bool FakeTracker::start()
{
    // Port 0 lets the system pick a free one, so several trackers can run side by side; listen()
    // returns 0 when it fails.
    m_port = m_endpoint->listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

quint16 FakeTracker::port() const
{
    return m_port;
}

QUrl FakeTracker::site() const
{
    QUrl site;
    site.setScheme(u"http"_qs);
    site.setHost(u"127.0.0.1"_qs);
    site.setPort(m_port);
    return site;
}

QUrl FakeTracker::url(const QString &path) const
{
    QUrl url = site();
    url.setPath(u'/' + path);
    return url;
}

QUrl FakeTracker::contentUrl(const QString &attachmentId) const
{
    return url(apiPrefix + u"attachment/content/"_qs + attachmentId);
}

void FakeTracker::enqueue(const QByteArray &method, const QString &path, ScriptedReply reply)
{
    // Stays queued until a request with this method and path takes it; the query plays no part in
    // the match. Two replies for one route are used in the order they were added.
    m_scripted.append({Route{method, path}, std::move(reply)});
}

void FakeTracker::enqueueNext(ScriptedReply reply)
{
    // Goes to the next request that no slow entry or routed reply claims, whatever its method and
    // path.
    m_next.append(std::move(reply));
}

RecordedRequest FakeTracker::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.constLast();
}

QStringList FakeTracker::requestLines() const
{
    QStringList lines;
    for (const RecordedRequest &request : m_requests)
        lines.append(QString::fromLatin1(request.method) + u' ' + request.path);
    return lines;
}

void FakeTracker::enqueueSlow(const QByteArray &method, const QString &path, std::chrono::milliseconds delay)
{
    m_slow.append({Route{method, path}, delay});
}

void FakeTracker::handle(RecordedRequest recorded, QTcpSocket *socket)
{
    // Set before this request is itself counted, so it tells of earlier writes alone: 0 for a
    // first slow write, 1 for a request that arrives while that write waits.
    recorded.writesUnanswered = m_writesUnanswered;
    m_requests.append(recorded);
    const bool write = recorded.method != "GET";

    const auto slow = std::find_if(m_slow.begin(), m_slow.end(), [&](const auto &entry) {
        return entry.first.method == recorded.method && entry.first.path == recorded.path;
    });
    if (slow != m_slow.end()) {
        const std::chrono::milliseconds delay = slow->second;
        // Each entry slows one request and is then spent. It is looked for ahead of scripted
        // replies, which stay queued for a later request.
        m_slow.erase(slow);
        if (write)
            ++m_writesUnanswered;
        // Emitted before the answer exists, with the request already in m_requests, so a test can
        // act while the client still waits.
        Q_EMIT requestReceived();
        // serve() runs only when the delay is over, so a slow write changes the state late and a
        // read in between sees the old values. If the socket is destroyed first, the request is
        // not served.
        QTimer::singleShot(delay, socket, [this, recorded, socket, write] {
            serve(recorded).answer(socket);
            if (write)
                --m_writesUnanswered;
        });
        return;
    }

    const std::optional<ScriptedReply> scripted = takeScripted(recorded);
    // On this path the state changes at once and only the answer may be late. A scripted reply
    // leaves m_state alone: a scripted 204 to a write changes no issue.
    ScriptedReply reply = scripted ? *scripted : serve(recorded);
    // The general latency applies to served answers; a scripted reply keeps the delay the test
    // gave it.
    if (!scripted)
        reply.delay = m_latency;
    Q_EMIT requestReceived();
    // The request is recorded and announced but nothing is written, so the client is left to its
    // own time limit.
    if (reply.silent)
        return;

    if (write && reply.delay.count() > 0) {
        // Counted until the answer is on its way, which the answer's own delay puts off.
        ++m_writesUnanswered;
        const std::chrono::milliseconds delay = reply.delay;
        // The delay moves from the reply to this timer. Left in the reply, it would be waited out
        // a second time, and the count would drop before anything was written.
        reply.delay = std::chrono::milliseconds(0);
        QTimer::singleShot(delay, socket, [this, reply, socket] {
            reply.answer(socket);
            --m_writesUnanswered;
        });
        return;
    }
    reply.answer(socket);
}

std::optional<ScriptedReply> FakeTracker::takeScripted(const RecordedRequest &request)
{
    // A reply queued for this very route goes before the ones for any request, even if those were
    // queued earlier.
    for (qsizetype i = 0; i < m_scripted.size(); ++i) {
        const Route &route = m_scripted.at(i).first;
        if (route.method == request.method && route.path == request.path)
            return m_scripted.takeAt(i).second;
    }
    if (!m_next.isEmpty())
        return m_next.takeFirst();
    return std::nullopt;
}

QString FakeTracker::nextId()
{
    // Issues, comments and attachments draw on this one counter, so two ids given here do not
    // coincide.
    return QString::number(++m_lastId);
}

QJsonObject *FakeTracker::issue(const QString &key)
{
    for (QJsonObject &issue : m_state.issues) {
        // The pointer leads into m_state.issues, which lets callers change the stored issue.
        // Adding or removing an issue may invalidate it, so it should not be kept across such a
        // change.
        if (issue.value(u"key").toString() == key)
            return &issue;
    }
    return nullptr;
}

ScriptedReply FakeTracker::serve(const RecordedRequest &request)
{
    if (!request.path.startsWith(apiPrefix))
        return notFound();
    QStringList segments;
    // Decoded segment by segment after the split, so that an escaped slash in a key or id does not
    // shift the segments behind it.
    for (const QString &segment : request.path.mid(apiPrefix.size()).split(u'/'))
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    const QByteArray &method = request.method;
    const QString first = segments.value(0);

    // An empty `myself` stands for a client that is not signed in. Only this request answers 401
    // for it; the other routes do not look.
    if (method == "GET" && segments == QStringList{u"myself"_qs})
        return m_state.myself.isEmpty()
                   ? failure(401, u"Client must be authenticated to access this resource."_qs)
                   : ScriptedReply::json(200, m_state.myself);

    if (method == "GET" && first == u"project") {
        if (segments == QStringList{u"project"_qs, u"search"_qs}) {
            QJsonArray all;
            for (const QJsonObject &project : std::as_const(m_state.projects))
                all.append(project);
            const int start = intQuery(request, u"startAt", 0);
            const int count = intQuery(request, u"maxResults", 50);
            // With 120 projects, startAt 100 and maxResults 50, the page holds 20, and 100 + 20 >=
            // 120 makes isLast true.
            const QJsonArray page = slice(all, start, count);
            return ScriptedReply::json(200, QJsonObject{{u"values"_qs, page},
                                                        {u"startAt"_qs, start},
                                                        {u"maxResults"_qs, count},
                                                        {u"total"_qs, all.size()},
                                                        {u"isLast"_qs, start + page.size() >= all.size()}});
        }
        const QString key = segments.value(1);
        for (const QJsonObject &project : std::as_const(m_state.projects)) {
            if (project.value(u"key").toString() != key)
                continue;
            if (segments.size() == 2)
                return ScriptedReply::json(200, project);
            // A known project without configured statuses gets an empty array. A path with any
            // other ending leaves the loop for the same 404 as an unknown key.
            if (segments.size() == 3 && segments.at(2) == u"statuses")
                return ScriptedReply::json(200, m_state.projectStatuses.value(key));
        }
        return failure(404, u"No project could be found with key '%1'."_qs.arg(key));
    }

    if (method == "GET" && segments == QStringList{u"priority"_qs, u"search"_qs}) {
        // startAt is not read here, so the answer is the first page. With 60 priorities and the
        // default of 50, isLast is false.
        const int count = intQuery(request, u"maxResults", 50);
        return ScriptedReply::json(200, QJsonObject{{u"values"_qs, slice(m_state.priorities, 0, count)},
                                                    {u"isLast"_qs, m_state.priorities.size() <= count}});
    }
    if (method == "GET" && segments == QStringList{u"priority"_qs})
        return ScriptedReply::json(200, m_state.priorities);

    if (method == "GET" && segments == QStringList{u"user"_qs, u"assignable"_qs, u"search"_qs}) {
        const QString project = request.queryValue(u"project").value_or(QString());
        // A project without a list of its own offers all users of the site, whereas a list set to
        // empty offers nobody.
        const QJsonArray found = m_state.assignableUsers.value(project, m_state.users);
        return ScriptedReply::json(200, slice(found, 0, intQuery(request, u"maxResults", 50)));
    }
    if (method == "GET" && segments == QStringList{u"user"_qs, u"search"_qs}) {
        const QString query = request.queryValue(u"query").value_or(QString());
        QJsonArray found;
        for (const QJsonValue &user : std::as_const(m_state.users)) {
            const QJsonObject object = user.toObject();
            // An empty query is contained in any text, so it returns all users up to maxResults.
            if (object.value(u"displayName").toString().contains(query, Qt::CaseInsensitive) ||
                object.value(u"emailAddress").toString().contains(query, Qt::CaseInsensitive))
                found.append(object);
        }
        return ScriptedReply::json(200, slice(found, 0, intQuery(request, u"maxResults", 50)));
    }

    if (method == "POST" && segments == QStringList{u"search"_qs, u"jql"_qs})
        return searchJql(request);

    if (first == u"issue")
        return serveIssue(request, segments);

    if (method == "DELETE" && first == u"attachment" && segments.size() == 2)
        return deleteAttachment(segments.at(1));
    if (method == "GET" && segments.size() == 3 && first == u"attachment" && segments.at(1) == u"content") {
        // The bytes are kept by attachment id, apart from the details stored in the issue.
        // uploadAttachments() adds both and deleteAttachment() removes both.
        const auto file = m_state.files.constFind(segments.at(2));
        if (file == m_state.files.cend())
            return notFound();
        return ScriptedReply::bytes(200, *file, "application/octet-stream");
    }
    return notFound();
}

ScriptedReply FakeTracker::searchJql(const RecordedRequest &request)
{
    const QJsonObject body = request.jsonBody();
    const QString jql = body.value(u"jql").toString();
    QStringList fields;
    for (const QJsonValue &field : body.value(u"fields").toArray())
        fields.append(field.toString());
    const bool withChangelog = body.value(u"expand").toString().contains(u"changelog");

    QList<QJsonObject> matching;
    // The query is not interpreted: its exact text looks up a list of issue keys. A query the test
    // did not list matches all issues, while one listed without keys matches none. Results come in
    // the order of m_state.issues, not of the list.
    const auto listed = m_state.searchResults.constFind(jql);
    for (const QJsonObject &issue : std::as_const(m_state.issues)) {
        if (listed == m_state.searchResults.cend() || listed->contains(issue.value(u"key").toString()))
            matching.append(issue);
    }

    // Page tokens are opaque to the client; here they carry the offset of the next page.
    const QString token = body.value(u"nextPageToken").toString();
    // "page-50" starts at 50; no token, or one of another form, starts at the beginning.
    const qsizetype start = token.startsWith(u"page-") ? token.mid(5).toInt() : 0;
    const qsizetype count = body.value(u"maxResults").toInt(50);
    QJsonArray page;
    for (qsizetype i = start; i < matching.size() && i < start + count; ++i) {
        QJsonObject issue = withFields(matching.at(i), fields);
        // Rendered fields are removed from search results even if `expand` names them; only the
        // request for a single issue can return them.
        issue.remove(u"renderedFields");
        if (!withChangelog)
            issue.remove(u"changelog");
        page.append(issue);
    }
    QJsonObject answer{{u"issues"_qs, page}};
    // With 120 matches and 50 a page, the first two answers carry page-50 and page-100; the third
    // holds 20 issues, says isLast and has no token.
    const qsizetype next = start + page.size();
    answer.insert(u"isLast", next >= matching.size());
    if (next < matching.size())
        answer.insert(u"nextPageToken", u"page-"_qs + QString::number(next));
    return ScriptedReply::json(200, answer);
}

ScriptedReply FakeTracker::serveIssue(const RecordedRequest &request, const QStringList &segments)
{
    const QByteArray &method = request.method;
    // Documents read from this tracker carry a private attribute of the client: sending one back
    // unchanged is a fault the tracker would refuse.
    if (request.body.contains("kestreluxAttachmentID"))
        return failure(400, u"INVALID_INPUT"_qs);

    if (segments.size() == 1 && method == "POST") {
        const QJsonObject fields = request.jsonBody().value(u"fields").toObject();
        const QString projectKey = fields.value(u"project").toObject().value(u"key").toString();
        if (projectKey.isEmpty() || fields.value(u"summary").toString().isEmpty())
            return ScriptedReply::json(
                400,
                QJsonObject{{u"errorMessages"_qs, QJsonArray()},
                            {u"errors"_qs,
                             QJsonObject{{u"summary"_qs, u"You must specify a summary of the issue."_qs}}}});
        // One more than the project's issues so far: with P0-1 and P0-2 stored, the new key is
        // P0-3. The hyphen in the comparison keeps P01-1 from counting for P0.
        qsizetype number = 1;
        for (const QJsonObject &issue : std::as_const(m_state.issues)) {
            if (issue.value(u"key").toString().startsWith(projectKey + u'-'))
                ++number;
        }
        const QString id = nextId();
        const QString key = projectKey + u'-' + QString::number(number);
        QJsonObject stored = fields;
        // The tracker answers with the whole project where the request named it by its key alone.
        for (const QJsonObject &project : std::as_const(m_state.projects))
            if (project.value(u"key").toString() == projectKey)
                stored.insert(u"project", QJsonObject{{u"id"_qs, project.value(u"id")},
                                                      {u"key"_qs, projectKey},
                                                      {u"name"_qs, project.value(u"name")}});
        stored.insert(u"created", trackerNow());
        stored.insert(u"updated", trackerNow());
        stored.insert(u"reporter", m_state.myself);
        // A new issue takes the first status of the project's first group. With nothing
        // configured, at(0) is undefined, the chain ends in an empty array and the issue gets no
        // status.
        const QJsonArray statuses = m_state.projectStatuses.value(projectKey);
        const QJsonArray firstStatuses = statuses.at(0).toObject().value(u"statuses").toArray();
        if (!firstStatuses.isEmpty())
            stored.insert(u"status", firstStatuses.first());
        m_state.issues.append(QJsonObject{{u"id"_qs, id}, {u"key"_qs, key}, {u"fields"_qs, stored}});
        return ScriptedReply::json(201,
                                   QJsonObject{{u"id"_qs, id},
                                               {u"key"_qs, key},
                                               {u"self"_qs, url(apiPrefix + u"issue/"_qs + id).toString()}});
    }

    const QString key = segments.value(1);
    QJsonObject *issue = this->issue(key);
    if (!issue)
        return failure(404, u"Issue does not exist or you do not have permission to see it."_qs);
    // This is a copy, so a branch that changes it must insert it back into the issue or the change
    // is lost. For the same reason, a branch that fails halfway leaves the stored issue as it was.
    QJsonObject fields = issue->value(u"fields").toObject();
    const QString action = segments.value(2);

    if (segments.size() == 2 && method == "GET") {
        const QString names = request.queryValue(u"fields").value_or(QString());
        // Splitting an empty string would give a list of one empty name, and withFields() would
        // then drop the fields instead of keeping them all.
        QJsonObject answer = withFields(*issue, names.isEmpty() ? QStringList() : names.split(u','));
        const QString expand = request.queryValue(u"expand").value_or(QString());
        if (!expand.contains(u"renderedFields"))
            answer.remove(u"renderedFields");
        if (!expand.contains(u"changelog"))
            answer.remove(u"changelog");
        return ScriptedReply::json(200, answer);
    }
    if (segments.size() == 2 && method == "PUT") {
        const QJsonObject changes = request.jsonBody().value(u"fields").toObject();
        const QJsonObject operations = request.jsonBody().value(u"update").toObject();
        // As the tracker: a field is either set or changed by operations, and here only the labels have them.
        for (auto it = operations.begin(); it != operations.end(); ++it) {
            if (changes.contains(it.key()) || it.key() != u"labels" || !it->isArray())
                return failure(400, u"Field '%1' cannot be updated this way."_qs.arg(it.key()));
        }
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            // A null clears the field. A priority arrives as an id and is stored as the full
            // object from the site's list, which is what later reads return. Other values are
            // stored as sent.
            if (it->isNull())
                fields.remove(it.key());
            else if (it.key() == u"priority")
                fields.insert(it.key(),
                              findById(m_state.priorities, u"id", it->toObject().value(u"id").toString()));
            else
                fields.insert(it.key(), *it);
        }
        // In the order sent: a label added that is there already stays once, a label removed goes wherever it
        // stands, and the labels the request does not name stay as they are.
        for (const QJsonValue &operation : operations.value(u"labels").toArray()) {
            const QJsonObject verb = operation.toObject();
            // Read again for each operation, because the one before has put its result in
            // `fields`: from ["a"], adding "b" and then removing "a" leaves ["b"].
            QJsonArray labels = fields.value(u"labels").toArray();
            if (verb.value(u"add").isString()) {
                if (!labels.contains(verb.value(u"add")))
                    labels.append(verb.value(u"add"));
            } else if (verb.value(u"remove").isString()) {
                // Goes backwards so that a removal does not shift the elements still to be
                // checked.
                for (qsizetype i = labels.size() - 1; i >= 0; --i) {
                    if (labels.at(i) == verb.value(u"remove"))
                        labels.removeAt(i);
                }
            } else if (verb.value(u"set").isArray()) {
                labels = verb.value(u"set").toArray();
            } else {
                return failure(400, u"Invalid operation on 'labels'."_qs);
            }
            fields.insert(u"labels", labels);
        }
        // Changing fields this way is what moves `updated` on an existing issue; assigning,
        // transitions, comments and attachments leave it alone.
        fields.insert(u"updated", trackerNow());
        issue->insert(u"fields", fields);
        return ScriptedReply::empty(204);
    }
    if (segments.size() == 3 && action == u"assignee" && method == "PUT") {
        const QJsonValue accountId = request.jsonBody().value(u"accountId");
        if (accountId.isNull()) {
            fields.remove(u"assignee");
        } else {
            const QJsonObject user = findById(m_state.users, u"accountId", accountId.toString());
            // An account missing from `users` is still assigned, with its id as the only detail.
            fields.insert(u"assignee", user.isEmpty() ? QJsonObject{{u"accountId"_qs, accountId}} : user);
        }
        issue->insert(u"fields", fields);
        return ScriptedReply::empty(204);
    }
    if (segments.size() == 3 && action == u"transitions") {
        // Listed per issue, whatever its status: performing a transition does not change what is
        // offered next.
        const QJsonArray available = m_state.transitions.value(key);
        if (method == "GET")
            return ScriptedReply::json(200, QJsonObject{{u"transitions"_qs, available}});
        if (method == "POST") {
            const QString id = request.jsonBody().value(u"transition").toObject().value(u"id").toString();
            const QJsonObject transition = findById(available, u"id", id);
            // Only a transition offered for this issue is accepted; its `to` object then becomes
            // the status as it stands.
            if (transition.isEmpty())
                return failure(400, u"Transition id '%1' is not valid for this issue."_qs.arg(id));
            fields.insert(u"status", transition.value(u"to"));
            issue->insert(u"fields", fields);
            return ScriptedReply::empty(204);
        }
    }
    if (segments.size() == 3 && action == u"comment") {
        // A reference into the state, so the append below is kept without storing it back. An
        // issue without comments gets an empty list on first access.
        QJsonArray &all = m_state.comments[key];
        if (method == "GET") {
            const bool rendered = request.queryValue(u"expand").value_or(QString()).contains(u"renderedBody");
            QJsonArray page;
            for (const QJsonValue &value : slice(all, 0, intQuery(request, u"maxResults", 50))) {
                QJsonObject comment = value.toObject();
                if (!rendered)
                    comment.remove(u"renderedBody");
                page.append(comment);
            }
            // `total` counts all comments and not the page: with 60 comments and maxResults 50,
            // the page has 50 and `total` says 60.
            return ScriptedReply::json(
                200, QJsonObject{{u"comments"_qs, page}, {u"startAt"_qs, 0}, {u"total"_qs, all.size()}});
        }
        if (method == "POST") {
            const QJsonObject body = request.jsonBody();
            QJsonObject comment{{u"id"_qs, nextId()},
                                {u"author"_qs, m_state.myself},
                                {u"body"_qs, body.value(u"body")},
                                {u"created"_qs, trackerNow()}};
            for (const QJsonValue &property : body.value(u"properties").toArray()) {
                const QJsonObject object = property.toObject();
                // The property says internal and the stored flag says public, hence the negation:
                // internal true gives jsdPublic false. Without the property the comment has no
                // such flag.
                if (object.value(u"key").toString() == u"sd.public.comment")
                    comment.insert(u"jsdPublic",
                                   !object.value(u"value").toObject().value(u"internal").toBool());
            }
            all.append(comment);
            return ScriptedReply::json(201, comment);
        }
    }
    if (segments.size() == 3 && action == u"attachments" && method == "POST")
        return uploadAttachments(request, key);
    return notFound();
}

ScriptedReply FakeTracker::uploadAttachments(const RecordedRequest &request, const QString &key)
{
    // The tracker refuses uploads that do not opt out of its browser-form protection.
    if (request.header("X-Atlassian-Token") != "no-check")
        return ScriptedReply::bytes(403, "XSRF check failed", "text/plain");
    const QByteArray contentType = request.header("Content-Type");
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return failure(415, u"Unsupported media type"_qs);
    // "boundary=" is 9 characters long and the rest of the header is taken as it stands, so the
    // boundary must come last and unquoted: "boundary=abc" gives "--abc".
    const QByteArray delimiter = "--" + contentType.mid(at + 9);

    QJsonArray created;
    QJsonObject *issue = this->issue(key);
    if (!issue)
        return notFound();
    QJsonObject fields = issue->value(u"fields").toObject();
    QJsonArray attachments = fields.value(u"attachment").toArray();
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        // Skips the line break that follows the delimiter.
        const qsizetype headersStart = from + delimiter.size() + 2;
        // The closing delimiter is followed by "--" where the others have a line break, and ends
        // the loop.
        if (request.body.mid(from + delimiter.size(), 2) == "--")
            break;
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", headersStart);
        // The line break before a delimiter belongs to the delimiter, so the content stops ahead
        // of it and is stored byte for byte as sent.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0)
            return failure(400, u"Malformed multipart body"_qs);
        const QByteArray headers = request.body.mid(headersStart, headersEnd - headersStart);
        const QByteArray content = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        QString filename;
        QString mimeType = u"application/octet-stream"_qs;
        for (const QByteArray &line : headers.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype name = trimmed.indexOf("filename=\"");
            // `filename="` is 10 characters long and chopped(1) takes off the closing quote, so
            // the name must be the last thing on its line: filename="a.txt" gives a.txt.
            if (sameName(trimmed.left(20), "Content-Disposition:") && name >= 0)
                filename = QString::fromUtf8(trimmed.mid(name + 10).chopped(1));
            if (sameName(trimmed.left(13), "Content-Type:"))
                mimeType = QString::fromUtf8(trimmed.mid(13).trimmed());
        }
        const QString id = nextId();
        // Stored under the id that the `content` URL below carries, so a client following that URL
        // gets these bytes from serve().
        m_state.files.insert(id, content);
        const QJsonObject attachment{{u"id"_qs, id},
                                     {u"filename"_qs, filename},
                                     {u"author"_qs, m_state.myself},
                                     {u"created"_qs, trackerNow()},
                                     {u"size"_qs, content.size()},
                                     {u"mimeType"_qs, mimeType},
                                     {u"content"_qs, contentUrl(id).toString()}};
        // Two lists are kept: the issue holds its older attachments and the new ones, while the
        // answer names just the new ones.
        attachments.append(attachment);
        created.append(attachment);
        // Steps over the line break, so that `from` again points at a delimiter, as the top of the
        // loop expects.
        from = next + 2;
    }
    // Stored once all parts are read, so a malformed body adds no attachment to the issue.
    fields.insert(u"attachment", attachments);
    issue->insert(u"fields", fields);
    return ScriptedReply::json(200, created);
}

ScriptedReply FakeTracker::deleteAttachment(const QString &id)
{
    // The request names no issue, so they are searched in turn until one holds the attachment.
    for (QJsonObject &issue : m_state.issues) {
        QJsonObject fields = issue.value(u"fields").toObject();
        QJsonArray attachments = fields.value(u"attachment").toArray();
        for (qsizetype i = 0; i < attachments.size(); ++i) {
            if (attachments.at(i).toObject().value(u"id").toString() != id)
                continue;
            // Removing inside the loop is harmless because the method returns right after. The
            // array and the fields are copies, so both are put back, the inner one first.
            attachments.removeAt(i);
            fields.insert(u"attachment", attachments);
            issue.insert(u"fields", fields);
            m_state.files.remove(id);
            return ScriptedReply::empty(204);
        }
    }
    return notFound();
}
