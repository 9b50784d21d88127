#pragma once

#include "support/Clock.h"
#include "tasks/TaskDataStore.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <exception>
#include <optional>

namespace quorvel {

class Clock;

// The assistant-actions demonstration's task table in memory. The real task store reads and writes it;
// the demonstration's actions backend changes its rows directly, as the server does. Every read is
// counted (failed ones too) and `failFetch`, while set, makes every read fail.
class TuvoActionsDemoTasks final : public TaskDataStore
{
public:
    // Thrown by fetchEntry: the demonstration never needs a note from the task table.
    struct DemoError : std::exception
    {
        const char *what() const noexcept override { return "the demonstration's task table holds no notes"; }
    };

    static constexpr Clock::Duration readDelay{100};

    TuvoActionsDemoTasks(std::optional<QUuid> currentUserId, QList<JournalTask> rows, Clock &clock);

    std::optional<QUuid> currentUserId() const override { return m_currentUserId; }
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

    // The first row with the id: completed now, or opened again; nothing for an unknown id.
    void setCompleted(const QUuid &taskId, bool completed);
    // The first row with the id gets the reminder (none clears it); nothing for an unknown id.
    void setRemindAt(const QUuid &taskId, std::optional<QDateTime> remindAt);

    QList<JournalTask> rows;
    // The title of the note a task came from, by task id, as each read's contexts carry it.
    QHash<QUuid, QString> entryTitles;
    qint64 fetches = 0;
    std::exception_ptr failFetch;

private:
    JournalTask *find(const QUuid &taskId);

    std::optional<QUuid> m_currentUserId;
    Clock &m_clock;
};

} // namespace quorvel
