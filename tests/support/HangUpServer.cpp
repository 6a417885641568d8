/*
 * Accepts connections, gathers the bytes of each until a whole request is there, records it and
 * hangs up. accept gives each socket its own buffer, and takeRequest looks at that buffer again
 * whenever more bytes arrive. It all runs on signals, so the thread that owns the server must run
 * its event loop.
 */
#include "support/HangUpServer.h"

#include <QTcpSocket>

#include <memory>

namespace {

// The value of a header, from the header block; empty when it is not there.
QByteArray headerValue(const QByteArray &head, QByteArrayView name)
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        // Splitting at LF leaves a CR at the end of each line, which trimmed removes from the
        // value.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

HangUpServer::HangUpServer(QByteArray bytesBeforeClosing)
    : m_bytesBeforeClosing(std::move(bytesBeforeClosing))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

bool HangUpServer::start()
{
    // Port 0 lets the system choose a free port, so site gives a usable address only after this
    // has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl HangUpServer::site() const
{
    QUrl site;
    site.setScheme(u"http"_qs);
    site.setHost(u"127.0.0.1"_qs);
    site.setPort(m_server.serverPort());
    return site;
}

void HangUpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared with the handler, so the buffer lives as long as the connection to readyRead
        // does.
        const auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            takeRequest(socket, *buffer);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HangUpServer::takeRequest(QTcpSocket *socket, QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = buffer.left(headEnd);
    // Without the header this is 0, and the request is whole as soon as its headers are.
    const qsizetype length = headerValue(head, "Content-Length").toLongLong();
    const qsizetype bodyStart = headEnd + 4;
    // With 40 bytes of head and a length of 10, the body starts at 44 and 54 bytes must have come.
    if (buffer.size() < bodyStart + length)
        return;

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    m_requestLines.append(QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1)));
    m_bodies.append(buffer.mid(bodyStart, length));
    buffer.clear();
    if (!m_bytesBeforeClosing.isEmpty())
        socket->write(m_bytesBeforeClosing);
    // Closes once the bytes written above have gone out, so they are not cut off.
    socket->disconnectFromHost();
}
