/*
 * Delays an action and runs it only if its generation number is still the current one, so the last
 * of several quick requests wins.
 */
#include "assistant/ReloadCoalescer.h"

#include "support/FireAndForget.h"

namespace quorvel {

namespace {

// Holds the generation weakly: the coalescer's end drops the action. Parameters by value.
QCoro::Task<> runAfter(Clock *clock, Clock::Duration delay, std::weak_ptr<quint64> generation, quint64 expected,
                       std::function<void()> action)
{
    co_await clock->sleep(delay);
    const std::shared_ptr<quint64> current = generation.lock();
    if (!current || *current != expected)
        co_return;
    action();
}

} // namespace

// A negative delay is raised to zero. The clock is kept by reference and must outlive the
// coalescer.
ReloadCoalescer::ReloadCoalescer(Clock &clock, Clock::Duration delay)
    : m_clock(clock)
    , m_delay(delay < Clock::Duration::zero() ? Clock::Duration::zero() : delay)
{
}

ReloadCoalescer::~ReloadCoalescer() = default;

void ReloadCoalescer::schedule(std::function<void()> action)
{
    // Three quick calls expect 1, 2 and 3; after the delay only the third still matches.
    const quint64 expected = ++*m_generation;
    fireAndForget(runAfter(&m_clock, m_delay, m_generation, expected, std::move(action)),
                  QStringLiteral("ReloadCoalescer"));
}

} // namespace quorvel
