#pragma once

#include "GatedTaskDataStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "analytics/AnalyticsService.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel::test {

// A task store over a gated in-memory data store, signed in as `me`, in virtual time.
class TaskStoreTest : public ::testing::Test
{
protected:
    static inline const QUuid me = QUuid::fromString(u"11111111-0000-4000-8000-000000000001");
    static inline const QUuid other = QUuid::fromString(u"22222222-0000-4000-8000-000000000002");
    static inline const QUuid note = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-0000000000E1");
    static inline const QUuid project = QUuid::fromString(u"FFFFFFFF-0000-4000-8000-0000000000F1");

    // `zone` is the user's calendar; the rank tests use the process's own zone.
    explicit TaskStoreTest(const QTimeZone &zone = QTimeZone(QByteArrayLiteral("UTC")))
        : memory(clock)
        , data(memory)
        , store(TaskStore::Collaborators{data, clock, uuids, analytics, zone})
    {
        memory.userId = me;
    }

    static QUuid taskId(int n) { return QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }
    static QDateTime day(int d) { return QDateTime(QDate(2026, 1, d), QTime(0, 0), Qt::UTC); }

    // An open to-do task of mine on 5 January, unranked, priority medium.
    static JournalTask task(int n, const QString &title = {})
    {
        JournalTask t;
        t.id = taskId(n);
        t.title = title.isEmpty() ? QStringLiteral("Task %1").arg(n) : title;
        t.addedToTodoList = true;
        t.order = n;
        t.scheduledDate = day(5);
        t.ownerUserId = me;
        return t;
    }

    // Puts the tasks on the server (with a context each) and loads them.
    void loadWith(const QList<JournalTask> &tasks)
    {
        memory.tasks = tasks;
        for (const JournalTask &t : tasks)
            memory.contexts.insert(t.id, TaskContext{t.projectId, t.entryId, std::nullopt});
        runTask(store.load(true));
    }

    static std::exception_ptr networkError()
    {
        return std::make_exception_ptr(QuorvelError(QStringLiteral("The network connection was lost.")));
    }

    // Lets queued work (the note mirror) run.
    static void flushEvents()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QList<QUuid> idsInList() const
    {
        QList<QUuid> ids;
        for (const JournalTask &t : store.tasks())
            ids.append(t.id);
        return ids;
    }

    JournalTask listed(int n) const { return store.taskWithId(taskId(n)).value_or(JournalTask{}); }

    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    InMemoryTaskDataStore memory;
    GatedTaskDataStore data;
    TaskStore store;
};

} // namespace quorvel::test
