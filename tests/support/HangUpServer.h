#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A server on 127.0.0.1 that reads each request whole (its headers, then a body of Content-Length bytes) and
// closes the connection without answering, or after bytes that are no HTTP answer: a server or proxy that
// acted on a request and dropped the connection before it could say so.
class HangUpServer
{
public:
    // Written before closing; none closes in silence.
    explicit HangUpServer(QByteArray bytesBeforeClosing = QByteArray());
    HangUpServer(const HangUpServer &) = delete;
    HangUpServer &operator=(const HangUpServer &) = delete;

    // Listens on a free port of 127.0.0.1; false when no port could be had.
    bool start();
    // http://127.0.0.1:<port>
    QUrl site() const;

    // "METHOD /path" of every request read whole, in order.
    const QStringList &requestLines() const { return m_requestLines; }
    const QList<QByteArray> &bodies() const { return m_bodies; }

private:
    void accept();
    // Once the buffer holds a whole request: records it and closes the connection.
    void takeRequest(QTcpSocket *socket, QByteArray &buffer);

    QTcpServer m_server;
    QByteArray m_bytesBeforeClosing;
    QStringList m_requestLines;
    QList<QByteArray> m_bodies;
};
