#pragma once

// Include from .cpp files only: it pulls in QtConcurrent and QCoro's future support. The feature that
// includes it links Qt6::Concurrent (notes does, and ai and capture through it).

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel {

namespace detail {

// What a worker hands back: the value or the failure to rethrow on the caller's thread.
template<typename Value>
struct OffThreadResult
{
    std::optional<Value> value;
    std::exception_ptr failure;
};

struct OffThreadDone
{
    std::exception_ptr failure;
};

// Resumes the awaiting coroutine from its thread's event loop, never inside the call that awaited.
struct LaterTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

// The result of `running`, given from a later turn of the caller's event loop even when it had already ended: a
// worker quicker than its caller (a busy machine) would otherwise resume it inside the very call that started the
// work (a getter that asked for a read, a constructor), before that call returned.
template<typename Value>
QCoro::Task<Value> resultInALaterTurn(QFuture<Value> running)
{
    Value result = co_await running;
    co_await detail::LaterTurn{};
    co_return std::move(result);
}

inline QCoro::Task<> resultInALaterTurn(QFuture<void> running)
{
    co_await running;
    co_await detail::LaterTurn{};
}

// Runs `work` on the global thread pool and resumes the caller on its own thread, from its event loop, with the
// result, or with the exception `work` threw. For file reads, decoding and encoding that must not hold the UI
// thread. `work` is moved to the worker: it must own (or outlive) what it uses.
template<typename Work>
auto runOffThread(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Value = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Value>) {
        QFuture<detail::OffThreadDone> running = QtConcurrent::run([work = std::move(work)]() mutable {
            detail::OffThreadDone done;
            try {
                work();
            } catch (...) {
                done.failure = std::current_exception();
            }
            return done;
        });
        const detail::OffThreadDone done = co_await resultInALaterTurn(std::move(running));
        if (done.failure)
            std::rethrow_exception(done.failure);
    } else {
        QFuture<detail::OffThreadResult<Value>> running = QtConcurrent::run([work = std::move(work)]() mutable {
            detail::OffThreadResult<Value> result;
            try {
                result.value.emplace(work());
            } catch (...) {
                result.failure = std::current_exception();
            }
            return result;
        });
        detail::OffThreadResult<Value> result = co_await resultInALaterTurn(std::move(running));
        if (result.failure)
            std::rethrow_exception(result.failure);
        co_return std::move(*result.value);
    }
}

} // namespace quorvel
