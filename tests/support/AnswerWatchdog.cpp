/*
 * Keeps a thread waiting on a condition variable until the destructor marks the question answered;
 * past the deadline, that thread prints the question and ends the whole process.
 */
#include "support/AnswerWatchdog.h"

#include <cstdio>
#include <cstdlib>

AnswerWatchdog::AnswerWatchdog(QString question, std::chrono::milliseconds deadline)
    : m_thread([this, question = std::move(question), deadline] {
        std::unique_lock lock(m_mutex);
        if (m_answer.wait_for(lock, deadline, [this] { return m_answered; }))
            return;
        std::fprintf(stderr, "FAIL!  : no answer within %lld ms to %s\n",
                     static_cast<long long>(deadline.count()), qPrintable(question));
        std::fflush(stderr);
        // Ends at once, running no destructors or exit handlers, which could wait on the stuck
        // thread.
        std::_Exit(EXIT_FAILURE);
    })
{
}

AnswerWatchdog::~AnswerWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_answered = true;
    }
    m_answer.notify_one();
    m_thread.join();
}
