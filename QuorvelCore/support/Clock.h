#pragma once

#include <QtCore/QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// A running timer; destroying the handle stops it.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Every delay, debounce, poll and retry goes through a Clock so tests can run them in virtual time.
class Clock
{
public:
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    // Current wall-clock time in UTC.
    virtual QDateTime now() const = 0;
    // Time that only runs forward, whatever the wall clock does; for spans, never for dates.
    virtual Duration monotonic() const = 0;
    virtual QCoro::Task<> sleep(Duration duration) = 0;
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) = 0;
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) = 0;

    // The real clock, backed by the system time and Qt timers on the calling thread.
    static Clock &system();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    Duration monotonic() const override;
    QCoro::Task<> sleep(Duration duration) override;
    std::unique_ptr<ClockTimer> singleShot(Duration delay, std::function<void()> callback) override;
    std::unique_ptr<ClockTimer> repeating(Duration interval, std::function<void()> callback) override;
};

} // namespace quorvel
