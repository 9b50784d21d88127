/*
 * Keeps a task table in memory as a plain list, which a task store reads through a short pause.
 * Completion, insertion and deletion change the list, while the other edits finish without
 * changing anything. A read works on a copy of the rows, so later changes to them show only in a
 * later read.
 */
#include "TuvoActionsDemoTasks.h"

#include <algorithm>

namespace quorvel {

// The clock is kept by reference and has to outlive the table.
TuvoActionsDemoTasks::TuvoActionsDemoTasks(std::optional<QUuid> currentUserId, QList<JournalTask> initialRows, Clock &clock)
    : rows(std::move(initialRows))
    , m_currentUserId(currentUserId)
    , m_clock(clock)
{
}

QCoro::Task<TaskList> TuvoActionsDemoTasks::fetchTasks()
{
    // Counted first, so a failing or cancelled read shows too.
    ++fetches;
    // Thrown before the pause, so a failing read ends at once. The exception stays set and fails
    // later reads too until it is cleared.
    if (failFetch)
        std::rethrow_exception(failFetch);
    // The rows of the moment of the call: what changes during the pause reaches the next read.
    TaskList result{rows, {}};
    co_await m_clock.sleep(readDelay);
    // Titles are looked up after the pause, unlike the rows; a task without one gets a context
    // with no title.
    for (const JournalTask &task : result.tasks)
        result.contexts.insert(task.id, TaskContext{std::nullopt, task.entryId,
                                                    entryTitles.contains(task.id) ? std::optional(entryTitles.value(task.id))
                                                                                  : std::nullopt});
    co_return result;
}

QCoro::Task<> TuvoActionsDemoTasks::setTaskCompleted(QUuid taskId, bool completed)
{
    setCompleted(taskId, completed);
    co_return;
}

// These edits succeed but leave the rows as they were, so the next read returns the old values.
QCoro::Task<> TuvoActionsDemoTasks::setTaskQuadrant(QUuid, EisenhowerQuadrant) { co_return; }
QCoro::Task<> TuvoActionsDemoTasks::setTaskOnTodoList(QUuid, bool) { co_return; }

QCoro::Task<> TuvoActionsDemoTasks::updateTask(QUuid, std::optional<QString>, FieldChange<QString>, std::optional<QDateTime>,
                                               std::optional<TaskPriority>, FieldChange<QUuid>)
{
    co_return;
}

QCoro::Task<> TuvoActionsDemoTasks::insertTask(JournalTask task, QUuid)
{
    // Added at the end with no check for an id already present; the user id is ignored.
    rows.append(std::move(task));
    co_return;
}

QCoro::Task<> TuvoActionsDemoTasks::deleteTask(QUuid taskId)
{
    // Removes every row with the id, where find() stops at the first. An unknown id changes
    // nothing.
    rows.removeIf([&taskId](const JournalTask &task) { return task.id == taskId; });
    co_return;
}

QCoro::Task<JournalEntry> TuvoActionsDemoTasks::fetchEntry(QUuid)
{
    // The co_return after it makes this a coroutine, so the error arrives when the task is
    // awaited, not at the call.
    throw DemoError();
    co_return {};
}

QCoro::Task<> TuvoActionsDemoTasks::updateEntry(QUuid, Json) { co_return; }
QCoro::Task<> TuvoActionsDemoTasks::setTaskAssignee(QUuid, std::optional<QUuid>) { co_return; }

QCoro::Task<QHash<QUuid, SharedUserInfo>> TuvoActionsDemoTasks::fetchUserInfos(QSet<QUuid>)
{
    co_return {};
}

QCoro::Task<> TuvoActionsDemoTasks::setTaskSchedule(QUuid, std::optional<QDateTime>, double) { co_return; }

void TuvoActionsDemoTasks::setCompleted(const QUuid &taskId, bool completed)
{
    if (JournalTask *task = find(taskId)) {
        task->isCompleted = completed;
        // Reopening clears the completion time, so an open task never keeps an old one.
        task->completedAt = completed ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    }
}

void TuvoActionsDemoTasks::setRemindAt(const QUuid &taskId, std::optional<QDateTime> remindAt)
{
    if (JournalTask *task = find(taskId))
        task->remindAt = std::move(remindAt);
}

// The pointer goes into the list itself and is valid only until rows are added or removed.
JournalTask *TuvoActionsDemoTasks::find(const QUuid &taskId)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&taskId](const JournalTask &task) { return task.id == taskId; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace quorvel
