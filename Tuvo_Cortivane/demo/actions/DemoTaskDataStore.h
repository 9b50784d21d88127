#pragma once

#include "support/Clock.h"
#include "tasks/TaskDataStore.h"

#include <QtCore/QList>

#include <chrono>
#include <exception>

namespace quorvel {

// The Actions page demonstration's tasks, in memory, answering as slowly as a network would: a read copies
// the rows when it starts and answers after `fetchDelay`, a write waits `writeDelay` and then changes the
// rows, so it shows when its own wait ends. A cancelled wait fails with the cancellation error and changes
// nothing. Nothing leaves the process.
class DemoTaskDataStore final : public TaskDataStore
{
public:
    // Thrown by fetchEntry: the demonstration's tasks come from no note.
    struct DemoError : std::exception
    {
        const char *what() const noexcept override { return "the Actions demonstration holds no notes"; }
    };

    static constexpr std::chrono::nanoseconds defaultDelay{300'000'000};
    static inline const QString fixtureNoteTitle = QStringLiteral("Autumn planning with the harbour group");

    // The nine fixture tasks, due relative to midnight UTC of today's date in `zone`.
    explicit DemoTaskDataStore(Clock &clock, QTimeZone zone = QTimeZone::systemTimeZone());

    // Midnight UTC of the date `now` has in `zone`; `now` itself when that cannot be formed.
    static QDateTime dayAnchor(const QDateTime &now, const QTimeZone &zone);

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

    // Every wait under way ends in the cancellation error; later operations wait as usual.
    void cancelWaits() { ++m_generation; }

    QList<JournalTask> rows;
    QHash<QUuid, TaskContext> contexts;
    std::chrono::nanoseconds fetchDelay = defaultDelay;
    std::chrono::nanoseconds writeDelay = defaultDelay;

private:
    QCoro::Task<> wait(std::chrono::nanoseconds delay);
    // Waits `writeDelay`, then applies `change` to the first row with the id (none: nothing changes).
    QCoro::Task<> write(QUuid taskId, std::function<void(JournalTask &)> change);

    Clock &m_clock;
    std::optional<QUuid> m_currentUserId;
    quint64 m_generation = 0;
};

} // namespace quorvel
