#pragma once

#include "tasks/InMemoryTaskDataStore.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <memory>

namespace quorvel::test {

// A task data store whose calls the test lets through one by one. Calls of gated requirements wait
// until `release` (the call then runs on the in-memory store, so a read sees its state at that moment)
// or `fail` (the call throws); every other call goes straight to the in-memory store. Release and fail
// resume the waiting caller at once, so the test sees the caller's state right after the call returns.
class GatedTaskDataStore final : public TaskDataStore
{
public:
    explicit GatedTaskDataStore(InMemoryTaskDataStore &inner)
        : m_inner(inner)
    {
    }

    void gate(const QStringList &requirements)
    {
        for (const QString &name : requirements)
            m_gated.insert(name);
    }
    void ungate(const QString &requirement) { m_gated.remove(requirement); }

    // Calls of that requirement waiting now (all requirements when empty).
    qsizetype waiting(const QString &requirement = {}) const
    {
        qsizetype count = 0;
        for (const auto &waiter : m_waiting)
            count += requirement.isEmpty() || waiter->name == requirement;
        return count;
    }
    // Lets the oldest waiting call of that requirement run.
    void release(const QString &requirement) { settle(requirement, nullptr); }
    // Makes the oldest waiting call of that requirement throw.
    void fail(const QString &requirement, std::exception_ptr error) { settle(requirement, std::move(error)); }

    // Every call made, by requirement name, in order.
    QStringList calls;

    std::optional<QUuid> currentUserId() const override { return m_inner.userId; }
    QCoro::Task<TaskList> fetchTasks() override
    {
        co_await pass(QStringLiteral("fetchTasks"));
        co_return co_await m_inner.fetchTasks();
    }
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override
    {
        co_await pass(QStringLiteral("setTaskCompleted"));
        co_await m_inner.setTaskCompleted(taskId, completed);
    }
    QCoro::Task<> setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant) override
    {
        co_await pass(QStringLiteral("setTaskQuadrant"));
        co_await m_inner.setTaskQuadrant(taskId, quadrant);
    }
    QCoro::Task<> setTaskOnTodoList(QUuid taskId, bool onList) override
    {
        co_await pass(QStringLiteral("setTaskOnTodoList"));
        co_await m_inner.setTaskOnTodoList(taskId, onList);
    }
    QCoro::Task<> updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                             std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                             FieldChange<QUuid> projectId) override
    {
        co_await pass(QStringLiteral("updateTask"));
        co_await m_inner.updateTask(taskId, title, description, scheduledDate, priority, projectId);
    }
    QCoro::Task<> insertTask(JournalTask task, QUuid userId) override
    {
        co_await pass(QStringLiteral("insertTask"));
        co_await m_inner.insertTask(task, userId);
    }
    QCoro::Task<> deleteTask(QUuid taskId) override
    {
        co_await pass(QStringLiteral("deleteTask"));
        co_await m_inner.deleteTask(taskId);
    }
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override
    {
        co_await pass(QStringLiteral("fetchEntry"));
        co_return co_await m_inner.fetchEntry(entryId);
    }
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override
    {
        co_await pass(QStringLiteral("updateEntry"));
        co_await m_inner.updateEntry(entryId, columns);
    }
    QCoro::Task<> setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee) override
    {
        co_await pass(QStringLiteral("setTaskAssignee"));
        co_await m_inner.setTaskAssignee(taskId, assignee);
    }
    QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds) override
    {
        co_await pass(QStringLiteral("fetchUserInfos"));
        co_return co_await m_inner.fetchUserInfos(userIds);
    }
    QCoro::Task<> setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank) override
    {
        co_await pass(QStringLiteral("setTaskSchedule"));
        co_await m_inner.setTaskSchedule(taskId, scheduledDate, listRank);
    }

private:
    struct Waiter
    {
        QString name;
        std::coroutine_handle<> handle;
        bool open = false;
        std::exception_ptr error;
    };

    struct Gate
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->open; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        void await_resume() const
        {
            if (waiter->error)
                std::rethrow_exception(waiter->error);
        }
    };

    Gate pass(const QString &requirement)
    {
        calls.append(requirement);
        auto waiter = std::make_shared<Waiter>();
        waiter->name = requirement;
        waiter->open = !m_gated.contains(requirement);
        if (!waiter->open)
            m_waiting.append(waiter);
        return Gate{waiter};
    }

    void settle(const QString &requirement, std::exception_ptr error)
    {
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            if (m_waiting[i]->name != requirement)
                continue;
            const std::shared_ptr<Waiter> waiter = m_waiting.takeAt(i);
            waiter->open = true;
            waiter->error = std::move(error);
            if (waiter->handle)
                waiter->handle.resume();
            return;
        }
        ADD_FAILURE() << "no waiting call of " << requirement.toStdString();
    }

    InMemoryTaskDataStore &m_inner;
    QSet<QString> m_gated;
    QList<std::shared_ptr<Waiter>> m_waiting;
};

} // namespace quorvel::test
