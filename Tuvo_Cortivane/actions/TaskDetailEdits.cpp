#include "TaskDetailEdits.h"

#include "tasks/TaskReorder.h"

#include <QtCore/QTimeZone>

namespace quorvel {

namespace {

std::optional<QString> notesOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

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
    if (!title.isEmpty() && title != task.title)
        write.title = title;
    const std::optional<QString> notes = notesOf(draft.description);
    const std::optional<QString> current =
        task.description && !task.description->isEmpty() ? task.description : std::nullopt;
    if (notes != current)
        write.description = FieldChange<QString>(std::in_place, notes);
    if (draft.day.isValid() && draft.day != task.scheduledDate.toUTC().date())
        write.scheduledDate = TaskReorder::dayKey(QDateTime(draft.day, QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
    if (draft.priority != task.priority)
        write.priority = draft.priority;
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
    if (write.scheduledDate && write.scheduledDate->isValid())
        draft.day = write.scheduledDate->toUTC().date();
    if (write.priority)
        draft.priority = *write.priority;
    if (write.projectId)
        draft.projectId = *write.projectId;
    if (write.quadrant)
        draft.quadrant = *write.quadrant;
    return draft;
}

} // namespace quorvel
