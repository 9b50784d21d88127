#pragma once

#include "localnotifications/NotificationIdentifiers.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// The user's Done or Snooze on a task reminder, for one task.
class TaskReminderResponse
{
public:
    enum class Kind { done, snooze };

    static inline const QString &category = NotificationCategories::taskReminder;
    static inline const QString &doneAction = NotificationActions::taskReminderDone;
    static inline const QString &snoozeAction = NotificationActions::taskReminderSnooze;
    static constexpr int snoozeMinutes = 60;

    static TaskReminderResponse done(QUuid taskId) { return {Kind::done, taskId, 0}; }
    static TaskReminderResponse snooze(QUuid taskId, int minutes) { return {Kind::snooze, taskId, minutes}; }

    // Only a "TASK_REMINDER" answer with its Done or Snooze button and "task_id" as UUID text (either
    // letter case); a click, a dismissal, another button or a "task_id" of another type gives nothing.
    static std::optional<TaskReminderResponse> parse(const QString &categoryIdentifier,
                                                     const QString &actionIdentifier, const QVariantMap &userInfo);

    Kind kind() const { return m_kind; }
    const QUuid &taskId() const { return m_taskId; }
    // The snooze's minutes; 0 for Done.
    int minutes() const { return m_minutes; }
    // "task_reminder_done" or "task_reminder_snooze".
    QString analyticsType() const;

    friend bool operator==(const TaskReminderResponse &, const TaskReminderResponse &) = default;

private:
    TaskReminderResponse(Kind kind, QUuid taskId, int minutes)
        : m_kind(kind)
        , m_taskId(taskId)
        , m_minutes(minutes)
    {
    }

    Kind m_kind;
    QUuid m_taskId;
    int m_minutes;
};

} // namespace quorvel
