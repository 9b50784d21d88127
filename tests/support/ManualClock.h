#pragma once

#include "support/Clock.h"

#include <QtCore/QList>

#include <coroutine>
#include <memory>
#include <optional>

namespace quorvel::test {

// Virtual time for tests: nothing fires until advance() moves time past it; sleepers and timers then
// run in due order (ties in the order they were scheduled), each seeing now() equal to its due time.
// Timers follow monotonic time, like real ones: setWallTime() jumps the wall clock alone.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    Duration monotonic() const override;
    QCoro::Task<> sleep(Duration duration) override;
    std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) override;
    std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) override;

    void advance(Duration by);
    void advanceTo(const QDateTime &time);
    // The wall clock is set (by hand, by NTP) back or forward; monotonic time and timers are untouched.
    void setWallTime(const QDateTime &time);
    // Sleepers and active timers waiting for virtual time.
    qsizetype pendingCount() const;
    // How far ahead the first of them is due, or none: a test knows which wait it is about to end.
    std::optional<Duration> nextDueIn() const;

private:
    struct Entry
    {
        qint64 dueMs;
        quint64 order;
        std::function<void()> fire;
        qint64 intervalMs; // 0 for one-shot
        std::shared_ptr<bool> active;
    };
    struct SleepAwaiter;

    void schedule(qint64 dueMs, std::function<void()> fire, qint64 intervalMs, std::shared_ptr<bool> active);
    std::unique_ptr<ClockTimer> makeTimer(Duration interval, bool repeats, std::function<void()> callback);
    void runUntil(qint64 targetMs);

    qint64 m_nowMs; // monotonic; timers are due in it
    qint64 m_wallOffsetMs;
    quint64 m_nextOrder = 0;
    QList<Entry> m_entries;
};

} // namespace quorvel::test
