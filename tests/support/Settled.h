#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

// The end of a task run to completion in a test: its value, or the failure it threw.
// (QCoro::waitFor never returns when the task throws after suspending, so tests use this instead.)
template<typename T>
struct Settled
{
    std::optional<T> value;
    std::exception_ptr error;

    // The failure as an E, when it is one.
    template<typename E>
    std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace SettledDetail {

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, Settled<T> *out, QEventLoop *loop, bool *done)
{
    try {
        out->value = co_await task;
    } catch (...) {
        out->error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace SettledDetail

// Runs the task in a nested event loop until it ends.
template<typename T>
Settled<T> settle(QCoro::Task<T> task)
{
    QEventLoop loop;
    Settled<T> out;
    bool done = false;
    const QCoro::Task<> collector = SettledDetail::collect(std::move(task), &out, &loop, &done);
    if (!done)
        loop.exec();
    return out;
}
