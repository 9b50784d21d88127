#pragma once

#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// A note's own copy of its tasks: column generated_tasks of journal_entries, always rewritten whole.
namespace TaskJSONBMirror {

using ReadNote = std::function<QCoro::Task<JournalEntry>(QUuid)>;
using WriteNote = std::function<QCoro::Task<>(QUuid, Json)>;

// The column value: one snake_case object per task (upper-case ids, whole-second UTC instants,
// four priority words); absent optional values leave their keys out.
Json generatedTasksJSON(const QList<JournalTask> &tasks);
// Replaces the first task with the same id, or appends it.
QList<JournalTask> upserting(const JournalTask &task, QList<JournalTask> tasks);
// Drops every task with that id.
QList<JournalTask> removing(const QUuid &taskId, QList<JournalTask> tasks);

// Read the note, put the task into its list, write the whole list back; throws what the calls throw.
QCoro::Task<> mirror(JournalTask task, QUuid noteId, ReadNote read, WriteNote write);
// The same with the task taken out; the list is written back even when nothing was removed.
QCoro::Task<> mirrorDelete(QUuid taskId, QUuid noteId, ReadNote read, WriteNote write);

} // namespace TaskJSONBMirror

} // namespace quorvel
