#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorvel::test {

namespace detail {

// Turns an event loop until the task ends. Defined once in TaskRunner.cpp: QCoro's blocking waiter (a
// coroutine and an event loop of its own) is then compiled once, not once per result type in every test unit.
void runToEnd(QCoro::Task<> task);

// QCoro::waitFor never returns when the awaited task throws, so the task is awaited inside a
// coroutine that catches, and the error is rethrown once the loop is left.
template<typename T>
QCoro::Task<> captureResult(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error)
{
    try {
        T value = co_await std::move(task);
        result->emplace(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
}

QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error);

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
        detail::runToEnd(detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::runToEnd(detail::captureResult(std::move(task), &result, &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace quorvel::test
