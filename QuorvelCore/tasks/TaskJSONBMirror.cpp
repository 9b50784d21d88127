/*
 * Keeps a note's embedded task list in step with one changed task. mirror and mirrorDelete read
 * the note, apply their edit to a copy of its list, and pass the edited list, the list as read and
 * the edit itself to writeOverRead. That function writes against the version read and, when
 * refused, reads the note again and decides whether the edit must be replayed. No state is held
 * between calls: reading, writing and the clock all come in as functions.
 */
#include "tasks/TaskJSONBMirror.h"

#include "gateway/ConditionalWrite.h"
#include "notes/JournalTaskDTO.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"

namespace quorvel::TaskJSONBMirror {

namespace {

// How often a list changed elsewhere is read again and written before the write gives up.
constexpr int maxListWrites = 4;

} // namespace

Json generatedTasksJSON(const QList<JournalTask> &tasks)
{
    // Starting from an explicit array makes an empty list come out as [], not null.
    Json array = Json::array();
    for (const JournalTask &task : tasks)
        array.push_back(task.toDTO().toJson());
    return array;
}

QList<JournalTask> upserting(const JournalTask &task, QList<JournalTask> tasks)
{
    // A replaced task keeps its position in the list, and the whole task is overwritten, not
    // merged field by field.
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

QCoro::Task<> writeOverRead(QUuid noteId, QList<JournalTask> tasks, ListRead read, ListEdit edit, ReadNote readNote,
                            WriteNote write, std::function<QString()> now)
{
    // The loop ends only by co_return or by a throw. With maxListWrites at 4 there are at most
    // four writes with three rereads between them.
    for (int attempt = 1;; ++attempt) {
        Json columns = Json::object();
        columns["generated_tasks"] = generatedTasksJSON(tasks);
        columns["updated_at"] = now().toStdString();
        // An invalid version means a write without the filter; the retry below relies on this when
        // it clears read.updatedAt.
        const std::optional<QString> over = read.updatedAt.isValid()
            ? std::optional<QString>(DateCoding::formatInternetDateTimeWithFraction(read.updatedAt))
            : std::nullopt;
        // The failure arrives as a value because co_await is not allowed inside a catch handler,
        // and the reread below has to be awaited.
        QCoro::Task<CallFailure> writing = failureOf(write(noteId, over, std::move(columns)));
        const CallFailure outcome = co_await std::move(writing);
        if (!outcome.error)
            co_return;
        if (!changedNoRow(outcome.error) || attempt == maxListWrites)
            std::rethrow_exception(outcome.error);
        // Changed elsewhere, gone, or only the version's precision differs: the note as it is now tells which.
        QCoro::Task<JournalEntry> reading = readNote(noteId);
        const JournalEntry current = co_await std::move(reading);
        // Both lists are compared in their stored form. If they are equal, `tasks` already holds
        // the right edited list, so only the version is dropped and the edit is not applied again.
        if (generatedTasksJSON(current.generatedTasks) == generatedTasksJSON(read.tasks)) {
            read.updatedAt = QDateTime();
            continue;
        }
        // The unedited list becomes the new base before the edit runs, so a later round compares
        // with what was really stored. Example: [A, B] was read and A ticked, while another device
        // added C; the next write holds A ticked, B and C.
        read = {current.generatedTasks, current.updatedAt};
        tasks = current.generatedTasks;
        edit(tasks);
    }
}

QCoro::Task<> mirror(JournalTask task, QUuid noteId, ReadNote read, WriteNote write, std::function<QString()> now)
{
    QCoro::Task<JournalEntry> reading = read(noteId);
    const JournalEntry note = co_await std::move(reading);
    // The task is captured by value, since the edit may run again after several suspensions.
    const ListEdit edit = [task](QList<JournalTask> &list) { list = upserting(task, std::move(list)); };
    QList<JournalTask> tasks = note.generatedTasks;
    edit(tasks);
    // The list as read goes along unedited beside the edited one. `read` is moved only here, after
    // its own call above has been made.
    QCoro::Task<> writing = writeOverRead(noteId, std::move(tasks), {note.generatedTasks, note.updatedAt}, edit,
                                          std::move(read), std::move(write), std::move(now));
    co_await std::move(writing);
}

QCoro::Task<> mirrorDelete(QUuid taskId, QUuid noteId, ReadNote read, WriteNote write, std::function<QString()> now)
{
    QCoro::Task<JournalEntry> reading = read(noteId);
    const JournalEntry note = co_await std::move(reading);
    // On a replay this also takes out a task that another device has put back meanwhile.
    const ListEdit edit = [taskId](QList<JournalTask> &list) { list = removing(taskId, std::move(list)); };
    QList<JournalTask> tasks = note.generatedTasks;
    edit(tasks);
    QCoro::Task<> writing = writeOverRead(noteId, std::move(tasks), {note.generatedTasks, note.updatedAt}, edit,
                                          std::move(read), std::move(write), std::move(now));
    co_await std::move(writing);
}

} // namespace quorvel::TaskJSONBMirror
