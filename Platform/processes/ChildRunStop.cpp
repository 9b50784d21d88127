/*
 * A run is ended by signals of growing force sent on timers, while a repeating look checks whether
 * anything of it is still alive. The first look that finds nothing stops the timers and emits
 * over(), which also wakes waitUntilOver().
 */
#include "processes/ChildRunStop.h"

#include "support/SignalWake.h"

#include <QtCore/QPointer>

#include <csignal>

namespace quorvel {

ChildRunStop::ChildRunStop(ChildRun run, Clock &clock, QObject *parent)
    : ChildRunStop(std::move(run), clock, Ending::interruptFirst, parent)
{
}

ChildRunStop::ChildRunStop(ChildRun run, Clock &clock, Ending ending, QObject *parent)
    : QObject(parent)
    , m_run(std::move(run))
    , m_clock(clock)
    , m_ending(ending)
{
}

ChildRunStop::~ChildRunStop() = default;

void ChildRunStop::stop()
{
    if (m_over)
        return;
    if (m_ending == Ending::terminate) {
        m_run.signalAll(SIGTERM);
        if (m_terminate)
            return;
        // Here `m_terminate` holds the kill timer: isStopping() and the guard above test this
        // field in both modes.
        m_terminate = m_clock.singleShot(helperKillAfter, [this] {
            if (!m_over)
                m_run.signalAll(SIGKILL);
        });
        m_look = m_clock.repeating(lookEvery, [this] { look(); });
        // A run already gone is over at once, so over() may be emitted inside stop(); connect to
        // it before calling.
        look();
        return;
    }
    m_run.signalAll(SIGINT);
    if (m_terminate)
        return;
    m_terminate = m_clock.singleShot(terminateAfter, [this] {
        if (m_over)
            return;
        m_run.signalAll(SIGTERM);
        // Counted from the SIGTERM, so SIGKILL comes 5 + 10 = 15 s after the first interrupt.
        m_kill = m_clock.singleShot(killAfter, [this] {
            if (!m_over)
                m_run.signalAll(SIGKILL);
        });
    });
    m_look = m_clock.repeating(lookEvery, [this] { look(); });
    look();
}

void ChildRunStop::look()
{
    if (m_over || m_run.isAlive())
        return;
    m_over = true;
    // Stopped, not destroyed: this may run inside the look timer's own callback.
    for (const std::unique_ptr<ClockTimer> *timer : {&m_look, &m_terminate, &m_kill})
        if (*timer)
            (*timer)->stop();
    Q_EMIT over();
}

QCoro::Task<> ChildRunStop::waitUntilOver()
{
    // The object may be destroyed during the wait, so `self` is tested before `m_over` is read.
    const QPointer<ChildRunStop> self(this);
    while (self && !m_over)
        co_await SignalWake(this, &ChildRunStop::over);
}

} // namespace quorvel
