#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// SIGTERM, which the desktop's session end and service managers send, as a Qt signal on the window's
// thread, so that the application ends the way it does when the user quits. The handler itself only writes
// a byte into a pipe that a notifier of the window's thread watches: nothing else may safely run inside a
// signal handler. While one exists, SIGTERM no longer ends the process by itself; the handling it replaced
// comes back when it goes. One at a time: the handler reaches the pipe through the one descriptor a signal
// handler can know, which is process-wide.
class TerminationSignal : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

Q_SIGNALS:
    // SIGTERM came, once or more since the last time this was said.
    void received();

private:
    void drain();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_replaced = {};
};
