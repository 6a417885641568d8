/*
 * Serves one fixed script over plain HTTP from a thread of its own, one connection at a time. The
 * constructor opens the listener and starts serve(), which accepts a connection and passes it to
 * answer(); that reads the request, counts it and waits out the delay before replying. The atomic
 * stop flag is shared by both threads: each wait on the serving thread is cut into short slices
 * that check it, so the destructor can join soon.
 */
#include "support/PacServer.h"

#include "support/LoopbackListener.h"

#include <QString>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

PacServer::PacServer(QByteArray script, std::optional<std::chrono::milliseconds> delay, int refusals)
    : m_script(std::move(script))
    , m_delay(delay)
    , m_refusals(refusals)
{
    const LoopbackListener listener = LoopbackListener::open();
    m_listener = listener.descriptor;
    m_port = listener.port;
    // Started last, once the port and descriptor that serve() and url() read are set.
    m_thread = std::thread([this] { serve(); });
}

PacServer::~PacServer()
{
    // Raised before the socket is shut down, so a wait that wakes finds it set. The join keeps the
    // members alive until the thread has finished with them.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
}

QUrl PacServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/proxy.pac").arg(m_port));
}

QByteArray PacServer::throughProxy(const QUrl &proxy)
{
    return "function FindProxyForURL(url, host) { return \"PROXY " + proxy.host().toLatin1() + ':' +
           QByteArray::number(proxy.port()) + "\"; }\n";
}

void PacServer::serve()
{
    // Connections held open in silence, closed when the server goes.
    std::vector<int> held;
    while (!m_stopping) {
        pollfd listening{m_listener, POLLIN, 0};
        if (::poll(&listening, 1, 50) <= 0)
            continue;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            break;
        answer(connection);
        // With no delay the descriptor is kept, since closing it would end the client's wait.
        if (m_delay)
            ::close(connection);
        else
            held.push_back(connection);
    }
    for (const int connection : held)
        ::close(connection);
}

void PacServer::answer(int connection)
{
    QByteArray request;
    char buffer[4096];
    // A request may arrive in several pieces; the blank line ends its headers.
    while (!request.contains("\r\n\r\n")) {
        pollfd readable{connection, POLLIN, 0};
        if (m_stopping || ::poll(&readable, 1, 50) < 0)
            return;
        if (!(readable.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
        if (read <= 0)
            return;
        request.append(buffer, read);
    }
    // Counted before the delay, so a request left in silence counts too. With two refusals,
    // fetches 1 and 2 get the 503 and fetch 3 the script.
    const int fetch = ++m_fetches;
    if (!m_delay || !waited(*m_delay))
        return;
    const QByteArray answer =
        fetch <= m_refusals
            ? QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            : "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: " +
                  QByteArray::number(m_script.size()) + "\r\nConnection: close\r\n\r\n" + m_script;
    // send() may take only part of the answer. MSG_NOSIGNAL turns a client that has hung up into
    // an error return instead of a SIGPIPE that would end the process.
    for (qsizetype sent = 0; sent < answer.size();) {
        const ssize_t written =
            ::send(connection, answer.constData() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += written;
    }
}

bool PacServer::waited(std::chrono::milliseconds delay) const
{
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
