/*
 * Turns a journal_tasks row, whose ids and dates are text, into a JournalTask, and derives
 * separately which note and project a task is shown under. An unreadable row id is the one thing
 * that rejects a row; unreadable optional ids and dates are left empty. scheduledDate is filled in
 * every case through a chain of fallbacks ending at the given clock.
 */
#include "tasks/TaskRowConversion.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/PostgresTimestamp.h"
#include "support/UuidText.h"
#include "tasks/TaskWireRecords.h"

namespace quorvel::TaskRowConversion {

namespace {

std::optional<QUuid> readId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parseUuidText(*text);
}

} // namespace

std::optional<QDateTime> readRowInstant(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Both spellings of an instant are accepted, without and with fractional seconds; text that
    // fits neither gives no date.
    if (auto date = DateCoding::parseInternetDateTime(*text))
        return date;
    return DateCoding::parseInternetDateTimeWithFraction(*text);
}

QDateTime scheduledDateOfRow(const JournalTaskDB &row, const Clock &clock)
{
    // A bare day is tried before a full instant. If the column is empty or fits neither, the
    // creation time stands in, and after that the present time, in which case the same row can
    // give another date on each read.
    if (row.scheduled_date) {
        if (auto day = DateCoding::parseDay(*row.scheduled_date))
            return *day;
        if (auto instant = readRowInstant(row.scheduled_date))
            return *instant;
    }
    if (auto created = readRowInstant(row.created_at))
        return *created;
    return clock.now();
}

std::optional<JournalTask> taskFromRow(const JournalTaskDB &row, const Clock &clock)
{
    // No task can exist without an id, so the caller gets nothing for such a row and has to skip
    // it.
    const std::optional<QUuid> id = parseUuidText(row.id);
    if (!id)
        return std::nullopt;

    JournalTask task;
    task.id = *id;
    task.entryId = readId(row.entry_id);
    task.projectId = readId(row.project_id);
    task.title = row.title;
    task.description = row.description;
    task.isCompleted = row.is_completed;
    task.addedToTodoList = row.added_to_todo_list;
    task.completedAt = readRowInstant(row.completed_at);
    // An unknown priority word becomes medium and does not cost the task.
    task.priority = parseTaskPriority(row.priority).value_or(TaskPriority::medium);
    task.order = row.order;
    task.scheduledDate = scheduledDateOfRow(row, clock);
    task.createdAt = readRowInstant(row.created_at);
    task.wasAutoAdded = row.was_auto_added.value_or(false);
    if (row.eisenhower_quadrant)
        task.eisenhowerQuadrant = quadrantFromColumn(*row.eisenhower_quadrant);
    task.listRank = row.list_rank;
    task.remindAt = parseServerTimestamp(row.remind_at);
    task.remindedAt = parseServerTimestamp(row.reminded_at);
    task.isRecurring = row.is_recurring.value_or(false);
    if (row.recurrence_frequency)
        task.recurrenceFrequency = parseRecurrenceFrequency(*row.recurrence_frequency);
    task.parentTaskId = readId(row.parent_task_id);
    if (row.recurrence_end_date)
        task.recurrenceEndDate = DateCoding::parseDay(*row.recurrence_end_date);
    task.assignedToUserId = readId(row.assigned_to_user_id);
    task.assignedAt = readRowInstant(row.assigned_at);
    task.assignedByUserId = readId(row.assigned_by_user_id);
    // The row's user is the owner, who may be someone other than the assignee.
    task.ownerUserId = parseUuidText(row.user_id);
    return task;
}

TaskContext contextOf(const JournalTask &task, const std::optional<JournalTaskDB::EmbeddedEntry> &entry)
{
    std::optional<QUuid> entryProject;
    bool isProjectTaskHolder = false;
    std::optional<QString> entryTitle;
    if (entry) {
        entryProject = readId(entry->project_id);
        // A note without any tags counts as an ordinary note.
        isProjectTaskHolder = entry->tags && entry->tags->contains(TaskContext::projectTasksTag);
        entryTitle = entry->title;
    }
    TaskContext context;
    // The task's own project wins over that of its note; both may be missing.
    context.projectId = task.projectId ? task.projectId : entryProject;
    // A note carrying the project-tasks tag still supplies its project but is not named as the
    // source. Example: a task without a project, in such a note of project P, gets P with no note
    // id or title. Without an embedded note the task's entryId is kept and the title stays empty.
    if (!isProjectTaskHolder) {
        context.entryId = task.entryId;
        context.entryTitle = entryTitle;
    }
    return context;
}

} // namespace quorvel::TaskRowConversion
