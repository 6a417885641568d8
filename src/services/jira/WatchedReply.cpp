#include "services/jira/WatchedReply.h"

#include "services/Failure.h"
#include "services/PlatformError.h"
#include "services/ReplyTimeout.h"

#include <QTimer>

namespace {

QNetworkReply *sent(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                    const QByteArray &payload, const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    return payload.isNull() ? network.sendCustomRequest(request, method)
                            : network.sendCustomRequest(request, method, payload);
}

QTimer *armedDeadline(QNetworkReply *reply, std::chrono::milliseconds idle,
                      std::chrono::milliseconds deadline)
{
    ReplyTimeout::arm(reply, idle);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(deadline);
    return timer;
}

} // namespace

WatchedReply::WatchedReply(QNetworkAccessManager &network, const QNetworkRequest &request,
                           const QByteArray &method, const QByteArray &payload,
                           std::chrono::milliseconds idle, std::chrono::milliseconds deadline,
                           std::stop_token stop)
    : m_reply(sent(network, request, method, payload, stop))
    , m_stopped(std::make_shared<bool>(false))
    , m_deadline(armedDeadline(m_reply.get(), idle, deadline))
    , m_abortOnStop(stop, AbortOnStop{m_reply.get(), m_stopped})
{
}

void WatchedReply::AbortOnStop::operator()() const
{
    QNetworkReply *const target = reply;
    const std::shared_ptr<bool> mark = stopped;
    QMetaObject::invokeMethod(
        target,
        [target, mark] {
            *mark = true;
            target->abort();
        },
        Qt::QueuedConnection);
}

void WatchedReply::finish()
{
    m_deadline->stop();
}

void WatchedReply::throwIfAborted() const
{
    if (m_reply->error() != QNetworkReply::OperationCanceledError)
        return;
    if (*m_stopped)
        throw PlatformError::fromReply(*m_reply, false);
    // The deadline and the idle time-out abort with the same code as a stop: anything but a stop is a
    // time-out, which the user must see.
    throw PlatformError::networkTimeout();
}
