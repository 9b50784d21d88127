/*
 * Plays a remote task table in memory, with delays in place of a network. Most changes go through
 * write, which waits first and then edits the row, while a read copies first and waits afterwards;
 * a read can therefore answer with data older than a change that finished before it. Each wait
 * remembers the generation it began in, and cancelWaits makes the waits under way fail by raising
 * that number.
 */
#include "DemoTaskDataStore.h"

#include "support/CancellationError.h"

#include <QtCore/QTimeZone>

namespace quorvel {

namespace {

constexpr qint64 day = 86'400;

// One starting task. The due offset is in seconds from the day anchor, negative for overdue, and a
// null description leaves the task's own default.
struct Fixture
{
    const char16_t *title;
    TaskPriority priority;
    qint64 dueOffset;
    bool completed;
    const char16_t *description = nullptr;
};

const Fixture fixtures[] = {
    {u"Send the updated deck to the harbour group before Thursday's call", TaskPriority::high, -2 * day, false},
    {u"Confirm the 3 pm slot with Marta", TaskPriority::medium, 0, false},
    {u"Put the new booking software on the till and walk the Saturday staff through the refund flow",
     TaskPriority::high, 0, false,
     u"They asked for a printed one-pager as well — keep it to the three screens they actually use."},
    {u"Follow up with the lead generation agency", TaskPriority::low, 0, false},
    {u"Draft the autumn campaign brief", TaskPriority::medium, day, false},
    {u"Book the photographer for the pricing page", TaskPriority::medium, 3 * day, false},
    {u"Review the Q4 supplier contracts", TaskPriority::minimal, 12 * day, false},
    {u"Order the new card readers", TaskPriority::medium, -day, true},
    {u"Reply to the landlord about the lease", TaskPriority::medium, 0, true},
};

} // namespace

DemoTaskDataStore::DemoTaskDataStore(Clock &clock, QTimeZone zone)
    : m_clock(clock)
    , m_currentUserId(QUuid::createUuid())
{
    // Read once, so all due dates and completion times rest on the same moment.
    const QDateTime now = clock.now();
    const QDateTime anchor = dayAnchor(now, zone);
    int order = 0;
    for (const Fixture &fixture : fixtures) {
        JournalTask task;
        task.id = QUuid::createUuid();
        task.title = QString::fromUtf16(fixture.title);
        if (fixture.description)
            task.description = QString::fromUtf16(fixture.description);
        task.addedToTodoList = true;
        task.priority = fixture.priority;
        task.order = order++;
        // An offset of -2 * day is -172,800 s, midnight UTC two dates back. In UTC each day has
        // 86,400 s, so no clock change shifts the result.
        task.scheduledDate = anchor.addSecs(fixture.dueOffset);
        task.isCompleted = fixture.completed;
        if (fixture.completed)
            task.completedAt = now.addSecs(-3600);
        rows.append(task);
    }
    for (const JournalTask &task : std::as_const(rows))
        contexts.insert(task.id, TaskContext{std::nullopt, std::nullopt, fixtureNoteTitle});
}

QDateTime DemoTaskDataStore::dayAnchor(const QDateTime &now, const QTimeZone &zone)
{
    // The date is taken in the zone but the midnight in UTC: 23:30 UTC on 4 May is already 5 May
    // in a zone two hours ahead, so the anchor is 5 May 00:00 UTC.
    const QDateTime anchor(now.toTimeZone(zone).date(), QTime(0, 0), QTimeZone::utc());
    return anchor.isValid() ? anchor : now;
}

QCoro::Task<> DemoTaskDataStore::wait(std::chrono::nanoseconds delay)
{
    // Copied before suspending. A wait begun at generation 0 throws if cancelWaits has made it 1
    // meanwhile, while one begun afterwards remembers 1 and completes. The error comes only once
    // the sleep has ended.
    const quint64 generation = m_generation;
    co_await m_clock.sleep(std::chrono::duration_cast<Clock::Duration>(delay));
    if (generation != m_generation)
        throw CancellationError();
}

QCoro::Task<> DemoTaskDataStore::write(QUuid taskId, std::function<void(JournalTask &)> change)
{
    co_await wait(writeDelay);
    // The row is looked up after the wait, since rows may have been added or removed meanwhile. If
    // it is gone, the write ends without an error.
    for (JournalTask &task : rows) {
        if (task.id == taskId) {
            change(task);
            co_return;
        }
    }
}

QCoro::Task<TaskList> DemoTaskDataStore::fetchTasks()
{
    // The answer is the world as it stood when the read began.
    TaskList snapshot{rows, contexts};
    // With a 1.2 s delay here, a tick written 0.35 s after the read began is in the rows by then,
    // but the answer still shows the task open.
    co_await wait(fetchDelay);
    co_return snapshot;
}

QCoro::Task<> DemoTaskDataStore::setTaskCompleted(QUuid taskId, bool completed)
{
    co_await write(taskId, [this, completed](JournalTask &task) {
        task.isCompleted = completed;
        // The time is that of the write landing, not of the call; reopening a task clears it.
        task.completedAt = completed ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    });
}

QCoro::Task<> DemoTaskDataStore::setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant)
{
    co_await write(taskId, [quadrant](JournalTask &task) { task.eisenhowerQuadrant = quadrant; });
}

