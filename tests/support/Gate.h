#pragma once

#include <QtCore/QCoreApplication>

#include <coroutine>
#include <memory>
#include <utility>

namespace quorvel::test {

// An awaitable that holds a fake call until the test releases it; everything it resumes has run when
// release() returns, so the test sees the effects right after the call. Copies share one state (the
// coroutine machinery may await a copy).
class Gate
{
public:
    bool await_ready() const noexcept { return m_state->open; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
    void await_resume() const noexcept {}

    bool isWaiting() const { return bool(m_state->waiter); }

    void release()
    {
        m_state->open = true;
        if (std::coroutine_handle<> handle = std::exchange(m_state->waiter, nullptr))
            handle.resume();
        QCoreApplication::processEvents();
    }

private:
    struct State
    {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quorvel::test
