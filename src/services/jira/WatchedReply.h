#pragma once

#include "platform/PlatformError.h"

#include "services/DeleteLater.h"
#include "services/jira/RequestBody.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <memory>
#include <stop_token>

class QTimer;

// One request sent to a site and held to the limits every exchange shares: it is aborted when no byte moves
// for too long, when it outlasts its deadline, or when its caller asks it to stop, from any thread. A request
// whose method is not idempotent (POST, PATCH) goes out once at most: Qt's HTTP layer would otherwise send it
// again by itself when the connection closes before an answer, and the server may have acted on the first; a
// streamed body goes out once whatever the method.
class WatchedReply
{
public:
    // Throws Cancelled, sending nothing, when a stop was already asked for.
    WatchedReply(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                 const RequestBody &payload, std::chrono::milliseconds idle,
                 std::chrono::milliseconds deadline, std::stop_token stop);
    WatchedReply(const WatchedReply &) = delete;
    WatchedReply &operator=(const WatchedReply &) = delete;

    // Whether Qt may send a request of this method again by itself after its connection dropped; the others
    // go out once at most.
    static bool isSentAgainByQt(const QByteArray &method);

    QNetworkReply *reply() const { return m_reply.get(); }

    // Called once the reply has finished: a late deadline must not abort what is left of it.
    void finish();
    // Throws the failure an abort stands for: a platform failure for a stop, a time-out otherwise.
    void throwIfAborted() const;
    // The failure of a reply that ended in a transport error. A request that could not go out again
    // because it is sent once at most fails as the closed connection that called for sending it again.
    PlatformError failure() const;

private:
    // The abort itself happens on the reply's thread.
    struct AbortOnStop
    {
        QNetworkReply *reply;
        // Shared with a queued abort that may outlive the reply's watch.
        std::shared_ptr<bool> stopped;
        void operator()() const;
    };

    std::unique_ptr<QNetworkReply, DeleteLater> m_reply;
    std::shared_ptr<bool> m_stopped;
    QTimer *m_deadline;
    std::stop_callback<AbortOnStop> m_abortOnStop;
};
