#pragma once

#include "notes/EisenhowerQuadrant.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "people/SharedUserInfo.h"
#include "support/Json.h"
#include "tasks/FieldChange.h"
#include "tasks/TaskContext.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

// Everything the task store needs from the backend: task rows, assignment, people, and the two note
// calls it shares with the note services. Errors of an implementation reach the caller unchanged. The
// task store is written against it, never against the gateway; InMemoryTaskDataStore (kept state, a
// `calls` log, `failNext`) serves demonstrations, probes and tests.
class TaskDataStore
{
public:
    virtual ~TaskDataStore() = default;

    // Read before a load to notice a change of account; nothing when nobody is signed in.
    virtual std::optional<QUuid> currentUserId() const = 0;
    // Every task the user owns or is assigned, not only those on the to-do list.
    virtual QCoro::Task<TaskList> fetchTasks() = 0;
    virtual QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) = 0;
    virtual QCoro::Task<> setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant) = 0;
    virtual QCoro::Task<> setTaskOnTodoList(QUuid taskId, bool onList) = 0;
    // Only the given fields change; description and project can also be cleared.
    virtual QCoro::Task<> updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                                     std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                     FieldChange<QUuid> projectId) = 0;
    virtual QCoro::Task<> insertTask(JournalTask task, QUuid userId) = 0;
    virtual QCoro::Task<> deleteTask(QUuid taskId) = 0;
    virtual QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) = 0;
    virtual QCoro::Task<> updateEntry(QUuid entryId, Json columns) = 0;
    // The same write, only while the row's "updated_at" is still `updatedAt`; a changed (or gone) row
    // fails with BackendErrorKind::noRowChanged. A store that keeps no row versions writes as updateEntry.
    virtual QCoro::Task<> updateEntryIf(QUuid entryId, QString updatedAt, Json columns)
    {
        Q_UNUSED(updatedAt);
        co_await updateEntry(entryId, std::move(columns));
    }
    // Nothing assigns to nobody.
    virtual QCoro::Task<> setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee) = 0;
    virtual QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds) = 0;
    // Always the rank; the day only when a date is given.
    virtual QCoro::Task<> setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank) = 0;
};

} // namespace quorvel
