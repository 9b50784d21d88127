#pragma once

#include "tasks/ReminderSchedulePlan.h"

#include "support/Clock.h"
#include "support/Logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class MacReminderCenter;
class MacTuvoActionsBackend;
class SupabaseService;
class TaskStore;
class TimeZoneMonitor;
class WakeMonitor;

// Keeps the task reminders on this computer in step with the task list: adds the wanted ones, withdraws
// the others, and carries out Done and Snooze through the assistant-actions backend. Every change of the
// task list or the signed-in state, a time-zone change and a wake lead to one synchronisation after
// 400 ms of quiet; at most one runs at a time and requests that arrive meanwhile make exactly one more.
// ReminderSchedulePlan decides which reminders stand. Of the backend's answers to Done and Snooze only
// notFound, conflict, changed and badRequest are final refusals; anything else did not reach the server:
// a snooze stands, and a Done is asked again later.
// Lives on the user-interface thread.
class MacReminderScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr Clock::Duration debounceDelay{400};
    // A Done that did not reach the server is asked again this much later.
    static constexpr qint64 doneRetrySeconds = 900;

    struct Collaborators
    {
        MacReminderCenter &center;
        TaskStore &taskStore;
        MacTuvoActionsBackend &backend;
        std::function<std::optional<QUuid>()> currentUserId;
        // Whether the session restore at launch has finished.
        std::function<bool()> authSettled;
        Clock &clock;
    };

    // The sources `start` observes besides the task list; a missing one is not observed.
    struct Triggers
    {
        // Its signed-in and settled flags, each with repeated equal values left out.
        SupabaseService *account = nullptr;
        TimeZoneMonitor *timeZone = nullptr;
        WakeMonitor *wake = nullptr;
    };

    explicit MacReminderScheduler(Collaborators collaborators, QObject *parent = nullptr);
    ~MacReminderScheduler() override;

    // Over the app's notification centre, the shared task list, the assistant-actions service and the
    // shared gateway; built on first use on the main thread and never released.
    static MacReminderScheduler &shared();
    // Starts the shared scheduler with the gateway, the system's zone and logind's wake.
    static void startShared();

    // Observes the triggers; a second call does nothing. The first synchronisation follows at once.
    void start(Triggers triggers);

    void scheduleSync();
    QCoro::Task<> runSync();
    QCoro::Task<bool> ensureListLoaded();
    QCoro::Task<> sync();

    // Snooze button: a local reminder `minutes` from now at once, then the server.
    QCoro::Task<> snooze(QUuid taskId, QString title, std::optional<QUuid> entryId, int minutes);
    // Done button: the reminder goes at once, then the server.
    QCoro::Task<> completeTask(QUuid taskId, QString title, std::optional<QUuid> entryId);
    void forget(const QUuid &taskId);
    void timeZoneChanged();
    void didWake();

    // Final refusals of the assistant-actions backend: the task is gone, changed or the request wrong.
    static bool isFinalRefusal(const std::exception_ptr &error);

    // State, for tests and demonstrations.
    const QHash<QUuid, ReminderSchedulePlan::Scheduled> &scheduled() const { return m_scheduled; }
    const QHash<QUuid, QDateTime> &snoozes() const { return m_snoozes; }
    const std::optional<QUuid> &listLoadedFor() const { return m_listLoadedFor; }
    bool isSyncing() const { return m_isSyncing; }
    bool isStarted() const { return m_started; }
    // Synchronisation passes run so far.
    int passes() const { return m_passes; }

private:
    QCoro::Task<> refreshAfterWake();
    void rememberScheduled(const ReminderSchedulePlan::Reminder &reminder);

    MacReminderCenter &m_center;
    TaskStore &m_taskStore;
    MacTuvoActionsBackend &m_backend;
    std::function<std::optional<QUuid>()> m_currentUserId;
    std::function<bool()> m_authSettled;
    Clock &m_clock;
    Logger m_log{QStringLiteral("MacReminderScheduler")};

    QHash<QUuid, ReminderSchedulePlan::Scheduled> m_scheduled;
    QHash<QUuid, QDateTime> m_snoozes;
    std::optional<QUuid> m_listLoadedFor;
    bool m_readCenter = false;
    bool m_isSyncing = false;
    bool m_syncAgain = false;
    std::unique_ptr<ClockTimer> m_debounce;
    bool m_started = false;
    int m_passes = 0;
};

} // namespace quorvel
