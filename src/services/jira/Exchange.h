#pragma once

#include "services/jira/RequestBody.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>

class QFile;
class QNetworkAccessManager;

// The exchanges of the REST client with a server: one request and its answer, and the requests to the site
// that every operation sends through one routine.
namespace Exchange {

// A chain of redirections longer than this is a loop.
constexpr int maxRedirects = 10;

// Why a body stopped before its end.
enum class SinkStop
{
    // It grew past the bound its sink allows, or past the bound of an answer read into memory.
    tooLong,
    // The sink said there was no room left for it.
    noRoom,
};

// Where a successful answer's body is written as it arrives, and how much of it may come.
struct Sink
{
    QFile *file = nullptr;
    // The body is stopped once it would pass this many bytes, or as soon as it announces more.
    qint64 maxBytes = std::numeric_limits<qint64>::max();
    // Whether this many more bytes may be written; absent: always.
    std::function<bool(qint64 bytes)> hasRoom;
};

// One answer of the tracker or of a storage server.
struct Answer
{
    // Absent when the answer was not HTTP.
    std::optional<int> status;
    // Empty when a successful body went to a sink, or when the body was stopped.
    QByteArray body;
    // The media type the answer names, in lower case and without its parameters ("text/html").
    QByteArray mediaType;
    // Where a redirection points, resolved against the address asked for.
    std::optional<QUrl> location;
    // Set when a body was stopped, and why: what a sink was given is then not the whole body, and a body read
    // into memory is dropped.
    std::optional<SinkStop> stopped;
};

// How long a request may take: without a byte moving, and as a whole.
struct Limits
{
    std::chrono::milliseconds idle;
    std::chrono::milliseconds deadline;
};

// What the server does with a request, which decides whether it may go out again.
enum class Effect
{
    // It only answers: asking again changes nothing.
    read,
    // It changes the site: once the request has reached the server it is never sent again, since the server
    // may have acted on it even when the answer never came.
    change,
};

bool isSuccess(int status);
// The statuses whose Location a client follows.
bool isRedirection(int status);
// Scheme, host and port: what a browser calls the address's origin.
bool sameOrigin(const QUrl &a, const QUrl &b);

// The most of a successful answer's body read into memory, counted as it arrives and again once expanded:
// far above any page of the tracker, so that only a site that sends too much (or never stops) meets it.
constexpr qint64 maxAnswerBytes = 64LL * 1024 * 1024;
// The same for a refusal, which holds only messages.
constexpr qint64 maxRefusalBytes = 1024 * 1024;

// Sends one request without following redirections and waits for its whole answer. With a sink, a successful
// answer's body is written there as it arrives through a read buffer of `sinkBufferBytes`, so a large or fast
// file never sits in memory, and the request is stopped (`Answer::stopped`) when the body passes the sink's
// bound or finds no room. Any other body is read into memory as it arrives, in pieces, whatever the method,
// and the request is stopped the same way once it passes `maxAnswerBytes`, or `maxRefusalBytes` for a
// refusal; a compressed one is expanded on a worker thread within the same bound, past which it is stopped
// too. A transport failure fails as the platform's error, an answer cut short included, and so does a body
// that does not expand.
QCoro::Task<Answer> once(std::shared_ptr<QNetworkAccessManager> network, QNetworkRequest request,
                         QByteArray method, RequestBody payload, Limits limits, const Sink *sink,
                         std::stop_token stop);

// The most of a body going to a sink that waits in memory at any time.
constexpr qint64 sinkBufferBytes = 1024 * 1024;

// Sends a request to the site, carrying its credentials, and returns the answer that ends the exchange.
// Redirections are followed only within the request's own origin, so the credentials never leave it, and
// only where the request stays what it was: a 307 or 308 sends the same method and body again to the new
// address, once per hop; a 301, 302 or 303, which turn the request into a GET without body, are followed by
// a GET only. Any other redirection is the answer, and fails as the refusal it is. A read goes out once more
// after its connection dropped before the answer came; a change never does. An answer stopped for its size
// is returned as it is. The limits' deadline holds for the whole exchange, every redirection included.
QCoro::Task<Answer> withSite(std::shared_ptr<QNetworkAccessManager> network, QNetworkRequest request,
                             QByteArray method, RequestBody payload, Limits limits, Effect effect,
                             std::stop_token stop);

} // namespace Exchange
