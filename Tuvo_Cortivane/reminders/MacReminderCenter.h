#pragma once

#include "tasks/ReminderSchedulePlan.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

// What the task-reminder scheduler asks of the notification centre; demonstrations answer it in memory.
// Nothing here throws.
class MacReminderCenter
{
public:
    virtual ~MacReminderCenter() = default;

    // Whether reminders can be shown; asks the user only when `askIfNeeded` and not asked before.
    virtual QCoro::Task<bool> authorize(bool askIfNeeded) = 0;
    // The pending task reminders by task, with their next date and title.
    virtual QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> pendingReminders() = 0;
    // Adds or replaces the task's reminder; a failure is logged, not reported.
    virtual QCoro::Task<> add(ReminderSchedulePlan::Reminder reminder) = 0;
    // Withdraws the tasks' reminders, pending and shown.
    virtual void remove(const QList<QUuid> &taskIds) = 0;
};

} // namespace quorvel
