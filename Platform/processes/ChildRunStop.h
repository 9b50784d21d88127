#pragma once

#include "processes/ChildRun.h"
#include "support/Clock.h"

#include <QtCore/QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace quorvel {

// Ends a child run with all it started, each signal sent to every process of the run still alive, whether
// or not the program the app started has already exited. A job's tool is interrupted now, terminated 5 s
// later and killed 10 s after that (it may save its state); a helper program (a probe, git, a screenshot
// tool) is terminated now and killed `helperKillAfter` later.
class ChildRunStop : public QObject
{
    Q_OBJECT
public:
    enum class Ending { interruptFirst, terminate };

    static constexpr std::chrono::milliseconds terminateAfter{5000};
    static constexpr std::chrono::milliseconds killAfter{10000};
    static constexpr std::chrono::milliseconds helperKillAfter{2000};
    // How often the run is looked at while it ends.
    static constexpr std::chrono::milliseconds lookEvery{200};

    ChildRunStop(ChildRun run, Clock &clock, QObject *parent = nullptr);
    ChildRunStop(ChildRun run, Clock &clock, Ending ending, QObject *parent = nullptr);
    ~ChildRunStop() override;

    // Interrupts (or terminates) now, again on a later call; the escalation is scheduled once.
    void stop();
    bool isStopping() const { return bool(m_terminate); }
    // Once no process of the run is alive.
    bool isOver() const { return m_over; }
    QCoro::Task<> waitUntilOver();
    const ChildRun &run() const { return m_run; }

Q_SIGNALS:
    void over();

private:
    void look();

    ChildRun m_run;
    Clock &m_clock;
    Ending m_ending = Ending::interruptFirst;
    bool m_over = false;
    std::unique_ptr<ClockTimer> m_terminate;
    std::unique_ptr<ClockTimer> m_kill;
    std::unique_ptr<ClockTimer> m_look;
};

} // namespace quorvel
