/*
 * Reduces each task to a TaskOrderKey once and compares only those keys, both for a single
 * sortsBefore and for sorting whole lists. The sort works on positions; sortInListOrder then moves
 * the tasks into that order. A new ordering criterion needs both a field filled in `of` and a
 * comparison in operator<, at the matching place.
 */
#include "tasks/TaskListOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace quorvel {

TaskOrderKey TaskOrderKey::of(const JournalTask &task)
{
    // The eight bytes are folded with the first as the most significant, so comparing the number
    // gives the same result as comparing the bytes from left to right.
    quint64 tail = 0;
    for (uchar byte : task.id.data4)
        tail = tail << 8 | byte;
    TaskOrderKey key{};
    key.completed = task.isCompleted;
    key.id = {task.id.data1, task.id.data2, task.id.data3, tail};
    if (task.isCompleted) {
        // A completed task without a time gets the smallest value and so lands after all dated
        // ones, as newer times come first.
        key.completedMs = task.completedAt ? task.completedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        return key;
    }
    key.scheduledMs = task.scheduledDate.toMSecsSinceEpoch();
    // The 0 stored for a missing rank is never weighed against a real rank, because `unranked` is
    // compared first: a task ranked 0 precedes one without a rank.
    key.unranked = !task.listRank;
    key.rank = task.listRank.value_or(0);
    key.quadrant = int(task.effectiveQuadrant());
    key.priority = int(task.priority);
    key.order = task.order;
    return key;
}

bool TaskOrderKey::operator<(const TaskOrderKey &other) const
{
    if (completed != other.completed)
        return !completed;
    if (completed) {
        if (completedMs != other.completedMs)
            return completedMs > other.completedMs; // newest first
    } else {
        if (scheduledMs != other.scheduledMs)
            return scheduledMs < other.scheduledMs;
        if (unranked != other.unranked)
            return !unranked;
        if (rank != other.rank)
            return rank < other.rank;
        if (quadrant != other.quadrant)
            return quadrant < other.quadrant;
        if (priority != other.priority)
            return priority < other.priority;
        if (order != other.order)
            return order < other.order;
    }
    // The id settles full ties, so only tasks with equal ids can compare as equal; the stable sort
    // leaves those in their input order.
    return id < other.id;
}

bool JournalTask::sortsBefore(const JournalTask &other) const
{
    return TaskOrderKey::of(*this) < TaskOrderKey::of(other);
}

QList<qsizetype> listOrderPermutation(const QList<JournalTask> &tasks)
{
    std::vector<TaskOrderKey> keys;
    keys.reserve(std::size_t(tasks.size()));
    for (const JournalTask &task : tasks)
        keys.push_back(TaskOrderKey::of(task));
    // Sorts indices, not tasks. Example: tasks that belong in the order A, B, C but arrive as B,
    // C, A give 2, 0, 1.
    QList<qsizetype> positions(tasks.size());
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    std::stable_sort(positions.begin(), positions.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    return positions;
}

void sortInListOrder(QList<JournalTask> &tasks)
{
    const QList<qsizetype> positions = listOrderPermutation(tasks);
    bool unchanged = true;
    for (qsizetype k = 0; k < positions.size() && unchanged; ++k)
        unchanged = positions[k] == k;
    // A list already in order is left untouched, so a QList sharing its data is not detached.
    if (unchanged)
        return;
    QList<JournalTask> sorted;
    sorted.reserve(tasks.size());
    for (const qsizetype from : positions)
        sorted.append(std::move(tasks[from]));
    tasks = std::move(sorted);
}

QList<JournalTask> sortedInListOrder(QList<JournalTask> tasks)
{
    sortInListOrder(tasks);
    return tasks;
}

} // namespace quorvel
