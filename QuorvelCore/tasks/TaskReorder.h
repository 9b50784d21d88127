#pragma once

#include "notes/JournalTask.h"
#include "tasks/TaskDateBucket.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// The rank arithmetic of a drop in the Actions list. Ranks order the open to-do tasks of one UTC day,
// smaller first; fresh ranks are spaced `gap` apart and a drop takes the midpoint of its neighbours.
namespace TaskReorder {

inline constexpr double gap = 1024.0;
// Neighbouring ranks closer than this call for renumbering their day.
inline constexpr double minimumSpacing = 0.000001;

struct RankAssignment
{
    QUuid id;
    double rank = 0;

    friend bool operator==(const RankAssignment &, const RankAssignment &) = default;
};

struct Placement
{
    double rank = 0;
    // The target day (UTC midnight), only when it differs from the moved task's day.
    std::optional<QDateTime> scheduledDate;
    // Ranks other tasks of the target day must get first, in the day's order.
    QList<RankAssignment> backfill;

    friend bool operator==(const Placement &, const Placement &) = default;
};

// One drop: `groupTasks` is the target group as shown without the moved task, `dropIndex` the
// position before which it lands, `openTasks` the open to-do tasks, `now` today and `zone` the user's
// calendar.
Placement placement(const JournalTask &moved, TaskDateBucket target, const QList<JournalTask> &groupTasks,
                    int dropIndex, const QList<JournalTask> &openTasks, const QDateTime &now, const QTimeZone &zone);
// The same, where `dayTasks` answers the open to-do tasks of one UTC day (given as its midnight) other
// than the moved one, in list order: a caller that keeps its tasks in order finds them without
// looking at every task.
using DayTasks = std::function<QList<JournalTask>(const QDateTime &day)>;
Placement placement(const JournalTask &moved, TaskDateBucket target, const QList<JournalTask> &groupTasks,
                    int dropIndex, const DayTasks &dayTasks, const QDateTime &now, const QTimeZone &zone);
double rankBetween(std::optional<double> before, std::optional<double> after);
double initialRank(int position);
// 0, 1024, 2048, … for `count` tasks; empty below 1.
QList<double> evenRanks(int count);
// At least two ranks of which two neighbours (sorted) are closer than minimumSpacing.
bool needsRenumbering(QList<double> ranks);
// The local day of `date` in `zone` as UTC midnight: the form in which scheduledDate keeps a day.
QDateTime dayKey(const QDateTime &date, const QTimeZone &zone);

} // namespace TaskReorder

} // namespace quorvel
