#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

// How a turn of the event loop is timed: the benchmark drives the event loop itself, one
// QCoreApplication::processEvents() call after another, and times each call and each action it makes (a
// scroll step, a resize); a call handles every event pending when it starts, so a figure may sum a few turns
// and is never below the longest one. Each is timed on the wall clock and in the main thread's processor
// time, which leaves out the waits for a processor that other programs on a busy machine cause.
namespace TurnTiming {

// The longest turn seen, as the clock on the wall and as the main thread's own processor time: on a busy
// machine the first also counts the time the thread waited for a processor, the second only its own work.
struct LongestTurn
{
    qint64 wallNs = 0;
    qint64 threadNs = 0;
};

inline qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times one turn: `work` done once.
template<typename Work>
void timeTurn(LongestTurn &longest, Work work)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 thread = threadNanoseconds();
    work();
    longest.threadNs = std::max(longest.threadNs, threadNanoseconds() - thread);
    longest.wallNs = std::max(longest.wallNs, wall.nsecsElapsed());
}

// One timed turn of the event loop.
inline void turn(LongestTurn &longest)
{
    timeTurn(longest, [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

// Turns the event loop for a while after an action (long enough for what it started to be drawn), the
// longest call kept.
inline void settle(LongestTurn &longest, int forMs = 300)
{
    const QDeadlineTimer deadline(forMs);
    while (!deadline.hasExpired())
        turn(longest);
}

// An action taken as a user's input would be (inside one turn), then the turns it leads to.
template<typename Action>
void act(LongestTurn &longest, Action action)
{
    timeTurn(longest, action);
    settle(longest);
}

} // namespace TurnTiming
