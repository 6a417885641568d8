#include "services/jira/Exchange.h"

#include "platform/PlatformError.h"
#include "platform/SystemProxy.h"
#include "services/jira/ContentEncoding.h"
#include "services/jira/WatchedReply.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace {

// What happened to a transfer besides its answer; shared with callbacks that may outlive it.
struct TransferEnd
{
    // Its body could not be written where it goes.
    bool sinkFailed = false;
    std::optional<Exchange::SinkStop> stopped;
    qint64 written = 0;
    // The body read into memory, when it goes to no sink.
    QByteArray body;
};

bool isDroppedConnection(const PlatformError &error)
{
    return error.domain() == PlatformError::Domain::Network &&
           error.code() == QNetworkReply::RemoteHostClosedError;
}

// A redirection the request may follow: one that keeps it the request it was.
bool keepsTheRequest(int status, const QByteArray &method)
{
    if (status == 307 || status == 308)
        return true;
    // 301, 302 and 303 are answered with a GET without body: only a GET stays itself.
    return method == "GET";
}

} // namespace

namespace Exchange {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirection(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == u"https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

QCoro::Task<Answer> once(std::shared_ptr<QNetworkAccessManager> network, QNetworkRequest request,
                         QByteArray method, RequestBody payload, Limits limits, const Sink *sink,
                         std::stop_token stop)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A body read into memory may come compressed, and is expanded here off the window's thread; a body going
    // to a sink is written as it comes, so it is asked for as it is.
    request.setRawHeader("Accept-Encoding",
                         sink ? QByteArray("identity") : QByteArray(ContentEncoding::accepted));
    // The proxy is found within the request's own time, which it takes its share of.
    QElapsedTimer finding;
    finding.start();
    co_await SystemProxy::prepare(*network, request.url(), limits.deadline);
    const auto left = std::max(limits.deadline - std::chrono::milliseconds(finding.elapsed()),
                               std::chrono::milliseconds(1));
    WatchedReply watched(*network, request, method, payload, limits.idle, left, std::move(stop));
    QNetworkReply *const raw = watched.reply();
    const auto end = std::make_shared<TransferEnd>();
    const auto stopWith = [raw, end](SinkStop why) {
        end->stopped = why;
        // What was read of a body that is not kept goes at once.
        end->body = QByteArray();
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto statusNow = [raw] { return raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // The most of this answer's body that may come, once its status is known.
    const auto bound = [sink, statusNow] {
        if (!isSuccess(statusNow()))
            return maxRefusalBytes;
        return sink ? sink->maxBytes : maxAnswerBytes;
    };
    const auto drain = [raw, sink, end, stopWith, statusNow, bound] {
        // An aborted reply is closed and has nothing more to give.
        if (!raw->isOpen())
            return;
        const bool toSink = sink && isSuccess(statusNow());
        if (end->sinkFailed || end->stopped) {
            raw->skip(raw->bytesAvailable());
            return;
        }
        const qint64 available = raw->bytesAvailable();
        if (available <= 0)
            return;
        const qint64 kept = toSink ? end->written : end->body.size();
        if (available > bound() - kept) {
            stopWith(SinkStop::tooLong);
            raw->skip(available);
            return;
        }
        if (!toSink) {
            // Read straight into the body, in the pieces the reply's bounded buffer hands on; the body is
            // read and parsed elsewhere.
            const qsizetype at = end->body.size();
            // Grown by halves and more, so that a large body is not moved again at every piece.
            if (at + available > end->body.capacity())
                end->body.reserve(std::max<qsizetype>(at + available, end->body.capacity() * 3 / 2));
            end->body.resize(at + available);
            const qint64 read = raw->read(end->body.data() + at, available);
            end->body.resize(at + std::max<qint64>(read, 0));
            return;
        }
        const QByteArray chunk = raw->read(available);
        if (sink->hasRoom && !sink->hasRoom(chunk.size())) {
            stopWith(SinkStop::noRoom);
            return;
        }
        if (sink->file->write(chunk) != chunk.size()) {
            end->sinkFailed = true;
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        end->written += chunk.size();
    };
    // Without a bound the reply reads the whole body into memory as fast as it comes, whatever has been taken
    // from it, and hands it on in pieces as large. Qt passes the bound on only to a transfer under way: a
    // request without a body starts at once, one with a body on the reply's next turn, after which the bound
    // is given again.
    raw->setReadBufferSize(sinkBufferBytes);
    QMetaObject::invokeMethod(
        raw, [raw] { raw->setReadBufferSize(sinkBufferBytes); }, Qt::QueuedConnection);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
    // A body announced longer than its bound is not waited for.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, end, stopWith, bound] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > bound() && !end->stopped)
            stopWith(SinkStop::tooLong);
    });

    co_await qCoro(raw).waitForFinished();
    watched.finish();

    drain();
    if (end->sinkFailed)
        throw PlatformError::fromFile(*sink->file);
    if (end->stopped) {
        Answer answer;
        answer.status = statusNow();
        answer.stopped = end->stopped;
        co_return answer;
    }
    watched.throwIfAborted();
    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (error != QNetworkReply::NoError)
            throw watched.failure();
        co_return Answer{};
    }
    Answer answer;
    answer.status = status.toInt();
    // Qt gives successes no error of their own: an error here is an answer cut short in transit, and a
    // partial body must not pass for the whole one.
    if (isSuccess(*answer.status) && error != QNetworkReply::NoError)
        throw watched.failure();
    const QByteArray encoding = raw->rawHeader("Content-Encoding");
    if (!ContentEncoding::isIdentity(encoding)) {
        // A file written as it came is not the file in an encoding that was never asked for.
        if (sink && isSuccess(*answer.status))
            throw PlatformError::network(QNetworkReply::UnknownContentError);
        ContentEncoding::Expanded expanded =
            co_await ContentEncoding::expandOffThread(std::move(end->body), encoding, bound());
        if (expanded.outcome == ContentEncoding::Expanded::Outcome::tooLong) {
            answer.stopped = SinkStop::tooLong;
            co_return answer;
        }
        if (expanded.outcome == ContentEncoding::Expanded::Outcome::broken)
            throw PlatformError::network(QNetworkReply::UnknownContentError);
        end->body = std::move(expanded.bytes);
    }
    answer.body = std::move(end->body);
    answer.mediaType = raw->header(QNetworkRequest::ContentTypeHeader)
                           .toByteArray()
                           .split(';')
                           .constFirst()
                           .trimmed()
                           .toLower();
    // Qt reports a redirection target even when the answer names none.
    const QByteArray location = raw->rawHeader("Location");
    if (!location.isEmpty())
        answer.location = raw->url().resolved(QUrl::fromEncoded(location));
    co_return answer;
}

QCoro::Task<Answer> withSite(std::shared_ptr<QNetworkAccessManager> network, QNetworkRequest request,
                             QByteArray method, RequestBody payload, Limits limits, Effect effect,
                             std::stop_token stop)
{
    // Qt itself sends a request again after a dropped connection when its method allows it (a GET); a read
    // whose method does not (a search sent as POST) is sent again here, once.
    bool mayResend = effect == Effect::read && !WatchedReply::isSentAgainByQt(method);
    int redirects = 0;
    // The deadline holds for the whole exchange: each redirection, and each sending again, has only what is
    // left of it, so that a site answering with redirections whose bodies trickle cannot make it last ten
    // times as long.
    QElapsedTimer took;
    took.start();
    for (;;) {
        Answer answer;
        Limits left = limits;
        left.deadline = limits.deadline - std::chrono::milliseconds(took.elapsed());
        // Nothing goes out once the time is up: the request fails as one the site never answered in time.
        if (left.deadline.count() <= 0)
            throw PlatformError::networkTimeout();
        try {
            answer = co_await once(network, request, method, payload, left, nullptr, stop);
        } catch (const PlatformError &error) {
            if (!mayResend || !isDroppedConnection(error))
                throw;
            mayResend = false;
            continue;
        }
        if (!answer.status || answer.stopped || !isRedirection(*answer.status) || !answer.location)
            co_return answer;
        const bool followed = keepsTheRequest(*answer.status, method) &&
                              sameOrigin(*answer.location, request.url()) && redirects < maxRedirects;
        if (!followed)
            co_return answer;
        // The server asked for this very request at another address of the site: sending it there is not a
        // second sending.
        request.setUrl(*answer.location);
        ++redirects;
    }
}

} // namespace Exchange
