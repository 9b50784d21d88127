#include "tasks/TaskJSONBMirror.h"

#include "notes/JournalTaskDTO.h"

namespace quorvel::TaskJSONBMirror {

namespace {

QCoro::Task<> writeList(QUuid noteId, QList<JournalTask> tasks, WriteNote write)
{
    Json fields = Json::object();
    fields["generated_tasks"] = generatedTasksJSON(tasks);
    QCoro::Task<> writing = write(noteId, std::move(fields));
    co_await std::move(writing);
}

} // namespace

Json generatedTasksJSON(const QList<JournalTask> &tasks)
{
    Json array = Json::array();
    for (const JournalTask &task : tasks)
        array.push_back(task.toDTO().toJson());
    return array;
}

QList<JournalTask> upserting(const JournalTask &task, QList<JournalTask> tasks)
{
    for (JournalTask &existing : tasks) {
        if (existing.id == task.id) {
            existing = task;
            return tasks;
        }
    }
    tasks.append(task);
    return tasks;
}

QList<JournalTask> removing(const QUuid &taskId, QList<JournalTask> tasks)
{
    tasks.removeIf([&taskId](const JournalTask &task) { return task.id == taskId; });
    return tasks;
}

QCoro::Task<> mirror(JournalTask task, QUuid noteId, ReadNote read, WriteNote write)
{
    QCoro::Task<JournalEntry> reading = read(noteId);
    const JournalEntry note = co_await std::move(reading);
    QCoro::Task<> writing = writeList(noteId, upserting(task, note.generatedTasks), std::move(write));
    co_await std::move(writing);
}

QCoro::Task<> mirrorDelete(QUuid taskId, QUuid noteId, ReadNote read, WriteNote write)
{
    QCoro::Task<JournalEntry> reading = read(noteId);
    const JournalEntry note = co_await std::move(reading);
    QCoro::Task<> writing = writeList(noteId, removing(taskId, note.generatedTasks), std::move(write));
    co_await std::move(writing);
}

} // namespace quorvel::TaskJSONBMirror
