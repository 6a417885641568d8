#include "platform/TerminationSignal.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's end the handler writes to; -1 while no TerminationSignal exists. A signal handler reaches
// nothing but what is process-wide.
std::atomic<int> handlerPipe{-1};

void onTerminate(int)
{
    const int saved = errno;
    const int descriptor = handlerPipe.load();
    if (descriptor >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up that has not been read: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    [[maybe_unused]] const int before = handlerPipe.exchange(m_writeEnd);
    Q_ASSERT_X(before < 0, "TerminationSignal", "only one may exist at a time");
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::drain);

    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_replaced);
}

TerminationSignal::~TerminationSignal()
{
    if (m_readEnd < 0)
        return;
    ::sigaction(SIGTERM, &m_replaced, nullptr);
    handlerPipe.store(-1);
    delete m_notifier;
    ::close(m_writeEnd);
    ::close(m_readEnd);
}

void TerminationSignal::drain()
{
    char bytes[16];
    bool came = false;
    while (::read(m_readEnd, bytes, sizeof bytes) > 0)
        came = true;
    if (came)
        Q_EMIT received();
}
