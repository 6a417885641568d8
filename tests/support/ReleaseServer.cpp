/*
 * Serves scripted replies and files from disk over HTTP on the loopback interface. For each
 * request the nested endpoint appends a record to the server's list, then looks the path up in the
 * server's two maps, so replies and files may be added before or after start(). url() needs the
 * port that start() obtains.
 */
#include "support/ReleaseServer.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QTcpSocket>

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
        // Drops the leading slash, so "/feed/a.zip" is looked up as "feed/a.zip", the form that
        // enqueue() and serveFile() take. The path stays percent-encoded and leaves out the query.
        recorded.path = request.url().path(QUrl::FullyEncoded).mid(1);
        recorded.headers = request.headers();
        m_server->m_requests.append(recorded);

        QList<ScriptedReply> &queued = m_server->m_replies[recorded.path];
        if (queued.isEmpty() && m_server->m_files.contains(recorded.path)) {
            streamFile(m_server->m_files.value(recorded.path), socket);
            return true;
        }
        const ScriptedReply reply = queued.isEmpty() ? ScriptedReply::empty(404) : queued.takeFirst();
        // A silent reply is used up like the others, but nothing is written: returning true claims
        // the request, and the client is left waiting.
        if (reply.silent)
            return true;
        reply.answer(socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    // Keeps a quarter of a megabyte in the socket's buffer: each time it drains, the next piece is read.
    static void streamFile(const QString &path, QTcpSocket *socket)
    {
        // The socket owns the file, which is also the context of the connection below: when the
        // socket is destroyed, the file closes and the feeding ends.
        auto *file = new QFile(path, socket);
        if (!file->open(QIODevice::ReadOnly)) {
            socket->write(ScriptedReply::empty(500).toHttp());
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                      QByteArray::number(file->size()) + "\r\n\r\n");
        const auto feed = [file, socket] {
            constexpr qint64 piece = 64 * 1024;
            char buffer[piece];
            // The limit is checked before each read, so the 262,144 bytes may be passed by just
            // under one piece of 65,536.
            while (!file->atEnd() && socket->bytesToWrite() < 4 * piece) {
                const qint64 read = file->read(buffer, piece);
                if (read <= 0)
                    break;
                socket->write(buffer, read);
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, file, feed);
        feed();
    }

    ReleaseServer *m_server;
};

ReleaseServer::ReleaseServer()
    : m_endpoint(std::make_unique<Endpoint>(this))
{
}

// Defaulted here because unique_ptr can destroy an Endpoint only where its class is complete.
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

void ReleaseServer::serveFile(const QString &path, const QString &file)
{
    m_files.insert(path, file);
}
