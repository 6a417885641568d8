#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test run, failing, when the question asked while it lives is not answered by its deadline: a
// question that loops for ever would otherwise hold the run until CI's own limit, telling nothing of which
// question it was.
class AnswerWatchdog
{
public:
    explicit AnswerWatchdog(QString question, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    ~AnswerWatchdog();
    AnswerWatchdog(const AnswerWatchdog &) = delete;
    AnswerWatchdog &operator=(const AnswerWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_answer;
    bool m_answered = false;
    std::thread m_thread;
};
