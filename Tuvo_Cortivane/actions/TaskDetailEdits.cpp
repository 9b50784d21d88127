/*
 * Turns a stored task into an editable draft, a draft back into a sparse write, and merges either
 * of them field by field. `TaskDetailDraft::of` fills the editors, `TaskDetailWrite::diff` finds
 * what differs from the task, and `onlyEdited` then removes what the user left alone; `withWrite`
 * goes the other way and lays a write over a draft. The per-field helpers let a caller loop over
 * `taskDetailFields` instead of naming members. The functions keep no state and work on what they
 * are passed.
 */
#include "TaskDetailEdits.h"

#include "tasks/TaskReorder.h"

#include <QtCore/QTimeZone>

namespace quorvel {

namespace {

// Whitespace-only notes become none, so an absent description, "" and "  " compare as equal.
std::optional<QString> notesOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A missing context and a context without a project both give none; callers that must tell them
// apart have to look at the context itself.
std::optional<QUuid> projectOf(const std::optional<TaskContext> &context)
{
    return context ? context->projectId : std::nullopt;
}

} // namespace

TaskDetailDraft TaskDetailDraft::of(const JournalTask &task, const std::optional<TaskContext> &context)
{
    return TaskDetailDraft{task.title, task.description.value_or(QString()), task.scheduledDate.toUTC().date(),
                           task.priority, task.effectiveQuadrant(), projectOf(context)};
}

TaskDetailWrite TaskDetailWrite::diff(const JournalTask &task, const std::optional<TaskContext> &context,
                                      const TaskDetailDraft &draft)
{
    TaskDetailWrite write;
    const QString title = draft.title.trimmed();
    // A blank title is not written, so clearing the editor leaves the stored title in place.
    if (!title.isEmpty() && title != task.title)
        write.title = title;
    const std::optional<QString> notes = notesOf(draft.description);
    // A stored empty string counts as no notes, as in `notesOf`. The stored text is not trimmed,
    // though, so stored " milk " differs from an untouched editor here; `onlyEdited` drops that
    // difference.
    const std::optional<QString> current =
        task.description && !task.description->isEmpty() ? task.description : std::nullopt;
    // The outer optional says the field is written, the inner one holds the value: set but empty
    // inside means the notes are cleared.
    if (notes != current)
        write.description = FieldChange<QString>(std::in_place, notes);
    // Noon lies well inside the picked day and both zones are UTC, so the local zone cannot move
    // the key to a neighbouring day.
    if (draft.day.isValid() && draft.day != task.scheduledDate.toUTC().date())
        write.scheduledDate = TaskReorder::dayKey(QDateTime(draft.day, QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
    if (draft.priority != task.priority)
        write.priority = draft.priority;
    // Compared with the context's project, the same source `of` filled the draft from, not with
    // the task record's own.
    if (draft.projectId != projectOf(context))
        write.projectId = FieldChange<QUuid>(std::in_place, draft.projectId);
    if (draft.quadrant != task.effectiveQuadrant())
        write.quadrant = draft.quadrant;
    return write;
}

TaskDetailDraft withWrite(TaskDetailDraft draft, const TaskDetailWrite &write)
{
    if (write.title)
        draft.title = *write.title;
    if (write.description)
        draft.description = write.description->value_or(QString());
    // An invalid date in the write is ignored, and the draft keeps its day.
    if (write.scheduledDate && write.scheduledDate->isValid())
        draft.day = write.scheduledDate->toUTC().date();
    if (write.priority)
        draft.priority = *write.priority;
    // Copies the inner optional, so a write that clears the project leaves the draft without one.
    if (write.projectId)
        draft.projectId = *write.projectId;
    if (write.quadrant)
        draft.quadrant = *write.quadrant;
    return draft;
}

bool sameField(const TaskDetailDraft &a, const TaskDetailDraft &b, TaskDetailField field)
{
    switch (field) {
    case TaskDetailField::title:
        return a.title.trimmed() == b.title.trimmed();
    case TaskDetailField::description:
        return notesOf(a.description) == notesOf(b.description);
    case TaskDetailField::day:
        return a.day == b.day;
    case TaskDetailField::priority:
        return a.priority == b.priority;
    case TaskDetailField::quadrant:
        return a.quadrant == b.quadrant;
    case TaskDetailField::project:
        return a.projectId == b.projectId;
    }
    return true;
}

void takeField(TaskDetailDraft &into, const TaskDetailDraft &from, TaskDetailField field)
{
    switch (field) {
    case TaskDetailField::title:
        into.title = from.title;
        break;
    case TaskDetailField::description:
        into.description = from.description;
        break;
    case TaskDetailField::day:
        into.day = from.day;
        break;
    case TaskDetailField::priority:
        into.priority = from.priority;
        break;
    case TaskDetailField::quadrant:
        into.quadrant = from.quadrant;
        break;
    case TaskDetailField::project:
        into.projectId = from.projectId;
        break;
    }
}

// Keeps a task record in step with a draft when a field is refreshed, so the quadrant is the
// stored column and not the effective one.
void takeField(JournalTask &into, const JournalTask &from, TaskDetailField field)
{
    switch (field) {
    case TaskDetailField::title:
        into.title = from.title;
        break;
    case TaskDetailField::description:
        into.description = from.description;
        break;
    case TaskDetailField::day:
        into.scheduledDate = from.scheduledDate;
        break;
    case TaskDetailField::priority:
        into.priority = from.priority;
        break;
    case TaskDetailField::quadrant:
        into.eisenhowerQuadrant = from.eisenhowerQuadrant;
        break;
    case TaskDetailField::project:
        into.projectId = from.projectId;
        break;
    }
}

namespace {

// Calls `visit` with the member of TaskDetailWrite that writes `field`.
template <class Visit>
auto onWriteMember(TaskDetailField field, Visit visit)
{
    // The members differ in type, so `visit` must be generic, yet it has to return the same type
    // for each of them or the deduced return type fails to compile.
    switch (field) {
    case TaskDetailField::title:
        return visit(&TaskDetailWrite::title);
    case TaskDetailField::description:
        return visit(&TaskDetailWrite::description);
    case TaskDetailField::day:
        return visit(&TaskDetailWrite::scheduledDate);
    case TaskDetailField::priority:
        return visit(&TaskDetailWrite::priority);
    case TaskDetailField::quadrant:
        return visit(&TaskDetailWrite::quadrant);
    case TaskDetailField::project:
        return visit(&TaskDetailWrite::projectId);
    }
    return visit(&TaskDetailWrite::title);
}

} // namespace

bool writesField(const TaskDetailWrite &write, TaskDetailField field)
{
    // Tests the outer optional, so a write that clears the notes or the project counts as writing
    // it.
    return onWriteMember(field, [&write](auto member) { return (write.*member).has_value(); });
}

void dropField(TaskDetailWrite &write, TaskDetailField field)
{
    // Resetting the outer optional means "do not write", not "clear".
    onWriteMember(field, [&write](auto member) { (write.*member).reset(); });
}

// Example: the sheet was filled with priority low, the store has since moved to high, and the user
// edited the title. `diff` reports both title and priority, but the priority editor still equals
// `shown`, so just the title is written.
TaskDetailWrite onlyEdited(TaskDetailWrite write, const TaskDetailDraft &shown, const TaskDetailDraft &draft)
{
    for (TaskDetailField field : taskDetailFields) {
        if (sameField(shown, draft, field))
            dropField(write, field);
    }
    return write;
}

} // namespace quorvel
