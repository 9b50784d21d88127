/*
 * Gives the editing tests one starting state and the helpers to inspect what a service did to it.
 * The static builders make the same note and tasks from fixed ids on each call, and the
 * constructor copies them into the store. Tests then run a service on that store and read the
 * recorded row updates as JSON. Ids and builders are public so that plain tests and captureless
 * lambdas outside the fixture can use them.
 */
#pragma once

#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "backend/BackendError.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"

#include <gtest/gtest.h>

namespace quorvel::test {

// A task whose result a table of operations does not read.
template<typename T>
QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    // An exception from the inner task passes through the co_await, so the caller still sees the
    // original error.
    co_await std::move(task);
}

// The backend's answer while it is down.
inline BackendError serviceUnavailable()
{
    return BackendError(BackendErrorKind::http,
                        BackendError::Reply{.status = 503, .code = {}, .message = QStringLiteral("Service Unavailable")});
}

// A signed-in in-memory note store holding one note with three tasks (the second not on the to-do
// list), in virtual time, and a write queue of the test's own.
class EntryEditingTest : public ::testing::Test
{
public:
    static inline const QUuid me = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
    static inline const QUuid noteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1");
    static inline const QUuid otherNote = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000B2");
    static inline const QUuid project = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-0000000000D4");

protected:
    // The 123 milliseconds make a stamp with milliseconds differ from one cut to whole seconds.
    EntryEditingTest()
        : clock(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0, 123), Qt::UTC))
        , store(clock, uuids)
    {
        store.userId = me;
        store.entries.insert(noteId, note());
        // Only listed tasks get a row of their own, so the store starts with two rows, tasks 0 and
        // 2, while the note's list has three.
        for (const JournalTask &task : note().generatedTasks) {
            if (task.addedToTodoList)
                store.tasks.insert(task.id, task);
        }
    }

public:
    static QUuid taskId(int n)
    {
        // Pads n with zeros to twelve decimal digits, so taskId(2) ends in 000000000002.
        return QUuid::fromString(QStringLiteral("6F1C2D3E-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    }

    static JournalTask task(int n, bool onList = true)
    {
        JournalTask t;
        t.id = taskId(n);
        t.entryId = noteId;
        t.title = QStringLiteral("Task %1").arg(n);
        t.description = QStringLiteral("About %1").arg(n);
        t.addedToTodoList = onList;
        t.order = n;
        t.scheduledDate = QDateTime(QDate(2024, 5, 30), QTime(0, 0), Qt::UTC);
        return t;
    }

    static JournalEntry note()
    {
        JournalEntry entry;
        entry.id = noteId;
        entry.userId = lowerText(me);
        entry.projectId = project;
        entry.rawContent = QStringLiteral("First words");
        // The first block equals rawContent; the text edit tests rely on the two matching.
        entry.allRawContent = {QStringLiteral("First words"), QStringLiteral("Added later"), QStringLiteral("And more")};
        entry.generatedTasks = {task(0), task(1, false), task(2)};
        entry.processingStatus = ProcessingStatus::completed;
        entry.sourceType = EntrySourceType::voice;
        entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2024, 5, 30), QTime(8, 0), Qt::UTC);
        return entry;
    }

protected:
    // The columns of the n-th row update, as compact JSON.
    std::string update(qsizetype n) const { return store.entryUpdates.value(n).second.dump(); }
    Json lastUpdate() const { return store.entryUpdates.isEmpty() ? Json() : store.entryUpdates.last().second; }

    // Has to match the start time given to the clock in the constructor.
    static inline const std::string stamp = "2024-06-01T10:00:00.123Z";

    // The store is constructed from the clock and the id source, so both must stay declared before
    // it.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store;
    std::shared_ptr<NoteWriteQueue> queue = NoteWriteQueue::create();
};

} // namespace quorvel::test
