/*
 * Runs timers and coroutine sleepers on a millisecond counter that moves only inside runUntil().
 * sleep(), singleShot() and repeating() all put entries into one list through schedule();
 * advance() and advanceTo() then fire the due ones on the caller's own stack. Wall time is the
 * counter plus an offset, so changing the offset leaves due times alone.
 */
#include "ManualClock.h"

#include <QtCore/QTimeZone>

#include <algorithm>

namespace quorvel::test {

namespace {

class ManualTimer final : public ClockTimer
{
public:
    explicit ManualTimer(std::shared_ptr<bool> active)
        : m_active(std::move(active))
    {
    }
    ~ManualTimer() override { stop(); }
    void stop() override { *m_active = false; }
    bool isActive() const override { return *m_active; }

private:
    // Shared with the scheduled entry: clearing it makes runUntil() pass the entry over and later
    // drop it. As the destructor clears it too, a timer fires only while its owner keeps it.
    std::shared_ptr<bool> m_active;
};

} // namespace

struct ManualClock::SleepAwaiter
{
    ManualClock *clock;
    qint64 dueMs;

    // A sleep of zero or less is already due, so the coroutine goes on without suspending or
    // adding an entry.
    bool await_ready() const noexcept { return dueMs <= clock->m_nowMs; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->schedule(dueMs, [handle] { handle.resume(); }, 0, std::make_shared<bool>(true));
    }
    void await_resume() const noexcept {}
};

ManualClock::ManualClock(QDateTime start)
    : m_nowMs(0)
    , m_wallOffsetMs(start.toMSecsSinceEpoch())
{
}

QDateTime ManualClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(m_nowMs + m_wallOffsetMs, Qt::UTC);
}

Clock::Duration ManualClock::monotonic() const
{
    return Duration(m_nowMs);
}

void ManualClock::setWallTime(const QDateTime &time)
{
    m_wallOffsetMs = time.toMSecsSinceEpoch() - m_nowMs;
}

QCoro::Task<> ManualClock::sleep(Duration duration)
{
    co_await SleepAwaiter{this, m_nowMs + std::max<qint64>(duration.count(), 0)};
}

std::unique_ptr<ClockTimer> ManualClock::singleShot(Duration delay, std::function<void()> callback)
{
    return makeTimer(delay, false, std::move(callback));
}

std::unique_ptr<ClockTimer> ManualClock::repeating(Duration interval, std::function<void()> callback)
{
    return makeTimer(interval, true, std::move(callback));
}

std::unique_ptr<ClockTimer> ManualClock::makeTimer(Duration interval, bool repeats, std::function<void()> callback)
{
    auto active = std::make_shared<bool>(true);
    // A repeating interval is at least 1 ms: an entry with interval 0 counts as one-shot and would
    // not be scheduled again.
    const qint64 intervalMs = std::max<qint64>(interval.count(), repeats ? 1 : 0);
    // A one-shot timer ends itself after firing, so isActive() reads false afterwards.
    auto fire = [callback = std::move(callback), active, repeats] {
        if (!repeats)
            *active = false;
        callback();
    };
    schedule(m_nowMs + intervalMs, std::move(fire), repeats ? intervalMs : 0, active);
    return std::make_unique<ManualTimer>(active);
}

void ManualClock::schedule(qint64 dueMs, std::function<void()> fire, qint64 intervalMs, std::shared_ptr<bool> active)
{
    m_entries.append(Entry{dueMs, m_nextOrder++, std::move(fire), intervalMs, std::move(active)});
}

void ManualClock::advance(Duration by)
{
    runUntil(m_nowMs + std::max<qint64>(by.count(), 0));
}

void ManualClock::advanceTo(const QDateTime &time)
{
    runUntil(std::max(time.toMSecsSinceEpoch() - m_wallOffsetMs, m_nowMs));
}

void ManualClock::runUntil(qint64 targetMs)
{
    // The list is searched afresh each round, because a callback may add entries or stop others,
    // and those due by the target still run in this call.
    for (;;) {
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!*it->active || it->dueMs > targetMs)
                continue;
            if (next == m_entries.end() || it->dueMs < next->dueMs
                || (it->dueMs == next->dueMs && it->order < next->order))
                next = it;
        }
        if (next == m_entries.end())
            break;
        // Taken out of the list before it fires, since a callback that schedules something may
        // reallocate the list under `next`.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_nowMs = entry.dueMs;
        // The next run counts from the due time, not the target: a 100 ms timer advanced by 250
        // fires at 100 and 200 and stays due at 300. Scheduling comes before firing, and the
        // shared flag lets the callback still stop that next run.
        if (entry.intervalMs > 0)
            schedule(entry.dueMs + entry.intervalMs, entry.fire, entry.intervalMs, entry.active);
        entry.fire();
    }
    // Time ends on the target even when the last entry was due earlier or none was.
    m_nowMs = targetMs;
    m_entries.removeIf([](const Entry &entry) { return !*entry.active; });
}

qsizetype ManualClock::pendingCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) { return *entry.active; });
}

std::optional<Clock::Duration> ManualClock::nextDueIn() const
{
    std::optional<qint64> first;
    for (const Entry &entry : m_entries)
        if (*entry.active && (!first || entry.dueMs < *first))
            first = entry.dueMs;
    if (!first)
        return std::nullopt;
    return std::chrono::milliseconds(*first - m_nowMs);
}

} // namespace quorvel::test
