/*
 * Keeps pending reminders in one hash keyed by task id, which add, remove and pendingReminders all
 * work on, so a task has at most one.
 */
#include "DemoReminderCenter.h"

namespace quorvel {

QCoro::Task<bool> DemoReminderCenter::authorize(bool)
{
    co_return allowed;
}

QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> DemoReminderCenter::pendingReminders()
{
    QHash<QUuid, ReminderSchedulePlan::Scheduled> pending;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        pending.insert(it.key(), {it->fireAt, it->title});
    co_return pending;
}

QCoro::Task<> DemoReminderCenter::add(ReminderSchedulePlan::Reminder reminder)
{
    // Replacements count too: two adds for one task give added 2 but one waiting entry.
    ++added;
    const QUuid taskId = reminder.taskId;
    waiting.insert(taskId, std::move(reminder));
    co_return;
}

void DemoReminderCenter::remove(const QList<QUuid> &taskIds)
{
    for (const QUuid &taskId : taskIds)
        waiting.remove(taskId);
}

} // namespace quorvel
