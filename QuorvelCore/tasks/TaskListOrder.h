#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QList>

#include <tuple>

namespace quorvel {

// Everything the list order reads of a task, as plain numbers: `a < b` exactly when
// a.sortsBefore(b) for the tasks they came from. Open tasks ignore the completion fields and
// completed tasks the open ones, so both can sit in one key.
struct TaskOrderKey
{
    bool completed = false;
    qint64 completedMs = 0;
    qint64 scheduledMs = 0;
    bool unranked = false;
    double rank = 0;
    int quadrant = 0;
    int priority = 0;
    qint64 order = 0;
    // The id in the order of its upper-case text: fixed-width hexadecimal compares like the numbers.
    std::tuple<uint, ushort, ushort, quint64> id;

    static TaskOrderKey of(const JournalTask &task);
    bool operator<(const TaskOrderKey &other) const;
};

// The one order of every task list (JournalTask::sortsBefore), applied with a stable sort. The sort
// compares precomputed keys, so a list of thousands of tasks sorts in about a millisecond.
void sortInListOrder(QList<JournalTask> &tasks);
QList<JournalTask> sortedInListOrder(QList<JournalTask> tasks);
// Positions of the tasks in list order: element k is the index in `tasks` of the k-th task.
QList<qsizetype> listOrderPermutation(const QList<JournalTask> &tasks);

} // namespace quorvel
