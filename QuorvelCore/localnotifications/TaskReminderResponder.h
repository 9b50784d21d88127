#pragma once

#include "localnotifications/TaskReminderResponse.h"
#include "notifications/NotificationRequest.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

class TaskReminderActing;
class TaskReminderScheduling;

// Carries out Done or Snooze on a task reminder through the backend's task actions, with a local
// follow-up as the safety net: it is added before the backend is asked and withdrawn only once the
// backend answered or refused for good. So a Done that did not reach the server asks again in 15 minutes,
// and a snooze that did not reach it still reminds on this computer. Holds no mutable state; several
// answers can be handled at once (one follow-up identifier per task: the newest replaces the older).
class TaskReminderResponder
{
public:
    enum class Outcome { done, doneRetryScheduled, doneRefused, snoozed, snoozedOnThisDeviceOnly, snoozeRefused };

    static constexpr int doneRetryMinutes = 15;
    static inline const QString doneRetryMessage = QStringLiteral("Couldn’t reach Tuvo to mark this done. Tap Done again.");

    // Both are kept alive by every answer in flight.
    TaskReminderResponder(std::shared_ptr<TaskReminderActing> actions, std::shared_ptr<TaskReminderScheduling> scheduler);

    TaskReminderActing &actions() const { return *m_actions; }
    TaskReminderScheduling &scheduler() const { return *m_scheduler; }

    // On the user-interface thread; never throws. `content` is the answered notification's.
    QCoro::Task<Outcome> handle(TaskReminderResponse response, NotificationContent content);

    // The answered content again (or `body` in place of its body) under `identifier`, as a time-sensitive
    // "TASK_REMINDER" with a sound, once after max(1, minutes) minutes.
    static NotificationRequest followUpRequest(const QString &identifier, NotificationContent content, int minutes,
                                               const std::optional<QString> &body);
    // True unless the backend refused the action for this task (not found, conflict, changed, bad request).
    static bool isRetryable(const std::exception_ptr &error);

private:
    static QCoro::Task<Outcome> carryOut(std::shared_ptr<TaskReminderActing> actions,
                                         std::shared_ptr<TaskReminderScheduling> scheduler,
                                         TaskReminderResponse response, NotificationContent content);

    const std::shared_ptr<TaskReminderActing> m_actions;
    const std::shared_ptr<TaskReminderScheduling> m_scheduler;
};

} // namespace quorvel
