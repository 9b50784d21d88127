#pragma once

#include "support/Clock.h"

#include <functional>
#include <memory>

namespace quorvel {

// One reload per burst: every request (and every verb, through advance()) moves the generation on, and
// a scheduled action runs after the delay only when nothing newer came meanwhile. A request whose
// coalescer is gone does nothing.
class ReloadCoalescer
{
public:
    ReloadCoalescer(Clock &clock, Clock::Duration delay);
    ~ReloadCoalescer();

    ReloadCoalescer(const ReloadCoalescer &) = delete;
    ReloadCoalescer &operator=(const ReloadCoalescer &) = delete;

    Clock::Duration delay() const { return m_delay; }
    quint64 generation() const { return *m_generation; }

    void schedule(std::function<void()> action);
    // Drops a scheduled action that has not run yet.
    void advance() { ++*m_generation; }

private:
    Clock &m_clock;
    Clock::Duration m_delay;
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

} // namespace quorvel