QCoro::Task<> DemoTaskDataStore::setTaskOnTodoList(QUuid taskId, bool onList)
{
    co_await write(taskId, [onList](JournalTask &task) { task.addedToTodoList = onList; });
}

QCoro::Task<> DemoTaskDataStore::updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                                            std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                                            FieldChange<QUuid> projectId)
{
    // The change runs after the wait, so it holds its own copies of the arguments. An argument
    // that tests false leaves its field untouched.
    co_await write(taskId, [=](JournalTask &task) {
        if (title)
            task.title = *title;
        if (description)
            task.description = *description;
        if (scheduledDate)
            task.scheduledDate = *scheduledDate;
        if (priority)
            task.priority = *priority;
        if (projectId)
            task.projectId = *projectId;
    });
}

QCoro::Task<> DemoTaskDataStore::insertTask(JournalTask task, QUuid)
{
    co_await wait(writeDelay);
    // Context and row are added with no suspension between them, so a read cannot copy one without
    // the other.
    contexts.insert(task.id, TaskContext{task.projectId, task.entryId, std::nullopt});
    rows.append(task);
}

QCoro::Task<> DemoTaskDataStore::deleteTask(QUuid taskId)
{
    co_await wait(writeDelay);
    // Removes each row with this id, whereas write changes only the first.
    rows.removeIf([&taskId](const JournalTask &task) { return task.id == taskId; });
    contexts.remove(taskId);
}

QCoro::Task<JournalEntry> DemoTaskDataStore::fetchEntry(QUuid)
{
    throw DemoError();
    // Not reached, but it makes the function a coroutine, so the error arrives when the task is
    // awaited instead of leaving the call itself.
    co_return JournalEntry{};
}

QCoro::Task<> DemoTaskDataStore::updateEntry(QUuid, Json)
{
    co_return;
}

QCoro::Task<> DemoTaskDataStore::setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee)
{
    co_await write(taskId, [this, assignee](JournalTask &task) {
        task.assignedToUserId = assignee;
        task.assignedAt = assignee ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
        // Dropped because it would otherwise still describe the previous assignee.
        task.assigneeInfo = std::nullopt;
    });
}

QCoro::Task<QHash<QUuid, SharedUserInfo>> DemoTaskDataStore::fetchUserInfos(QSet<QUuid>)
{
    co_return QHash<QUuid, SharedUserInfo>{};
}

QCoro::Task<> DemoTaskDataStore::setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank)
{
    co_await write(taskId, [scheduledDate, listRank](JournalTask &task) {
        // The rank is always replaced, but a missing date keeps the old one, so this call cannot
        // clear a due date.
        task.listRank = listRank;
        if (scheduledDate)
            task.scheduledDate = *scheduledDate;
    });
}

} // namespace quorvel
