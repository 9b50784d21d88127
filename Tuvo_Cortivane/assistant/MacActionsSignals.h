#pragma once

#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

namespace quorvel {

class NotificationCenter;
class TaskStore;

// Reloads the task list after the assistant changed tasks on the server: every
// "QuorvelCore.tuvoActionsChanged" restarts a quiet time, and one forced load follows the last of a
// burst (300 ms of quiet on the Clock). Demonstration and probe launches make none (startShared).
// Lives on the user-interface thread.
class MacActionsSignals : public QObject
{
    Q_OBJECT

public:
    static constexpr Clock::Duration defaultDelay{300};

    MacActionsSignals(TaskStore &taskStore, NotificationCenter &notificationCenter, Clock &clock,
                      Clock::Duration delay = defaultDelay, QObject *parent = nullptr);
    ~MacActionsSignals() override;

    // Over the shared task list and notification centre; built on first use, never released.
    static MacActionsSignals &shared();
    // The shared signal on a normal launch; nothing (and no signal) for demonstration and probe launches.
    static MacActionsSignals *startShared(const QStringList &arguments);

    // Restarts the quiet time.
    void actionsChanged();

    // Reloads started so far.
    int reloads() const { return m_reloads; }

private:
    TaskStore &m_taskStore;
    Clock &m_clock;
    Clock::Duration m_delay;
    std::unique_ptr<ClockTimer> m_pending;
    int m_reloads = 0;
};

} // namespace quorvel
