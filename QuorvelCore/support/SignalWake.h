#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <coroutine>
#include <memory>

namespace quorvel {

namespace detail {

struct SignalWakeState
{
    std::coroutine_handle<> waiting;
    bool done = false;
    bool senderGone = false;
    QMetaObject::Connection emission;
    QMetaObject::Connection destruction;

    void finish(bool gone)
    {
        if (done)
            return;
        done = true;
        senderGone = gone;
        QObject::disconnect(emission);
        QObject::disconnect(destruction);
        if (const std::coroutine_handle<> handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

} // namespace detail

// `co_await SignalWake(sender, &Sender::signal)` resumes after the next emission (on the next turn of
// the event loop; the signal's arguments are not kept) and answers false when the sender was destroyed instead.
//
// qCoro(sender, signal) must not be used for signals that can fire more than once: its queued wake-up
// captures the awaiter itself, so a second emission queued before the first wake-up runs calls into a
// finished coroutine frame. Here every wake-up holds the shared state, and only the first one resumes.
template<typename Sender, typename Signal>
class SignalWake
{
public:
    SignalWake(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
        , m_state(std::make_shared<detail::SignalWakeState>())
    {
    }
    // Movable before it is awaited (g++ 12 moves awaited temporaries into the frame).
    SignalWake(SignalWake &&) noexcept = default;
    SignalWake &operator=(SignalWake &&) = delete;
    SignalWake(const SignalWake &) = delete;
    SignalWake &operator=(const SignalWake &) = delete;
    ~SignalWake()
    {
        if (!m_state)
            return;
        // A coroutine destroyed mid-wait: later wake-ups find the state done and leave.
        m_state->done = true;
        m_state->waiting = {};
        QObject::disconnect(m_state->emission);
        QObject::disconnect(m_state->destruction);
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->waiting = handle;
        const std::shared_ptr<detail::SignalWakeState> state = m_state;
        m_state->emission = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(), [state] { state->finish(false); }, Qt::QueuedConnection);
        // Posted, so the waiter never runs inside the sender's destructor.
        m_state->destruction = QObject::connect(m_sender.data(), &QObject::destroyed, [state] {
            QTimer::singleShot(0, [state] { state->finish(true); });
        });
    }

    bool await_resume() const noexcept { return !m_sender.isNull() && !m_state->senderGone; }

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    std::shared_ptr<detail::SignalWakeState> m_state;
};

} // namespace quorvel
