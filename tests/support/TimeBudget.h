#pragma once

#include <QtGlobal>

// The time a timed step of a test may take in this build. The budgets are set for a debug build (a frame's
// 50 ms in a release build takes about twice as long there); the sanitizers run the program's code about
// three times slower again.
namespace TimeBudget {

#if defined(KESTRELUX_SANITIZED)
constexpr qint64 slowdown = 3;
#else
constexpr qint64 slowdown = 1;
#endif

// The budget of a debug build, in milliseconds, for this build.
constexpr qint64 ms(qint64 debugBuild)
{
    return debugBuild * slowdown;
}

} // namespace TimeBudget
