#pragma once

#include "models/JournalTask.h"

#include <QtCore/QList>

namespace quorvel {

// The one order of every task list (JournalTask::sortsBefore), applied with a stable sort.
void sortInListOrder(QList<JournalTask> &tasks);
QList<JournalTask> sortedInListOrder(QList<JournalTask> tasks);

} // namespace quorvel
