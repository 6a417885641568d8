#include "AnimationClock.h"

#include <QCoreApplication>

AnimationClock::AnimationClock()
{
    install();
}

AnimationClock::~AnimationClock()
{
    uninstall();
}

void AnimationClock::advance(std::chrono::milliseconds by)
{
    // A started animation joins the running ones through a queued call, and when none ran before, the clock
    // starts through a second one.
    QCoreApplication::processEvents();
    if (!isRunning())
        QCoreApplication::processEvents();
    m_elapsed += by.count();
    advanceAnimation();
}

void AnimationClock::start()
{
    m_startedAt = m_elapsed;
    QAnimationDriver::start();
}
