/*
 * Keeps tasks, their contexts, notes and people in memory and answers the task operations from
 * them. Each operation first passes through begin, which logs its name and throws a prepared error
 * if there is one, so a failing call is recorded but changes no data. Edits to a task look it up
 * with find and do nothing when the id is unknown, whereas fetchEntry raises notFound for a
 * missing note.
 */
#include "tasks/InMemoryTaskDataStore.h"

#include "gateway/SupabaseError.h"
#include "notes/JournalTaskDTO.h"
#include "support/Clock.h"
#include "support/UuidSource.h"

namespace quorvel {

// UuidSource is abstract, so m_uuids refers to the caller's object, which must outlive this store.
// Null selects the shared random source.
InMemoryTaskDataStore::InMemoryTaskDataStore(const Clock &clock, UuidSource *uuids)
    : m_clock(clock)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

void InMemoryTaskDataStore::begin(const QString &requirement)
{
    calls.append(requirement);
    // The exchange empties failNext before the throw, so one prepared error fails one call and the
    // next call goes through.
    if (failNext)
        std::rethrow_exception(std::exchange(failNext, nullptr));
}

// The pointer leads into the tasks list itself, so adding or removing tasks can invalidate it.
// Callers use it at once, with no suspension in between.
JournalTask *InMemoryTaskDataStore::find(const QUuid &taskId)
{
    for (JournalTask &task : tasks) {
        if (task.id == taskId)
            return &task;
    }
    return nullptr;
}

QCoro::Task<TaskList> InMemoryTaskDataStore::fetchTasks()
{
    begin(QStringLiteral("fetchTasks"));
    // Without a userId the answer is empty, even when tasks holds rows.
    if (!userId)
        co_return TaskList{};
    co_return TaskList{tasks, contexts};
}

QCoro::Task<> InMemoryTaskDataStore::setTaskCompleted(QUuid taskId, bool completed)
{
    begin(QStringLiteral("setTaskCompleted"));
    if (JournalTask *task = find(taskId)) {
        task->isCompleted = completed;
        if (completed)
            task->completedAt = m_clock.now();
    }
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant)
{
    begin(QStringLiteral("setTaskQuadrant"));
    if (JournalTask *task = find(taskId))
        task->eisenhowerQuadrant = quadrant;
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::setTaskOnTodoList(QUuid taskId, bool onList)
{
    begin(QStringLiteral("setTaskOnTodoList"));
    if (JournalTask *task = find(taskId))
        task->addedToTodoList = onList;
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::updateTask(QUuid taskId, std::optional<QString> title,
                                                FieldChange<QString> description,
                                                std::optional<QDateTime> scheduledDate,
                                                std::optional<TaskPriority> priority, FieldChange<QUuid> projectId)
{
    begin(QStringLiteral("updateTask"));
    if (JournalTask *task = find(taskId)) {
        if (title)
            task->title = *title;
        // The outer optional says whether to change the field and the inner one is copied as it
        // is, so an engaged outer value holding nullopt clears the description. Title, date and
        // priority are single optionals: nullopt leaves them alone, and they cannot be cleared
        // here.
        if (description)
            task->description = *description;
        if (scheduledDate)
            task->scheduledDate = *scheduledDate;
        if (priority)
            task->priority = *priority;
        if (projectId)
            task->projectId = *projectId;
    }
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::insertTask(JournalTask task, QUuid owner)
{
    begin(QStringLiteral("insertTask"));
    // The owner argument replaces whatever owner the task came with, while a creation time it
    // already has is kept.
    task.ownerUserId = owner;
    if (!task.createdAt)
        task.createdAt = m_clock.now();
    // Has to precede the append, which moves from the task and leaves its fields unfit to read.
    contexts.insert(task.id, TaskContext{task.projectId, task.entryId, std::nullopt});
    tasks.append(std::move(task));
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::deleteTask(QUuid taskId)
{
    begin(QStringLiteral("deleteTask"));
    // Insertion does not check for a repeated id, so this removes every task carrying it; an
    // unknown id changes nothing.
    tasks.removeIf([&taskId](const JournalTask &task) { return task.id == taskId; });
    contexts.remove(taskId);
    co_return;
}

QCoro::Task<JournalEntry> InMemoryTaskDataStore::fetchEntry(QUuid entryId)
{
    begin(QStringLiteral("fetchEntry"));
    const auto found = entries.constFind(entryId);
    if (found == entries.cend())
        throw SupabaseError(SupabaseErrorKind::notFound);
    co_return *found;
}

QCoro::Task<> InMemoryTaskDataStore::updateEntry(QUuid entryId, Json columns)
{
    begin(QStringLiteral("updateEntry"));
    // A kept note takes its new task list as the backend row would, so a later read sees it.
    const auto entry = entries.find(entryId);
    if (entry != entries.end() && columns.contains("generated_tasks") && columns["generated_tasks"].is_array()) {
        // This local list hides the member of the same name: the converted tasks go to the note,
        // and the store's own task list is not touched.
        QList<JournalTask> tasks;
        for (const Json &element : columns["generated_tasks"]) {
            const JournalTaskDTO dto = JournalTaskDTO::read(element, m_clock, m_uuids);
            // Elements that yield no task are skipped and the rest keep their order. The note's
            // list is replaced only after the loop, so an exception while converting leaves the
            // old one in place.
            if (std::optional<JournalTask> task = JournalTask::initFromDTO(dto, entryId, m_clock))
                tasks.append(std::move(*task));
        }
        entry->generatedTasks = std::move(tasks);
    }
    // Recorded for unknown notes too, and last, because the move gives up the columns read above.
    entryUpdates.append({entryId, std::move(columns)});
    co_return;
}

QCoro::Task<> InMemoryTaskDataStore::setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee)
{
    begin(QStringLiteral("setTaskAssignee"));
    if (JournalTask *task = find(taskId)) {
        task->assignedToUserId = assignee;
        // The assignment fields change together: with no assignee the time, the assigner and the
        // info are all emptied. An assignee who is not in people is still set, but without info.
        task->assignedAt = assignee ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
        task->assignedByUserId = assignee ? userId : std::nullopt;
        task->assigneeInfo = assignee && people.contains(*assignee) ? std::optional(people.value(*assignee)) : std::nullopt;
    }
    co_return;
}

QCoro::Task<QHash<QUuid, SharedUserInfo>> InMemoryTaskDataStore::fetchUserInfos(QSet<QUuid> userIds)
{
    begin(QStringLiteral("fetchUserInfos"));
    QHash<QUuid, SharedUserInfo> found;
    for (const QUuid &id : userIds) {
        // Unknown ids are left out, so asking for three people of whom two are known returns two
        // entries.
        if (people.contains(id))
            found.insert(id, people.value(id));
    }
    co_return found;
}

QCoro::Task<> InMemoryTaskDataStore::setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate,
                                                     double listRank)
{
    begin(QStringLiteral("setTaskSchedule"));
    if (JournalTask *task = find(taskId)) {
        // The rank is written on each call, whereas a missing date keeps the current schedule and
        // does not clear it.
        task->listRank = listRank;
        if (scheduledDate)
            task->scheduledDate = *scheduledDate;
    }
    co_return;
}

} // namespace quorvel
