/*
 * Gives task view tests a complete set of services and lets them check what a view really wrote.
 * Calls run from the views through the task store to the gated store, which notes them by name,
 * and on to the in-memory store, which holds the tasks and contexts. The stores share one clock,
 * so dates are fixed. A test fills the data with loadTasks(), acts on a view, then reads the noted
 * calls or the stored tasks.
 */
#pragma once

// The task views over a task store on a gated in-memory data store, a collaboration service on the
// backend double and a scripted assistant-actions backend, in virtual time and in UTC.
#include "../../QuorvelCore/tasks/GatedTaskDataStore.h"
#include "../assistant/ScriptedMacActionsBackend.h"

#include "BackendServiceFixture.h"
#include "TaskRunner.h"

#include "TaskViewServices.h"

#include "preferences/InMemoryPreferences.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

namespace quorvel::test {

inline const QUuid viewsUser = QUuid::fromString(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000CD"));
inline const QUuid viewsBoss = QUuid::fromString(QStringLiteral("BB000000-0000-4000-8000-0000000000B0"));

inline QUuid viewTaskId(int n)
{
    // The number is padded to twelve decimal digits to fill the last group, so 1 ends in
    // 000000000001.
    return QUuid::fromString(QStringLiteral("5C000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline QString viewTaskText(int n)
{
    return upperText(viewTaskId(n));
}

class TaskViewsTest : public BackendServiceTest
{
protected:
    // Noon UTC on Friday 18 December 2026.
    static QDateTime noon() { return QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc()); }
    static QDateTime day(int offset) { return QDateTime(QDate(2026, 12, 18).addDays(offset), QTime(0, 0), QTimeZone::utc()); }

    TaskViewsTest()
        : BackendServiceTest(QStringLiteral("anon-key"))
    {
        clock.advanceTo(noon());
        taskData.userId = viewsUser;
        // The views are registered app-wide through a plain pointer, so the destructor has to
        // clear it before the members go.
        setAppTaskViews(&views);
    }
    ~TaskViewsTest() override { setAppTaskViews(nullptr); }

    // An open task on the list, due `offset` days from today, ranked by `rank`.
    static JournalTask task(int n, int offset, std::optional<double> rank = std::nullopt)
    {
        JournalTask made;
        made.id = viewTaskId(n);
        made.title = QStringLiteral("Task %1").arg(n);
        made.addedToTodoList = true;
        made.scheduledDate = day(offset);
        made.listRank = rank;
        made.ownerUserId = viewsUser;
        made.createdAt = noon().addDays(-30);
        return made;
    }

    // Replaces all tasks and contexts and runs a load to its end. Both call lists are cleared
    // last, so a test sees only the calls made after this.
    void loadTasks(QList<JournalTask> tasks, QHash<QUuid, TaskContext> contexts = {})
    {
        taskData.tasks = std::move(tasks);
        taskData.contexts = std::move(contexts);
        runTask(store.load(true));
        gated.calls.clear();
        taskData.calls.clear();
    }

    // The open tasks' titles by due group, as the list shows them.
    QStringList titlesOn(const QDateTime &dayKey) const
    {
        // Keeps the store's order. The due date must equal the key exactly, so pass a midnight
        // such as day(1), not noon().
        QStringList titles;
        for (const JournalTask &listed : store.tasks())
            if (!listed.isCompleted && listed.scheduledDate == dayKey)
                titles << listed.title;
        return titles;
    }

    // The order of these members matters: each one takes references to those above it, so moving
    // the views or the store up would hand out references to objects not yet built.
    InMemoryTaskDataStore taskData{clock};
    GatedTaskDataStore gated{taskData};
    SequentialUuidSource uuids;
    TaskStore store{TaskStore::Collaborators{gated, clock, uuids, analytics, QTimeZone::utc()}};
    CollaborationService collaboration{service};
    ScriptedMacActionsBackend actions;
    InMemoryPreferences preferences;
    // Read through the callbacks given to the views, so a test can change it midway and the next
    // call sees the new value.
    std::optional<QUuid> signedIn = viewsUser;
    std::optional<SharedUserInfo> identity =
        SharedUserInfo{viewsUser, QStringLiteral("AL"), QStringLiteral("Ada Lovelace"), std::nullopt, std::nullopt};
    TaskViewServices views{store,
                           collaboration,
                           clock,
                           notifications,
                           [this] { return signedIn; },
                           [this] { return identity; },
                           QTimeZone::utc(),
                           &actions,
                           &preferences};
};

} // namespace quorvel::test
