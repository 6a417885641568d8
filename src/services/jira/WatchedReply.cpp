#include "services/jira/WatchedReply.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/SystemProxy.h"
#include "services/ReplyTimeout.h"

#include <QIODevice>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// A request body that is read once, from start to end. Before Qt's HTTP layer sends a request again by
// itself (after the connection closed without an answer, or after an answer that is not HTTP) it rewinds the
// body; when it cannot, it gives up on the request with ContentReSendError. Redirections never rewind it:
// the client follows them itself, with a body of their own.
class OneShotBody final : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 position) override { return position >= pos() && QIODevice::seek(position); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - pos());
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + pos(), count);
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
};

QNetworkReply *sent(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                    const RequestBody &body, const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    if (body.stream) {
        std::unique_ptr<QIODevice> device = body.stream();
        QNetworkReply *reply = network.sendCustomRequest(request, method, device.get());
        // Qt reads the body while the request is under way: it lives as long as the reply.
        device.release()->setParent(reply);
        return reply;
    }
    const QByteArray &payload = body.bytes;
    if (!WatchedReply::isSentAgainByQt(method)) {
        auto *oneShot = new OneShotBody(payload);
        QNetworkReply *reply = network.sendCustomRequest(request, method, oneShot);
        // Qt reads the body while the request is under way: it lives as long as the reply.
        oneShot->setParent(reply);
        return reply;
    }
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
                           const QByteArray &method, const RequestBody &payload,
                           std::chrono::milliseconds idle, std::chrono::milliseconds deadline,
                           std::stop_token stop)
    : m_reply(sent(network, request, method, payload, stop))
    , m_stopped(std::make_shared<bool>(false))
    , m_deadline(armedDeadline(m_reply.get(), idle, deadline))
    , m_abortOnStop(stop, AbortOnStop{m_reply.get(), m_stopped})
{
}

// The methods a server must be able to receive twice with the effect of once.
bool WatchedReply::isSentAgainByQt(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS";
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

PlatformError WatchedReply::failure() const
{
    if (m_reply->error() == QNetworkReply::ContentReSendError) {
        return PlatformError::network(QNetworkReply::RemoteHostClosedError);
    }
    // Through a proxy, the host looked up and connected to is the proxy's, and a tunnel it refuses fails as a
    // connection would: the proxy is what failed, and the user is told which one.
    if (const std::optional<QNetworkProxy> proxy =
            SystemProxy::proxyFor(*m_reply->manager(), m_reply->url())) {
        const QString name = proxy->hostName() + u':' + QString::number(proxy->port());
        switch (m_reply->error()) {
        case QNetworkReply::HostNotFoundError:
            return PlatformError::network(QNetworkReply::ProxyNotFoundError,
                                          QStringLiteral("Proxy introuvable : ") + name);
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::UnknownNetworkError:
            return PlatformError::network(QNetworkReply::ProxyConnectionRefusedError,
                                          QStringLiteral("Le proxy ") + name +
                                              QStringLiteral(" n'a pas permis la connexion"));
        default:
            break;
        }
    }
    return PlatformError::fromReply(*m_reply, false);
}
