#include "support/FakeTime.h"

FakeTime::FakeTime(QDateTime start)
    : m_start(std::move(start))
{
}

QDateTime FakeTime::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

QCoro::Task<> FakeTime::sleep(std::chrono::milliseconds duration)
{
    co_await Alarm{this, m_elapsed + duration};
}

void FakeTime::advance(std::chrono::milliseconds by)
{
    m_elapsed += by;
    // A woken sleeper may start new sleeps, so the list is searched again after each wake.
    for (;;) {
        qsizetype due = -1;
        for (qsizetype i = 0; i < m_sleepers.size(); ++i) {
            if (m_sleepers[i].wakeAt <= m_elapsed &&
                (due < 0 || m_sleepers[i].wakeAt < m_sleepers[due].wakeAt))
                due = i;
        }
        if (due < 0)
            return;
        const std::coroutine_handle<> handle = m_sleepers.takeAt(due).handle;
        handle.resume();
    }
}
