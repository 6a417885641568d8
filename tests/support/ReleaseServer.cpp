#include "support/ReleaseServer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

class ReleaseServer::Endpoint final : public QAbstractHttpServer
{
public:
    explicit Endpoint(ReleaseServer *server)
        : m_server(server)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest recorded;
        recorded.method = request.method() == QHttpServerRequest::Method::Get ? "GET" : "OTHER";
        recorded.path = request.url().path(QUrl::FullyEncoded).mid(1);
        recorded.headers = request.headers();
        m_server->m_requests.append(recorded);

        QList<ScriptedReply> &queued = m_server->m_replies[recorded.path];
        const ScriptedReply reply = queued.isEmpty() ? ScriptedReply::empty(404) : queued.takeFirst();
        if (reply.silent)
            return true;
        const QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delay, socket, [guarded, reply] {
            if (guarded)
                guarded->write(reply.toHttp());
        });
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    ReleaseServer *m_server;
};

ReleaseServer::ReleaseServer()
    : m_endpoint(std::make_unique<Endpoint>(this))
{
}

ReleaseServer::~ReleaseServer() = default;

bool ReleaseServer::start()
{
    m_port = m_endpoint->listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl ReleaseServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(u"http"_qs);
    url.setHost(u"127.0.0.1"_qs);
    url.setPort(m_port);
    url.setPath(u'/' + path);
    return url;
}

void ReleaseServer::enqueue(const QString &path, ScriptedReply reply)
{
    m_replies[path].append(std::move(reply));
}
