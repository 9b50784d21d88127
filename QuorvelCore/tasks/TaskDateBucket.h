#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

// The due groups of the Actions list, in display order.
enum class TaskDateBucket { overdue, today, tomorrow, thisWeek, later };

QString toString(TaskDateBucket bucket);
std::optional<TaskDateBucket> parseTaskDateBucket(QStringView text);
QString label(TaskDateBucket bucket);
QList<TaskDateBucket> allTaskDateBuckets();

// One due group of the Actions list; identified by its bucket.
struct ActionListSection
{
    TaskDateBucket bucket = TaskDateBucket::today;
    QList<JournalTask> tasks;

    QString id() const { return toString(bucket); }
};

// Day rules of tasks. A task's day is the UTC calendar day of its scheduledDate (stored as that day's
// UTC midnight); "today" is the user's local calendar day in `zone`. Comparing the two as calendar
// days keeps a task in its group whatever the time of day or the zone.
namespace TaskDateBuckets {

// The largest day offset that still counts as this week.
inline constexpr int thisWeekLastOffset = 6;

// The local calendar day of `date` in `zone`, as UTC midnight of that year, month and day.
QDateTime dayKey(const QDateTime &date, const QTimeZone &zone);
// The start of the UTC calendar day of `date`.
QDateTime startOfUtcDay(const QDateTime &date);
// Whole days from today (the local day of `now`) to the UTC day of `date`; past days are negative.
int dayOffset(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
TaskDateBucket bucketForOffset(int offset);
TaskDateBucket bucket(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
TaskDateBucket bucket(const JournalTask &task, const QDateTime &now, const QTimeZone &zone);
bool isOverdue(const JournalTask &task, const QDateTime &now, const QTimeZone &zone);
// Open to-do tasks grouped by bucket, each group in list order; empty groups are left out.
QList<ActionListSection> sections(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone);
// To-do tasks completed on the local day of `now`, earliest completion first.
QList<JournalTask> completedToday(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone);
// To-do tasks due today or earlier, completed or not, in the given order.
QList<JournalTask> dueTodayOrOverdue(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone);
// The open ones of dueTodayOrOverdue, in list order.
QList<JournalTask> openDueTodayOrOverdue(const QList<JournalTask> &tasks, const QDateTime &now,
                                         const QTimeZone &zone);

// "Yesterday", "Today", "Tomorrow", the short weekday name for two to six days ahead, else the medium
// date; names and dates in the application's current locale, read in UTC so the stored day shows as is.
QString dueLabel(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
QString dueLabel(const JournalTask &task, const QDateTime &now, const QTimeZone &zone);
// The start of the date's day in `zone`, as internet date-time in UTC with seconds ("…T15:00:00Z").
QString dayStamp(const QDateTime &date, const QTimeZone &zone);

} // namespace TaskDateBuckets

} // namespace quorvel
