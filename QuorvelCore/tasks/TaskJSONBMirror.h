#pragma once

#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// A note's own copy of its tasks: column generated_tasks of journal_entries, written whole but only over
// the version of the note it was read from.
namespace TaskJSONBMirror {

using ReadNote = std::function<QCoro::Task<JournalEntry>(QUuid)>;
// Writes the columns only while the row's "updated_at" is the text given (unconditionally without one); a
// row changed since fails with BackendErrorKind::noRowChanged.
using WriteNote = std::function<QCoro::Task<>(QUuid, std::optional<QString> ifUpdatedAt, Json)>;
// The note's list as read, and the row's version then (invalid: a store that keeps no versions).
struct ListRead
{
    QList<JournalTask> tasks;
    QDateTime updatedAt;
};
// One change of the list, applied again to the list as another device left it.
using ListEdit = std::function<void(QList<JournalTask> &)>;

// The column value: one snake_case object per task (upper-case ids, whole-second UTC instants,
// four priority words); absent optional values leave their keys out.
Json generatedTasksJSON(const QList<JournalTask> &tasks);
// Replaces the first task with the same id, or appends it.
QList<JournalTask> upserting(const JournalTask &task, QList<JournalTask> tasks);
// Drops every task with that id.
QList<JournalTask> removing(const QUuid &taskId, QList<JournalTask> tasks);

// Writes `tasks` (the list read, changed by `edit`) with "updated_at" = now() only over the version read.
// Changed elsewhere meanwhile, the note is read again and `edit` applied to its list, so another device's
// tasks, names and ticks stay; a list unchanged whose version only reads to another precision is written
// without the filter. Other failures, and a refusal after a few rounds, are thrown unchanged.
QCoro::Task<> writeOverRead(QUuid noteId, QList<JournalTask> tasks, ListRead read, ListEdit edit, ReadNote readNote,
                            WriteNote write, std::function<QString()> now);

// Read the note, put the task into its list, write the list back over the version read; throws what the
// calls throw.
QCoro::Task<> mirror(JournalTask task, QUuid noteId, ReadNote read, WriteNote write, std::function<QString()> now);
// The same with the task taken out; the list is written back even when nothing was removed.
QCoro::Task<> mirrorDelete(QUuid taskId, QUuid noteId, ReadNote read, WriteNote write, std::function<QString()> now);

} // namespace TaskJSONBMirror

} // namespace quorvel
