#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorvel::test {

namespace detail {

// QCoro::waitFor never returns when the awaited task throws, so the task is awaited inside a
// coroutine that catches, and the error is rethrown once the loop is left.
template<typename T>
QCoro::Task<std::optional<T>> captureResult(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace detail

// How a task left running in the background ended (see trackOutcome).
struct TaskOutcome
{
    bool done = false;
    std::exception_ptr error;
};

// Runs `task` in the background, recording its end in `outcome`; keep the returned task while it runs.
template<typename T>
QCoro::Task<> trackOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Runs a coroutine to its end inside a test, turning the event loop meanwhile; rethrows what it throws.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor(detail::captureResult(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace quorvel::test
