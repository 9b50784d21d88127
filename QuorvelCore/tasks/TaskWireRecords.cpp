/*
 * Turns tasks, proposal decisions, to-do checks and note links into the JSON bodies of backend
 * writes. Where a record has a `make`, that step reduces the typed values to wire text (ids, days,
 * instants, priority and quadrant words), and `toJson` then only pairs the members with column
 * names. No state is shared: the current time, new ids and the owner come in as arguments. The
 * letter case of ids belongs to each record: task rows and note links use lower case, the two
 * records of a proposal approval use upper case.
 */
#include "tasks/TaskWireRecords.h"

#include "support/DateCoding.h"
#include "support/UuidText.h"
#include "tasks/ActionItemProposal.h"


namespace quorvel {

namespace {

// Only absence is tested, not `QUuid::isNull()`. A missing id stays missing, so `setOptional`
// leaves its column out instead of sending the text of some placeholder id.
std::optional<QString> lowerIdText(const std::optional<QUuid> &id)
{
    if (!id)
        return std::nullopt;
    return lowerText(*id);
}

} // namespace

// The mapping loses information: minimal and low are both stored as "low", so the column alone
// cannot tell them apart when read back.
QString taskPriorityWord(TaskPriority priority)
{
    return priority == TaskPriority::minimal ? QStringLiteral("low") : toString(priority);
}

std::optional<EisenhowerQuadrant> quadrantFromColumn(QStringView word)
{
    return quadrantFromDbValue(word);
}

QString taskDayText(const QDateTime &date)
{
    return DateCoding::formatDay(date);
}

// Can differ from `taskDayText` for the same instant: 23:30 UTC on 10 March is 10 March there, but
// 11 March here on a device two hours ahead of UTC. The two must not be swapped between tables.
QString deviceDayText(const QDateTime &date)
{
    return DateCoding::deviceDay(date).toString(Qt::ISODate);
}

QString instantText(const QDateTime &date)
{
    return DateCoding::formatInternetDateTime(date);
}

TaskFieldsForPriority taskFieldsForPriority(const QString &suggestedWord)
{
    // Folding the case first lets "High" or "MINIMAL" match the lower-case words below.
    const QString word = suggestedWord.toLower();
    if (word == u"high")
        return {QStringLiteral("high"), QStringLiteral("do_first")};
    if (word == u"low")
        return {QStringLiteral("low"), QStringLiteral("delegate")};
    // Shares the priority "low" with the case above; only the quadrant keeps the two suggestions
    // apart.
    if (word == u"minimal")
        return {QStringLiteral("low"), QStringLiteral("eliminate")};
    // Reached by "medium" and also by an empty or unknown word, so a suggestion never fails to
    // give both fields.
    return {QStringLiteral("medium"), QStringLiteral("schedule")};
}

Json TodoUpdate::toJson() const
{
    return JsonWriter().set("completed", completed).take();
}

// `now` is used only when completing. Completing a task that is already done sends a new time over
// the earlier one.
TaskCompletionPayload TaskCompletionPayload::make(bool completed, const QDateTime &now)
{
    TaskCompletionPayload payload;
    payload.is_completed = completed;
    if (completed)
        payload.completed_at = instantText(now);
    return payload;
}

Json TaskCompletionPayload::toJson() const
{
    return JsonWriter().set("is_completed", is_completed).setOptional("completed_at", completed_at).take();
}

Json TaskTodoListPayload::toJson() const
{
    return JsonWriter().set("added_to_todo_list", added_to_todo_list).take();
}

TaskQuadrantPayload TaskQuadrantPayload::make(EisenhowerQuadrant quadrant)
{
    return TaskQuadrantPayload{dbValue(quadrant)};
}

Json TaskQuadrantPayload::toJson() const
{
    return JsonWriter().set("eisenhower_quadrant", eisenhower_quadrant).take();
}

// The id is the task's own, chosen before the write, so the caller knows the row's id without
// reading it back. The owner comes from `userId`, not from the task. A task without a quadrant
// sends no quadrant column.
TaskCreatePayload TaskCreatePayload::make(const JournalTask &task, const QUuid &userId)
{
    TaskCreatePayload payload;
    payload.id = lowerText(task.id);
    payload.entry_id = lowerIdText(task.entryId);
    payload.user_id = lowerText(userId);
    payload.project_id = lowerIdText(task.projectId);
    payload.title = task.title;
    payload.description = task.description;
    payload.priority = taskPriorityWord(task.priority);
    payload.order = task.order;
    payload.is_completed = task.isCompleted;
    payload.added_to_todo_list = task.addedToTodoList;
    payload.scheduled_date = taskDayText(task.scheduledDate);
    payload.was_auto_added = task.wasAutoAdded;
    if (task.eisenhowerQuadrant)
        payload.eisenhower_quadrant = dbValue(*task.eisenhowerQuadrant);
    return payload;
}

Json TaskCreatePayload::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).setOptional("entry_id", entry_id).set("user_id", user_id);
    writer.setOptional("project_id", project_id).set("title", title).setOptional("description", description);
    writer.set("priority", priority).set("order", order).set("is_completed", is_completed);
    writer.set("added_to_todo_list", added_to_todo_list).set("scheduled_date", scheduled_date);
    writer.set("was_auto_added", was_auto_added).setOptional("eisenhower_quadrant", eisenhower_quadrant);
    return writer.take();
}

