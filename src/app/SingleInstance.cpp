#include "app/SingleInstance.h"

#include "app/QuitSequence.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <chrono>

#include <unistd.h>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
constexpr int answerTimeoutMs = 1000;
// How often, and for how long at most, a process on its way is looked for: the copy running when an update
// installs ends within its bound, and the installer's swap and the start of the new copy take seconds.
constexpr int onItsWayPollMs = 100;
constexpr auto onItsWayLimit = QuitSequence::longestEnd + std::chrono::minutes(1);

} // namespace

QString SingleInstance::userServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("kestrelux-%1.socket").arg(getuid()));
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_name(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const std::function<bool()> &onItsWay)
{
    const QDeadlineTimer deadline(onItsWayLimit);
    for (;;) {
        // Asked before the hand-over is tried: a process that is no longer on its way by then answers.
        const bool waiting = onItsWay && !deadline.hasExpired() && onItsWay();
        if (handOver())
            return false;
        if (!waiting)
            break;
        QThread::msleep(onItsWayPollMs);
    }
    // Nobody answered: whatever socket file is there was left by a process that is gone.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, &SingleInstance::readRequest);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0)
                readRequest();
        }
    });
    // Should listening fail all the same, this process runs on alone rather than not at all.
    m_server->listen(m_name);
    return true;
}

void SingleInstance::release()
{
    if (!m_server)
        return;
    // Closing removes the socket file, so that the next launch finds nobody to hand over to.
    m_server->close();
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(answerTimeoutMs))
        return false;
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(answerTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::readRequest()
{
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>()) {
        if (!socket->canReadLine()) {
            // A request is one short line; a peer that sends more without ending it is dropped.
            if (socket->bytesAvailable() > showRequest.size())
                socket->abort();
            continue;
        }
        const QByteArray line = socket->readLine(showRequest.size() + 1);
        socket->abort();
        if (line == showRequest)
            Q_EMIT activationRequested();
    }
}
