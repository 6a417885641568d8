#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

// Watches the calling thread's event loop: a timer ticks every 5 ms, and between two ticks the thread was
// held by its own work or waited for a core of a shared machine. The kernel counts the second (schedstat's
// run queue time), so the stall the program causes is the gap less that wait. Also reads the process's peak
// resident memory.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_lastWaitNs = runQueueNs();
        m_ticker.start();
    }
    void stop()
    {
        tick();
        m_ticker.stop();
    }

    // The longest time between two turns of the loop less the wait for a core, and the whole time watched,
    // in milliseconds.
    qint64 longestStall() const { return m_longestStall; }
    qint64 elapsed() const { return m_clock.elapsed(); }

    // Peak resident memory of this process so far, in KiB.
    static qint64 peakResidentKiB()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private:
    // How long the calling thread has waited on a run queue for a core, in nanoseconds.
    static qint64 runQueueNs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        return stat.readAll().split(' ').value(1).toLongLong();
    }

    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 waitNs = runQueueNs();
        m_longestStall = std::max(m_longestStall, now - m_lastTick - (waitNs - m_lastWaitNs) / 1000000);
        m_lastTick = now;
        m_lastWaitNs = waitNs;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_longestStall = 0;
};
