#pragma once

#include "support/AsyncSettle.h"

#include "support/Clock.h"
#include "support/QuorvelError.h"

#include <chrono>
#include <memory>

namespace quorvel {

// "Operation timed out after 2.0s".
class TimeoutError : public QuorvelError
{
public:
    explicit TimeoutError(double seconds);
    double seconds() const noexcept { return m_seconds; }

private:
    double m_seconds;
};

namespace detail {
template<typename T>
QCoro::Task<> settleFrom(std::shared_ptr<Settlement<T>> settlement, QCoro::Task<T> operation)
{
    try {
        settlement->succeed(co_await std::move(operation));
    } catch (...) {
        settlement->fail(std::current_exception());
    }
}

// Negative or not-finite limits count as zero; huge ones are capped at a day.
std::chrono::milliseconds timeoutDuration(double seconds);
} // namespace detail

// The operation's value or error, or TimeoutError once `seconds` of clock time pass first. Tasks cannot be
// cancelled here: an operation that loses runs on and its result is dropped.
template<typename T>
QCoro::Task<T> withTimeout(Clock *clock, double seconds, QCoro::Task<T> operation)
{
    auto settlement = std::make_shared<Settlement<T>>();
    auto timer = clock->singleShot(detail::timeoutDuration(seconds), [settlement, seconds] {
        settlement->fail(std::make_exception_ptr(TimeoutError(seconds)));
    });
    [[maybe_unused]] auto racer = detail::settleFrom(settlement, std::move(operation));
    T value = co_await Settlement<T>::result(settlement);
    timer->stop();
    co_return value;
}

} // namespace quorvel
