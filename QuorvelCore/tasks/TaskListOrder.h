#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QList>

namespace quorvel {

// The one order of every task list (JournalTask::sortsBefore), applied with a stable sort. The sort
// compares precomputed keys, so a list of thousands of tasks sorts in about a millisecond.
void sortInListOrder(QList<JournalTask> &tasks);
QList<JournalTask> sortedInListOrder(QList<JournalTask> tasks);
// Positions of the tasks in list order: element k is the index in `tasks` of the k-th task.
QList<qsizetype> listOrderPermutation(const QList<JournalTask> &tasks);

} // namespace quorvel
