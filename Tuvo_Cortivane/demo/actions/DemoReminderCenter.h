#pragma once

#include "MacReminderCenter.h"

#include <QtCore/QHash>

namespace quorvel {

// The notification centre of a demonstration's reminder scheduler, in memory: nothing reaches the
// desktop, the user's own reminders stay untouched, and every add is counted so a step can tell a pass
// that added again from one that added nothing. None of its calls waits or fails.
class DemoReminderCenter final : public MacReminderCenter
{
public:
    // Answers `allowed`; nobody is ever asked.
    QCoro::Task<bool> authorize(bool askIfNeeded) override;
    QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> pendingReminders() override;
    // Counted, then kept under its task, replacing the one pending for it.
    QCoro::Task<> add(ReminderSchedulePlan::Reminder reminder) override;
    // Ids that are not pending are skipped.
    void remove(const QList<QUuid> &taskIds) override;

    bool allowed = true;
    QHash<QUuid, ReminderSchedulePlan::Reminder> waiting;
    qint64 added = 0;
};

} // namespace quorvel
