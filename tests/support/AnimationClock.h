#pragma once

#include <QAnimationDriver>

#include <chrono>

// The clock of every Qt animation of the thread for as long as it lives: animations move only when the test
// advances it, so that a test can look at one part-way, the same on a loaded machine as on an idle one.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock();
    ~AnimationClock() override;
    AnimationClock(const AnimationClock &) = delete;
    AnimationClock &operator=(const AnimationClock &) = delete;

    // Lets animations started since the last call join in, then moves time forward and gives every running
    // animation its value at the new time.
    void advance(std::chrono::milliseconds by);

    // Milliseconds since the animations started running, as Qt reads its driver.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override;

private:
    // Time moves only in advance(by).
    void advance() override {}

    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};
