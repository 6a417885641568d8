#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <chrono>
#include <coroutine>

// Time that moves only when a test moves it: the clock and the sleeper a store runs on in tests.
// Sleeps end in the order of their end time, inside advance(), so toast lifetimes are exact.
class FakeTime
{
public:
    explicit FakeTime(QDateTime start = QDateTime(QDate(2025, 3, 20), QTime(9, 0), Qt::UTC));
    FakeTime(const FakeTime &) = delete;
    FakeTime &operator=(const FakeTime &) = delete;

    QDateTime now() const;
    QCoro::Task<> sleep(std::chrono::milliseconds duration);

    // Moves the time forward and wakes every sleep whose end is reached, earliest first.
    void advance(std::chrono::milliseconds by);
    // Sleeps still waiting.
    int sleeping() const { return int(m_sleepers.size()); }

private:
    struct Sleeper
    {
        std::chrono::milliseconds wakeAt;
        std::coroutine_handle<> handle;
    };
    struct Alarm
    {
        FakeTime *time;
        std::chrono::milliseconds wakeAt;
        bool await_ready() const noexcept { return time->m_elapsed >= wakeAt; }
        void await_suspend(std::coroutine_handle<> handle) { time->m_sleepers.append({wakeAt, handle}); }
        void await_resume() const noexcept {}
    };

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    QList<Sleeper> m_sleepers;
};
