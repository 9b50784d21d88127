#include "Clock.h"

#include <QtCore/QTimer>
#include <qcoro/qcorotimer.h>

namespace quorvel {

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer(Clock::Duration interval, bool repeating, std::function<void()> callback)
    {
        m_timer.setSingleShot(!repeating);
        m_timer.setInterval(interval);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The callback's type names the code that started the timer (a lambda's names the function it is in), so
        // a look over the live timers of a resting app says whose each one is.
        m_timer.setObjectName(QStringLiteral("clock ") + QString::fromLatin1(callback.target_type().name()));
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(callback));
        m_timer.start();
    }

    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Clock::Duration SystemClock::monotonic() const
{
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<> SystemClock::sleep(Duration duration)
{
    if (duration.count() <= 0)
        co_return;
    co_await QCoro::sleepFor(duration);
}

std::unique_ptr<ClockTimer> SystemClock::singleShot(Duration delay, std::function<void()> callback)
{
    return std::make_unique<QtClockTimer>(delay, false, std::move(callback));
}

std::unique_ptr<ClockTimer> SystemClock::repeating(Duration interval, std::function<void()> callback)
{
    return std::make_unique<QtClockTimer>(interval, true, std::move(callback));
}

} // namespace quorvel
