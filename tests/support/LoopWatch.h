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
    explicit LoopWatch(qint64 workBoundMs = 50)
        : m_workBoundMs(workBoundMs)
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_last = schedule();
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
    // The most the thread worked between two ticks, in milliseconds, and how many times it worked longer than
    // the bound set at construction.
    qint64 longestWork() const { return m_longestWork; }
    int turnsWorkedOverBound() const { return m_turnsOverBound; }
    // When the longest stall ended, in milliseconds since the start.
    qint64 longestStallEnded() const { return m_longestStallEnded; }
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
    // How long the calling thread has run on a core, and waited on a run queue for one, in nanoseconds.
    struct Schedule
    {
        qint64 runNs = 0;
        qint64 waitNs = 0;
    };
    static Schedule schedule()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = stat.readAll().split(' ');
        return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
    }

    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const Schedule at = schedule();
        const qint64 stall = now - m_lastTick - (at.waitNs - m_last.waitNs) / 1000000;
        if (stall > m_longestStall) {
            m_longestStall = stall;
            m_longestStallEnded = now;
        }
        const qint64 work = (at.runNs - m_last.runNs) / 1000000;
        m_longestWork = std::max(m_longestWork, work);
        m_turnsOverBound += work > m_workBoundMs ? 1 : 0;
        m_lastTick = now;
        m_last = at;
    }

    const qint64 m_workBoundMs;
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    Schedule m_last;
    qint64 m_longestStall = 0;
    qint64 m_longestStallEnded = 0;
    qint64 m_longestWork = 0;
    int m_turnsOverBound = 0;
};
