#pragma once

#include <QCoro/QCoroTask>

#include <optional>

// Awaits a task that may throw E and gives the thrown error, or none when the task succeeded. A test needs it
// because QCoro::waitFor never returns from a task that throws.
template<typename E>
QCoro::Task<std::optional<E>> thrownBy(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const E &error) {
        co_return error;
    }
    co_return std::nullopt;
}
