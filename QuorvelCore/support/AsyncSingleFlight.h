#pragma once

#include "support/AsyncSettle.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>

namespace quorvel {

// At most one job per key at a time: later callers for the key join the running job, and a success is
// kept for later callers until cancelAll(). UI-thread only.
template<typename Key, typename Value>
class AsyncSingleFlight
{
public:
    using Operation = std::function<QCoro::Task<Value>()>;

    AsyncSingleFlight()
        : m_state(std::make_shared<State>())
    {
    }

    QCoro::Task<Value> run(Key key, Operation operation) { return runIn(m_state, std::move(key), std::move(operation)); }

    // Starts a job for the key unless one is finished or running; its value and error are dropped.
    void start(Key key, Operation operation)
    {
        if (m_state->finished.contains(key) || m_state->running.contains(key))
            return;
        [[maybe_unused]] auto detached = runQuietly(m_state, std::move(key), std::move(operation));
    }

    std::optional<Value> cachedValue(const Key &key) const
    {
        const auto found = m_state->finished.constFind(key);
        if (found == m_state->finished.constEnd())
            return std::nullopt;
        return *found;
    }

    // Forgets every running job and every kept result. A job already running finishes on its own, but
    // its result is no longer kept.
    void cancelAll()
    {
        ++m_state->generation;
        m_state->running = {};
        m_state->finished = {};
    }

    bool isRunning(const Key &key) const { return m_state->running.contains(key); }

private:
    struct State
    {
        QHash<Key, std::shared_ptr<Settlement<Value>>> running;
        QHash<Key, Value> finished;
        quint64 generation = 0;
    };

    static QCoro::Task<Value> runIn(std::shared_ptr<State> state, Key key, Operation operation)
    {
        if (const auto found = state->finished.constFind(key); found != state->finished.constEnd()) {
            Value value = *found;
            co_return value;
        }
        std::shared_ptr<Settlement<Value>> job = state->running.value(key);
        if (!job) {
            job = std::make_shared<Settlement<Value>>();
            state->running.insert(key, job);
            [[maybe_unused]] auto driver = drive(state, key, job, state->generation, std::move(operation));
        }
        Value value = co_await Settlement<Value>::result(job);
        co_return value;
    }

    static QCoro::Task<> drive(std::shared_ptr<State> state, Key key, std::shared_ptr<Settlement<Value>> job,
                               quint64 generation, Operation operation)
    {
        try {
            Value value = co_await operation();
            // A result that arrives after cancelAll() belongs to a forgotten generation: not kept.
            if (state->generation == generation) {
                state->finished.insert(key, value);
                state->running.remove(key);
            }
            job->succeed(std::move(value));
        } catch (...) {
            if (state->generation == generation)
                state->running.remove(key);
            job->fail(std::current_exception());
        }
    }

    static QCoro::Task<> runQuietly(std::shared_ptr<State> state, Key key, Operation operation)
    {
        try {
            co_await runIn(std::move(state), std::move(key), std::move(operation));
        } catch (...) {
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvel
