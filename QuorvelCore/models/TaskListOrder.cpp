/*
 * Decides the order of journal tasks in lists: one comparison ranks two tasks, and the two sort
 * functions pass it to a stable sort, in place or on a copy. Open tasks come before completed
 * ones, and each group then has its own chain of tie-breakers. Both chains end at the id.
 */
#include "models/TaskListOrder.h"

#include "support/UuidText.h"

#include <algorithm>
#include <limits>

namespace quorvel {

bool JournalTask::sortsBefore(const JournalTask &other) const
{
    if (isCompleted != other.isCompleted)
        return !isCompleted;
    if (isCompleted) {
        // A missing completion time counts as the distant past; equal times fall through to the ids.
        const qint64 mine = completedAt ? completedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        // Two completed tasks without a time get the same minimum here, so the ids decide between
        // them.
        const qint64 theirs = other.completedAt ? other.completedAt->toMSecsSinceEpoch()
                                                : std::numeric_limits<qint64>::min();
        // Newest completion first: 2000 ms sorts ahead of 1000 ms, and a task without a time goes
        // last.
        if (mine != theirs)
            return mine > theirs;
    } else {
        if (scheduledDate != other.scheduledDate)
            return scheduledDate < other.scheduledDate;
        // Ranked tasks precede unranked ones. Past this test both have a rank or neither does, so
        // checking one side is enough before both are dereferenced.
        if (listRank.has_value() != other.listRank.has_value())
            return listRank.has_value();
        if (listRank && *listRank != *other.listRank)
            return *listRank < *other.listRank;
        const EisenhowerQuadrant quadrant = effectiveQuadrant();
        const EisenhowerQuadrant otherQuadrant = other.effectiveQuadrant();
        if (quadrant != otherQuadrant)
            return quadrant < otherQuadrant;
        if (priority != other.priority)
            return priority < other.priority;
        if (order != other.order)
            return order < other.order;
    }
    // Equal ids give false both ways, which keeps this the strict ordering that std::stable_sort
    // requires.
    return upperText(id) < upperText(other.id);
}

void sortInListOrder(QList<JournalTask> &tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const JournalTask &a, const JournalTask &b) { return a.sortsBefore(b); });
}

QList<JournalTask> sortedInListOrder(QList<JournalTask> tasks)
{
    sortInListOrder(tasks);
    return tasks;
}

} // namespace quorvel
