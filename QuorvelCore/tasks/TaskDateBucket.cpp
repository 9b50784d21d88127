#include "tasks/TaskDateBucket.h"

#include "support/DateCoding.h"
#include "tasks/TaskListOrder.h"

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

struct BucketRow
{
    const char16_t *text;
    const char16_t *label;
};

constexpr std::array<BucketRow, 5> kBuckets{{
    {u"overdue", u"Overdue"},
    {u"today", u"Today"},
    {u"tomorrow", u"Tomorrow"},
    {u"thisWeek", u"This week"},
    {u"later", u"Later"},
}};

} // namespace

QString toString(TaskDateBucket bucket)
{
    return QString::fromUtf16(kBuckets[static_cast<std::size_t>(bucket)].text);
}

std::optional<TaskDateBucket> parseTaskDateBucket(QStringView text)
{
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (text == QStringView(kBuckets[i].text))
            return static_cast<TaskDateBucket>(i);
    }
    return std::nullopt;
}

QString label(TaskDateBucket bucket)
{
    return QString::fromUtf16(kBuckets[static_cast<std::size_t>(bucket)].label);
}

QList<TaskDateBucket> allTaskDateBuckets()
{
    return {TaskDateBucket::overdue, TaskDateBucket::today, TaskDateBucket::tomorrow, TaskDateBucket::thisWeek,
            TaskDateBucket::later};
}

namespace TaskDateBuckets {

QDateTime dayKey(const QDateTime &date, const QTimeZone &zone)
{
    return QDateTime(date.toTimeZone(zone).date(), QTime(0, 0), Qt::UTC);
}

QDateTime startOfUtcDay(const QDateTime &date)
{
    return QDateTime(date.toUTC().date(), QTime(0, 0), Qt::UTC);
}

int dayOffset(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate day = date.toUTC().date();
    if (!today.isValid() || !day.isValid())
        return 0;
    return int(today.daysTo(day));
}

TaskDateBucket bucketForOffset(int offset)
{
    if (offset < 0)
        return TaskDateBucket::overdue;
    if (offset == 0)
        return TaskDateBucket::today;
    if (offset == 1)
        return TaskDateBucket::tomorrow;
    if (offset <= thisWeekLastOffset)
        return TaskDateBucket::thisWeek;
    return TaskDateBucket::later;
}

TaskDateBucket bucket(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    return bucketForOffset(dayOffset(date, now, zone));
}

TaskDateBucket bucket(const JournalTask &task, const QDateTime &now, const QTimeZone &zone)
{
    return bucket(task.scheduledDate, now, zone);
}

bool isOverdue(const JournalTask &task, const QDateTime &now, const QTimeZone &zone)
{
    return !task.isCompleted && dayOffset(task.scheduledDate, now, zone) < 0;
}

QList<ActionListSection> sections(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone)
{
    std::array<QList<JournalTask>, 5> grouped;
    for (const JournalTask &task : tasks) {
        if (task.addedToTodoList && !task.isCompleted)
            grouped[static_cast<std::size_t>(bucket(task, now, zone))].append(task);
    }
    QList<ActionListSection> result;
    for (const TaskDateBucket b : allTaskDateBuckets()) {
        QList<JournalTask> &group = grouped[static_cast<std::size_t>(b)];
        if (group.isEmpty())
            continue;
        sortInListOrder(group);
        result.append(ActionListSection{b, std::move(group)});
    }
    return result;
}

QList<JournalTask> completedToday(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    QList<JournalTask> result;
    for (const JournalTask &task : tasks) {
        if (task.addedToTodoList && task.isCompleted && task.completedAt
            && task.completedAt->toTimeZone(zone).date() == today)
            result.append(task);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const JournalTask &a, const JournalTask &b) { return *a.completedAt < *b.completedAt; });
    return result;
}

QList<JournalTask> dueTodayOrOverdue(const QList<JournalTask> &tasks, const QDateTime &now, const QTimeZone &zone)
{
    QList<JournalTask> result;
    for (const JournalTask &task : tasks) {
        if (task.addedToTodoList && dayOffset(task.scheduledDate, now, zone) <= 0)
            result.append(task);
    }
    return result;
}

QList<JournalTask> openDueTodayOrOverdue(const QList<JournalTask> &tasks, const QDateTime &now,
                                         const QTimeZone &zone)
{
    QList<JournalTask> result = dueTodayOrOverdue(tasks, now, zone);
    result.removeIf([](const JournalTask &task) { return task.isCompleted; });
    sortInListOrder(result);
    return result;
}

QString dueLabel(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const int offset = dayOffset(date, now, zone);
    if (offset == -1)
        return QStringLiteral("Yesterday");
    if (offset == 0)
        return QStringLiteral("Today");
    if (offset == 1)
        return QStringLiteral("Tomorrow");
    const QString locale = DateCoding::CldrDateFormat::currentLocaleId();
    const QString utc = QStringLiteral("UTC");
    if (offset >= 2 && offset <= thisWeekLastOffset)
        return DateCoding::CldrDateFormat::fromTemplate(QStringLiteral("EEE"), locale, utc).format(date);
    return DateCoding::CldrDateFormat::mediumDate(locale, utc).format(date);
}

QString dueLabel(const JournalTask &task, const QDateTime &now, const QTimeZone &zone)
{
    return dueLabel(task.scheduledDate, now, zone);
}

QString dayStamp(const QDateTime &date, const QTimeZone &zone)
{
    return DateCoding::formatInternetDateTime(date.toTimeZone(zone).date().startOfDay(zone));
}

} // namespace TaskDateBuckets

} // namespace quorvel
