#pragma once

#include "tasks/TaskDataStore.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <exception>

namespace quorvel {

class Clock;
class UuidSource;

// Tasks kept in memory for demos, probes and tests. Writes change the kept tasks as the backend would;
// every requirement called is logged by name in `calls`, and `failNext` makes the next call throw.
class InMemoryTaskDataStore final : public TaskDataStore
{
public:
    // New task ids come from `uuids`, or the process's source when none is given.
    explicit InMemoryTaskDataStore(const Clock &clock, UuidSource *uuids = nullptr);

    std::optional<QUuid> currentUserId() const override { return userId; }
    QCoro::Task<TaskList> fetchTasks() override;
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override;
    QCoro::Task<> setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant) override;
    QCoro::Task<> setTaskOnTodoList(QUuid taskId, bool onList) override;
    QCoro::Task<> updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                             std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                             FieldChange<QUuid> projectId) override;
    QCoro::Task<> insertTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> deleteTask(QUuid taskId) override;
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override;
    QCoro::Task<> setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee) override;
    QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds) override;
    QCoro::Task<> setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank) override;

    std::optional<QUuid> userId;
    QList<JournalTask> tasks;
    QHash<QUuid, TaskContext> contexts;
    QHash<QUuid, SharedUserInfo> people;
    QHash<QUuid, JournalEntry> entries;
    // Column updates of notes in the order they came; "generated_tasks" also replaces a kept note's tasks.
    QList<QPair<QUuid, Json>> entryUpdates;
    QStringList calls;
    std::exception_ptr failNext;

private:
    void begin(const QString &requirement);
    JournalTask *find(const QUuid &taskId);

    const Clock &m_clock;
    UuidSource &m_uuids;
};

} // namespace quorvel
