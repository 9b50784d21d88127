/*
 * Works out what a drop changes: the moved task's day, its rank, and the ranks other tasks need
 * first. placement picks the target day, finds the slot in that day's full list and takes the rank
 * from the neighbours there. Nothing is written here. The new rank is computed against the
 * backfilled numbers, so it fits only once the backfill is applied too.
 */
#include "tasks/TaskReorder.h"

#include "tasks/TaskListOrder.h"

#include <algorithm>

namespace quorvel::TaskReorder {

namespace {

QDateTime targetDay(const JournalTask &moved, TaskDateBucket target, const JournalTask *before,
                    const JournalTask *after, const QDateTime &now, const QTimeZone &zone)
{
    switch (target) {
    // A drop among overdue tasks moves the task to today, not to a past day.
    case TaskDateBucket::overdue:
    case TaskDateBucket::today:
        return dayKey(now, zone);
    case TaskDateBucket::tomorrow:
        return dayKey(now.toTimeZone(zone).addDays(1), zone);
    case TaskDateBucket::thisWeek:
    case TaskDateBucket::later:
        break;
    }
    // These groups name no single day, so the day comes from a neighbour: first the task after the
    // slot, then the one before. In an empty group the moved task keeps its own day.
    const JournalTask &neighbour = after ? *after : before ? *before : moved;
    return TaskDateBuckets::startOfUtcDay(neighbour.scheduledDate);
}

qsizetype indexIn(const QList<JournalTask> &dayList, const JournalTask *task, const QDateTime &day)
{
    // A neighbour on another day cannot anchor the slot; it gives -1 just like a missing one.
    if (!task || TaskDateBuckets::startOfUtcDay(task->scheduledDate) != day)
        return -1;
    for (qsizetype k = 0; k < dayList.size(); ++k) {
        if (dayList[k].id == task->id)
            return k;
    }
    return -1;
}

} // namespace

Placement placement(const JournalTask &moved, TaskDateBucket target, const QList<JournalTask> &groupTasks,
                    int dropIndex, const QList<JournalTask> &openTasks, const QDateTime &now, const QTimeZone &zone)
{
    // The moved task is left out so that its old rank does not influence the new one. The sort is
    // required, since placement reads the list by position.
    const DayTasks dayTasks = [&openTasks, &moved](const QDateTime &day) {
        QList<JournalTask> dayList;
        for (const JournalTask &task : openTasks) {
            if (task.id != moved.id && task.addedToTodoList && !task.isCompleted
                && TaskDateBuckets::startOfUtcDay(task.scheduledDate) == day)
                dayList.append(task);
        }
        sortInListOrder(dayList);
        return dayList;
    };
    return placement(moved, target, groupTasks, dropIndex, dayTasks, now, zone);
}

Placement placement(const JournalTask &moved, TaskDateBucket target, const QList<JournalTask> &groupTasks,
                    int dropIndex, const DayTasks &dayTasks, const QDateTime &now, const QTimeZone &zone)
{
    const qsizetype count = groupTasks.size();
    // Only j is capped at the end. Example with three tasks: dropIndex 9 gives j = 3, so `before`
    // is the third task and `after` is null; a negative index acts as 0.
    const qsizetype i = std::max(dropIndex, 0);
    const qsizetype j = std::min(i, count);
    const JournalTask *before = j > 0 ? &groupTasks[j - 1] : nullptr;
    const JournalTask *after = i < count ? &groupTasks[i] : nullptr;

    const QDateTime day = targetDay(moved, target, before, after, now, zone);
    Placement result;
    if (TaskDateBuckets::startOfUtcDay(moved.scheduledDate) != day)
        result.scheduledDate = day;

    const QList<JournalTask> dayList = dayTasks(day);
    const qsizetype n = dayList.size();

    // p is the slot in the day's list, from 0 to n, which can differ from the slot in the group.
    // In the overdue group, for instance, neighbours lie on past days while the target is today:
    // the task goes first if another follows the drop, otherwise last.
    qsizetype p = 0;
    if (const qsizetype k = indexIn(dayList, after, day); k >= 0)
        p = k;
    else if (const qsizetype k = indexIn(dayList, before, day); k >= 0)
        p = k + 1;
    else
        p = after ? 0 : n;

    QList<double> ranks;
    // One task without a rank renumbers the whole day; an empty day counts as fully ranked.
    const bool fullyRanked = std::all_of(dayList.cbegin(), dayList.cend(),
                                         [](const JournalTask &task) { return task.listRank.has_value(); });
    if (fullyRanked) {
        for (const JournalTask &task : dayList)
            ranks.append(*task.listRank);
    } else {
        ranks = evenRanks(int(n));
        for (qsizetype k = 0; k < n; ++k) {
            // Only ranks that change are listed. Example: 0, 5000 and none become 0, 1024 and
            // 2048, so the second and third tasks are backfilled.
            if (dayList[k].listRank != ranks[k])
                result.backfill.append(RankAssignment{dayList[k].id, ranks[k]});
        }
    }

    // With ranks 0 and 1024, slot 0 gives -1024, slot 1 gives 512 and slot 2 gives 2048; ranks may
    // therefore be negative.
    if (n == 0)
        result.rank = 0;
    else if (p == 0)
        result.rank = ranks.first() - gap;
    else if (p == n)
        result.rank = ranks.last() + gap;
    else
        result.rank = (ranks[p - 1] + ranks[p]) * 0.5;
    return result;
}

double rankBetween(std::optional<double> before, std::optional<double> after)
{
    if (before && after)
        return (*before + *after) * 0.5;
    if (after)
        return *after - gap;
    if (before)
        return *before + gap;
    return 0;
}

double initialRank(int position)
{
    return position * gap;
}

QList<double> evenRanks(int count)
{
    QList<double> ranks;
    for (int k = 0; k < count; ++k)
        ranks.append(initialRank(k));
    return ranks;
}

bool needsRenumbering(QList<double> ranks)
{
    if (ranks.size() < 2)
        return false;
    std::sort(ranks.begin(), ranks.end());
    // Equal ranks count as too close. Each midpoint halves the distance, so 30 drops in a row into
    // one 1024-wide slot can bring it below minimumSpacing.
    for (qsizetype k = 1; k < ranks.size(); ++k) {
        if (ranks[k] - ranks[k - 1] < minimumSpacing)
            return true;
    }
    return false;
}

QDateTime dayKey(const QDateTime &date, const QTimeZone &zone)
{
    return TaskDateBuckets::dayKey(date, zone);
}

} // namespace quorvel::TaskReorder
