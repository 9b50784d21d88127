#pragma once

#include "MacReminderCenter.h"

#include "notifications/NotificationRequest.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <functional>

namespace quorvel {

class UserNotificationCenter;

// Task reminders as desktop notifications: one request per task ("task-reminder-<lower-case id>", so a
// new one replaces the pending one), on the thread "task-reminders" in the category "TASK_REMINDER",
// firing once at the wall-clock time of the reminder in the zone in force when it was added. Lives on
// the user-interface thread.
class SystemReminderCenter final : public MacReminderCenter
{
public:
    static inline const QString threadIdentifier = QStringLiteral("task-reminders");
    static inline const QString typeKey = QStringLiteral("type");
    static inline const QString taskReminderType = QStringLiteral("task_reminder");
    static inline const QString taskIdKey = QStringLiteral("task_id");
    static inline const QString entryIdKey = QStringLiteral("entry_id");

    // `zone` is the calendar the reminders' wall-clock times are taken in; the system's when unset.
    explicit SystemReminderCenter(UserNotificationCenter &center, std::function<QTimeZone()> zone = {});

    bool askedThisRun() const { return m_askedThisRun; }

    QCoro::Task<bool> authorize(bool askIfNeeded) override;
    QCoro::Task<QHash<QUuid, ReminderSchedulePlan::Scheduled>> pendingReminders() override;
    QCoro::Task<> add(ReminderSchedulePlan::Reminder reminder) override;
    void remove(const QList<QUuid> &taskIds) override;

    // The notification of a reminder, its trigger taken in `zone`.
    static NotificationRequest request(const ReminderSchedulePlan::Reminder &reminder, const QTimeZone &zone);

private:
    UserNotificationCenter &m_center;
    std::function<QTimeZone()> m_zone;
    bool m_askedThisRun = false;
};

} // namespace quorvel
