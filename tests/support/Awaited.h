#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs the event loop until the task ends, then answers its result or rethrows its failure. QCoro's own
// waitFor() never returns from a task that fails, so tests of failures wait through this instead.
namespace AwaitedDetail {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<>
struct Outcome<void>
{
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Outcome<T> *outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value = co_await task;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace AwaitedDetail

template<typename T>
T awaited(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    AwaitedDetail::Outcome<T> outcome;
    QCoro::Task<> settling = AwaitedDetail::settle(std::move(task), &outcome);
    if (!QTest::qWaitFor([&outcome] { return outcome.done; }, timeoutMs))
        throw std::runtime_error("the task did not end in time");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