JournalTaskPayload JournalTaskPayload::make(const JournalTask &task, const QUuid &userId)
{
    JournalTaskPayload payload;
    payload.id = lowerText(task.id);
    payload.entry_id = lowerIdText(task.entryId);
    payload.user_id = lowerText(userId);
    payload.title = task.title;
    payload.description = task.description;
    payload.priority = taskPriorityWord(task.priority);
    payload.order = task.order;
    payload.is_completed = task.isCompleted;
    payload.added_to_todo_list = task.addedToTodoList;
    // Follows `completedAt` alone, not `isCompleted`: a reopened task that still holds a time
    // sends both false and that time.
    if (task.completedAt)
        payload.completed_at = instantText(*task.completedAt);
    payload.scheduled_date = taskDayText(task.scheduledDate);
    return payload;
}

Json JournalTaskPayload::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).setOptional("entry_id", entry_id).set("user_id", user_id).set("title", title);
    writer.setOptional("description", description).set("priority", priority).set("order", order);
    writer.set("is_completed", is_completed).set("added_to_todo_list", added_to_todo_list);
    writer.setOptional("completed_at", completed_at).set("scheduled_date", scheduled_date);
    return writer.take();
}

// `priorityWord` alone decides priority and quadrant; the proposal supplies the note id and the
// fallback texts. With "minimal" the row gets priority "low" and quadrant "eliminate". Order,
// completion and the to-do flag keep the defaults of the struct.
TaskInsert TaskInsert::make(const QUuid &newTaskId, const ActionItemProposal &proposal, const QUuid &userId,
                            const QString &priorityWord, const QDateTime &dueDate,
                            const std::optional<QString> &title, const std::optional<QString> &description)
{
    const TaskFieldsForPriority fields = taskFieldsForPriority(priorityWord);
    TaskInsert insert;
    insert.id = upperText(newTaskId);
    insert.entry_id = upperText(proposal.entryId);
    insert.user_id = upperText(userId);
    insert.title = title.value_or(proposal.title);
    // No value means "not edited" and falls back to the proposal's text, while an empty string
    // counts as given and replaces it. The title above follows the same rule.
    insert.description = description ? description : proposal.description;
    insert.priority = fields.priority;
    insert.scheduled_date = taskDayText(dueDate);
    insert.eisenhower_quadrant = fields.quadrant;
    return insert;
}

Json TaskInsert::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).set("entry_id", entry_id).set("user_id", user_id).set("title", title);
    writer.setOptional("description", description).set("priority", priority).set("order", order);
    writer.set("is_completed", is_completed).set("added_to_todo_list", added_to_todo_list);
    writer.set("scheduled_date", scheduled_date).set("eisenhower_quadrant", eisenhower_quadrant);
    return writer.take();
}

// `taskId` has to be the id given to `TaskInsert::make`, or the proposal would name a different
// row. The status word comes from the member's default.
ProposalApprovalUpdate ProposalApprovalUpdate::make(const QUuid &taskId, const QDateTime &now)
{
    ProposalApprovalUpdate update;
    update.task_id = upperText(taskId);
    update.reviewed_at = instantText(now);
    return update;
}

Json ProposalApprovalUpdate::toJson() const
{
    return JsonWriter().set("status", status).set("task_id", task_id).set("reviewed_at", reviewed_at).take();
}

// Sends no `task_id`, so a dismissal leaves that column untouched.
ProposalDismissalUpdate ProposalDismissalUpdate::make(const QDateTime &now)
{
    ProposalDismissalUpdate update;
    update.reviewed_at = instantText(now);
    return update;
}

Json ProposalDismissalUpdate::toJson() const
{
    return JsonWriter().set("status", status).set("reviewed_at", reviewed_at).take();
}

ReferenceInsert ReferenceInsert::make(const QUuid &id, const QUuid &userId, const QUuid &sourceEntryId,
                                      const QUuid &targetEntryId)
{
    // Filled by position with four strings of one type: reordering the members in the struct would
    // still compile but swap source and target.
    return ReferenceInsert{lowerText(id), lowerText(userId), lowerText(sourceEntryId), lowerText(targetEntryId)};
}

Json ReferenceInsert::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).set("user_id", user_id).set("source_entry_id", source_entry_id);
    writer.set("target_entry_id", target_entry_id);
    return writer.take();
}

} // namespace quorvel
