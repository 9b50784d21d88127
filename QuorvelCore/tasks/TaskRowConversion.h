#pragma once

#include "notes/JournalTask.h"
#include "tasks/JournalTaskDB.h"
#include "tasks/TaskContext.h"

#include <QtCore/QDateTime>

#include <optional>

namespace quorvel {

class Clock;

// journal_tasks rows to tasks: which rows drop, which defaults a missing column gets, how each date reads.
namespace TaskRowConversion {

// The task a row describes; nothing when its "id" is not a UUID. Unknown words and unreadable dates
// never fail a row: they take their defaults.
std::optional<JournalTask> taskFromRow(const JournalTaskDB &row, const Clock &clock);

// Never empty: the day of "scheduled_date" (UTC midnight), else that text as an instant, else
// "created_at", else the clock's now.
QDateTime scheduledDateOfRow(const JournalTaskDB &row, const Clock &clock);

// Instants of task rows ("created_at", "completed_at", "assigned_at"). The database writes fractional
// seconds, so both the whole-second and the fractional form read.
std::optional<QDateTime> readRowInstant(const std::optional<QString> &text);

// Where the task comes from. The hidden project-tasks note ("_project_tasks" tag) is no note to show.
TaskContext contextOf(const JournalTask &task, const std::optional<JournalTaskDB::EmbeddedEntry> &entry);

} // namespace TaskRowConversion

} // namespace quorvel
