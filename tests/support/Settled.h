#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace SettledDetail {

// What a settled task may have thrown, whatever its value.
struct Failed
{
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

} // namespace SettledDetail

// The end of a task run to completion in a test: its value, or the failure it threw.
// (QCoro::waitFor never returns when the task throws after suspending, so tests use this instead.)
template<typename T>
struct Settled : SettledDetail::Failed
{
    std::optional<T> value;

    // The value, or the failure thrown again, for tests that expect the task to succeed.
    T result() &&
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template<>
struct Settled<void> : SettledDetail::Failed
{
    void result() &&
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// The task without its value, for tests that look only at whether it succeeded.
template<typename T>
QCoro::Task<> discarded(QCoro::Task<T> task)
{
    co_await task;
}

namespace SettledDetail {

// What the collector of a task writes: shared with it, since a task still running after the time-out ends
// later, when the call that waited for it and its event loop are gone.
template<typename T>
struct Collection
{
    Settled<T> out;
    bool done = false;
    QPointer<QEventLoop> loop;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Collection<T>> collection)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            collection->out.value = co_await task;
    } catch (...) {
        collection->out.error = std::current_exception();
    }
    collection->done = true;
    if (collection->loop)
        collection->loop->quit();
}

} // namespace SettledDetail

// Runs the task in a nested event loop until it ends; a task still running after the time-out settles as a
// failure, so a stuck test fails instead of hanging.
template<typename T>
Settled<T> settle(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    QEventLoop loop;
    auto collection = std::make_shared<SettledDetail::Collection<T>>();
    collection->loop = &loop;
    const QCoro::Task<> collector = SettledDetail::collect(std::move(task), collection);
    if (!collection->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!collection->done) {
        Settled<T> late;
        late.error = std::make_exception_ptr(std::runtime_error("the task did not end in time"));
        return late;
    }
    return std::move(collection->out);
}
