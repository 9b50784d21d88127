#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Where a task's reminder stands at a moment. scheduled, missed and fired carry the task's remindAt.
struct TaskReminderState
{
    enum class Kind { scheduled, missed, fired, none };

    // Seconds after remindAt from which an undelivered reminder counts as missed.
    static constexpr qint64 missedAfter = 7200;

    Kind kind = Kind::none;
    std::optional<QDateTime> date;

    static TaskReminderState scheduled(const QDateTime &remindAt) { return {Kind::scheduled, remindAt}; }
    static TaskReminderState missed(const QDateTime &remindAt) { return {Kind::missed, remindAt}; }
    static TaskReminderState fired(const QDateTime &remindAt) { return {Kind::fired, remindAt}; }
    static TaskReminderState none() { return {}; }

    friend bool operator==(const TaskReminderState &, const TaskReminderState &) = default;
};

// A completed task's reminder counts as fired; a delivery earlier than remindAt does not count.
TaskReminderState reminderState(const JournalTask &task, const QDateTime &now);
// The same at the system clock's present time.
TaskReminderState reminderState(const JournalTask &task);

// The reminder badge of a task row: its kind and a short text ("Tomorrow 9:30 AM", "Missed · Mon 8:00 AM").
struct TaskReminderDisplay
{
    enum class State { upcoming, sent, missed };

    State state = State::upcoming;
    QString text;

    // No badge for a completed task or one without a reminder. Days are counted in the calendar of
    // `zoneId` (the device's for an empty id), texts follow `locale`.
    static std::optional<TaskReminderDisplay> forTask(const JournalTask &task, const QDateTime &now,
                                                      const QString &zoneId, const QLocale &locale);
    // The time ("jmm"), prefixed by "Yesterday", "Tomorrow", a short weekday (2 to 6 days ahead) or a
    // short month and day; narrow no-break spaces become plain spaces.
    static QString timeText(const QDateTime &date, const QDateTime &now, const QString &zoneId,
                            const QLocale &locale);

    friend bool operator==(const TaskReminderDisplay &, const TaskReminderDisplay &) = default;
};

} // namespace quorvel
