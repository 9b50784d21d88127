#pragma once

#include "notes/JournalTask.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Where a task comes from, shown beside it in task lists.
struct TaskContext
{
    // The tag of a note that only holds a project's tasks: its tasks show no source note and note lists
    // hide it.
    static inline const QString projectTasksTag = QStringLiteral("_project_tasks");

    std::optional<QUuid> projectId;
    std::optional<QUuid> entryId;
    std::optional<QString> entryTitle;

    friend bool operator==(const TaskContext &, const TaskContext &) = default;
};

// The tasks of a load and, per task id, where each comes from.
struct TaskList
{
    QList<JournalTask> tasks;
    QHash<QUuid, TaskContext> contexts;
};

} // namespace quorvel
