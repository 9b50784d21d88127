#pragma once

#include "notes/JournalTask.h"
#include "people/SharedUserInfo.h"
#include "tasks/FieldChange.h"
#include "tasks/JournalTaskDB.h"
#include "tasks/TaskContext.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include "backend/PostgrestQuery.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// Reads and writes of journal_tasks and the user-info procedure. Rows are named by the task id as
// lower-case text, except updateTaskCompletion (upper-case). Client errors pass through unchanged. An update
// asks for the ids of the rows it changed and fails when it changed none; inserts, deletes and upserts read
// no reply. Writes do not check the signed-in user (the backend's row rules decide).
class TaskGateway
{
public:
    explicit TaskGateway(SupabaseService &service);

    // The user's own tasks and those assigned to the user, with where each comes from. Empty, without a
    // request, when nobody is signed in. A task read on two pages because the list changed between them
    // is listed once. Rows are parsed and decoded on the thread pool: 20,000 tasks held the UI thread
    // about 1.5 s a read.
    QCoro::Task<TaskList> fetchTasks(bool todoListOnly);
    QCoro::Task<QList<JournalTask>> fetchOwnTasks(bool todoListOnly);
    QCoro::Task<std::optional<JournalTask>> fetchTask(QUuid taskId);
    QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds);

    // Completing stamps "completed_at" with now; reopening keeps the stored time.
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed);
    QCoro::Task<> setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant);
    QCoro::Task<> setTaskOnTodoList(QUuid taskId, bool onList);
    // Writes only what is given; nothing given sends nothing.
    QCoro::Task<> updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                             std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                             FieldChange<QUuid> projectId);
    // Always the rank; the day only when a date is given (a missing date never clears it).
    QCoro::Task<> setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank);
    // One after the other; the first failure stops and is thrown, earlier ranks stay written.
    QCoro::Task<> setListRanks(QList<QPair<QUuid, double>> ranks);
    QCoro::Task<> insertTask(JournalTask task, QUuid userId);
    QCoro::Task<> deleteTask(QUuid taskId);
    QCoro::Task<> updateTaskCompletion(QUuid taskId, bool completed);

    // A note's task written as a whole row (no quadrant, project, rank, reminder, recurrence, assignment).
    QCoro::Task<> insertEntryTask(JournalTask task, QUuid userId);
    // Only the row's columns in which `task` differs from `before` (the task as the note held it), so what
    // another device changed in the others stays; nothing differing sends nothing.
    QCoro::Task<> updateEntryTask(JournalTask task, JournalTask before, QUuid userId);
    QCoro::Task<> upsertEntryTask(JournalTask task, QUuid userId);

private:
    PostgrestQuery tasks() const;
    QCoro::Task<> send(PostgrestQuery query) const;
    // An update that must change its row: zero rows fail with BackendErrorKind::noRowChanged.
    // An insert of a row whose id this side chose; a conflict with that very row (carried out before) is
    // no failure.
    QCoro::Task<> insertOwnRow(PostgrestQuery query, QUuid taskId, QUuid userId);
    QCoro::Task<> sendChange(PostgrestQuery query) const;
    static QCoro::Task<QList<JournalTaskDB>> readRows(PostgrestQuery query, bool allPages = false);

    SupabaseService &m_service;
};

} // namespace quorvel
