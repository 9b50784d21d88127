#pragma once

#include "notes/EisenhowerQuadrant.h"
#include "notes/JournalTask.h"
#include "tasks/FieldChange.h"
#include "tasks/TaskContext.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The six edited fields of the detail sheet. The day is the task's stored (UTC) calendar day, so the
// picker shows the day the task is due in every zone.
struct TaskDetailDraft
{
    QString title;
    QString description;
    QDate day;
    TaskPriority priority = TaskPriority::medium;
    EisenhowerQuadrant quadrant = EisenhowerQuadrant::q2;
    std::optional<QUuid> projectId;

    // The task's values; the project is the context's, not the task record's own.
    static TaskDetailDraft of(const JournalTask &task, const std::optional<TaskContext> &context);
};

// What Done writes: only the fields that changed.
struct TaskDetailWrite
{
    std::optional<QString> title;
    FieldChange<QString> description;
    // The picked day as its UTC midnight, the form a task keeps its day in.
    std::optional<QDateTime> scheduledDate;
    std::optional<TaskPriority> priority;
    FieldChange<QUuid> projectId;
    std::optional<EisenhowerQuadrant> quadrant;

    bool changesDetails() const { return title || description || scheduledDate || priority || projectId; }
    bool isEmpty() const { return !changesDetails() && !quadrant; }

    static TaskDetailWrite diff(const JournalTask &task, const std::optional<TaskContext> &context,
                                const TaskDetailDraft &draft);
};

// The draft with the fields `write` changes set to their written values (an edit still owed, shown over
// the task's stored values).
TaskDetailDraft withWrite(TaskDetailDraft draft, const TaskDetailWrite &write);

// One editor of the sheet.
enum class TaskDetailField { title, description, day, priority, quadrant, project };
inline constexpr TaskDetailField taskDetailFields[] = {TaskDetailField::title,    TaskDetailField::description,
                                                       TaskDetailField::day,      TaskDetailField::priority,
                                                       TaskDetailField::quadrant, TaskDetailField::project};

// Whether the two drafts hold the same value of `field` as Done compares it (the title and notes trimmed).
bool sameField(const TaskDetailDraft &a, const TaskDetailDraft &b, TaskDetailField field);
void takeField(TaskDetailDraft &into, const TaskDetailDraft &from, TaskDetailField field);
// The task record's own column of `field` (the project the record's, the quadrant as stored).
void takeField(JournalTask &into, const JournalTask &from, TaskDetailField field);
bool writesField(const TaskDetailWrite &write, TaskDetailField field);
void dropField(TaskDetailWrite &write, TaskDetailField field);

// `write` without the fields whose editors still hold what they were filled with (`shown`): a value the
// task got from elsewhere since is never written over by an editor the user left alone.
TaskDetailWrite onlyEdited(TaskDetailWrite write, const TaskDetailDraft &shown, const TaskDetailDraft &draft);

} // namespace quorvel
