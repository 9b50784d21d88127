/*
 * Derives a reminder's state from the task's times, its completion and a given moment, then turns
 * that state into the badge of a task row. Nothing is stored, so the same task can give another
 * state at a later `now`. timeText counts days in the given zone.
 */
#include "tasks/TaskReminder.h"

#include "support/Clock.h"
#include "support/DateCoding.h"

namespace quorvel {

namespace {

QString formattedWith(const QString &skeleton, const QDateTime &date, const QString &localeId, const QString &zoneId)
{
    return DateCoding::CldrDateFormat::fromTemplate(skeleton, localeId, zoneId).format(date);
}

} // namespace

TaskReminderState reminderState(const JournalTask &task, const QDateTime &now)
{
    if (!task.remindAt)
        return TaskReminderState::none();
    const QDateTime &remindAt = *task.remindAt;
    if (task.isCompleted)
        return TaskReminderState::fired(remindAt);
    // A delivery counts only for the present remindAt. Example: delivered at 9:00 and then moved
    // to 15:00, the reminder is scheduled again.
    if (task.remindedAt && *task.remindedAt >= remindAt)
        return TaskReminderState::fired(remindAt);
    // The limit itself still counts as scheduled: a 9:00 reminder turns missed just after
    // 11:00:00.
    if (now > remindAt.addSecs(TaskReminderState::missedAfter))
        return TaskReminderState::missed(remindAt);
    return TaskReminderState::scheduled(remindAt);
}

TaskReminderState reminderState(const JournalTask &task)
{
    return reminderState(task, Clock::system().now());
}

std::optional<TaskReminderDisplay> TaskReminderDisplay::forTask(const JournalTask &task, const QDateTime &now,
                                                                const QString &zoneId, const QLocale &locale)
{
    // Needed before the state is asked for, since reminderState reports a completed task as fired
    // and the badge would read as sent.
    if (task.isCompleted)
        return std::nullopt;
    const TaskReminderState state = reminderState(task, now);
    if (state.kind == TaskReminderState::Kind::none)
        return std::nullopt;
    // The date is set for each kind except none, which has returned above.
    const QString time = timeText(*state.date, now, zoneId, locale);
    switch (state.kind) {
    case TaskReminderState::Kind::scheduled: return TaskReminderDisplay{State::upcoming, time};
    case TaskReminderState::Kind::fired: return TaskReminderDisplay{State::sent, time};
    case TaskReminderState::Kind::missed: return TaskReminderDisplay{State::missed, QStringLiteral("Missed · ") + time};
    case TaskReminderState::Kind::none: break;
    }
    return std::nullopt;
}

QString TaskReminderDisplay::timeText(const QDateTime &date, const QDateTime &now, const QString &zoneId,
                                      const QLocale &locale)
{
    const QString localeId = DateCoding::CldrDateFormat::localeId(locale);
    QString time = formattedWith(QStringLiteral("jmm"), date, localeId, zoneId);
    time.replace(QChar(0x202F), QLatin1Char(' '));
    // Calendar days, not spans of 24 hours: at 23:50 a reminder for 0:10 is already "Tomorrow".
    const qint64 days = DateCoding::dayIn(now, zoneId).daysTo(DateCoding::dayIn(date, zoneId));
    if (days == 0)
        return time;
    if (days == -1)
        return QStringLiteral("Yesterday ") + time;
    if (days == 1)
        return QStringLiteral("Tomorrow ") + time;
    // Seven days ahead would show today's weekday name, so from there on the month and day are
    // used, as they are for dates before yesterday.
    if (days >= 2 && days <= 6)
        return formattedWith(QStringLiteral("EEE"), date, localeId, zoneId) + u' ' + time;
    return formattedWith(QStringLiteral("MMMd"), date, localeId, zoneId) + QStringLiteral(", ") + time;
}

} // namespace quorvel
