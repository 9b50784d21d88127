/*
 * Carries out a user's edits of a note by checking the sign-in, cleaning the input, and then
 * writing through the data store, with failures turned into sentences for the user. Edits that
 * read a note's text blocks or task list and write them back wait in a per-note queue, so the read
 * and the write of one edit form a single turn. Task edits are expressed as a small function over
 * a list, which is applied first to the list just read and can be applied again to a newer one.
 * For a task that has a row, the row is written before the list, and most operations try to undo
 * the row when the list write fails. Titles wait in a second queue, while new notes and links go
 * straight to the store.
 */
#include "editing/EntryManualEditService.h"

#include "backend/BackendError.h"
#include "editing/EntryManualEditError.h"
#include "editing/OwedEditConflict.h"
#include "editing/TranscribeAudioCall.h"
#include "editing/WriteOverVersion.h"
#include "gateway/ConditionalWrite.h"
#include "notes/EntryDataStore.h"
#include "notes/NoteDisplay.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/TaskJSONBMirror.h"
#include "tasks/TaskReorder.h"

namespace quorvel {

namespace {

// A failure as the caller sees it: this service's own errors unchanged, anything else as network.
[[noreturn]] void rethrowAsManualEditError(const std::exception_ptr &error)
{
    // The pointer is thrown again only so that the handlers below can sort it by type. This
    // service's own error must be caught first, otherwise the last handler would wrap it as a
    // network error and its kind would be lost.
    try {
        std::rethrow_exception(error);
    } catch (const EntryManualEditError &) {
        throw;
    } catch (const BackendError &error) {
        // A write that changed no row: the note or task is gone, or the user may no longer change it.
        if (error.kind() == BackendErrorKind::noRowChanged)
            throw EntryManualEditError::notFound();
        // The caught failure travels along as the cause, so a caller can still inspect the
        // backend's error behind the sentence.
        throw EntryManualEditError::network(describeError(std::current_exception()), std::current_exception());
    } catch (...) {
        throw EntryManualEditError::network(describeError(std::current_exception()), std::current_exception());
    }
}

// For store calls that return nothing. Calls that return a value carry their failure out of a try
// block instead and hand it to the same mapping.
QCoro::Task<> orManualEditError(QCoro::Task<> call)
{
    const CallFailure outcome = co_await failureOf(std::move(call));
    if (outcome.error)
        rethrowAsManualEditError(outcome.error);
}

// Nothing for a blank text.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    // An absent text and one made only of whitespace end the same way, so a stored description is
    // never an empty string: "  milk \n" becomes "milk", and "  " becomes none.
    if (!text)
        return std::nullopt;
    QString trimmed = trimmedWhitespaceAndNewlines(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// How often a note's blocks changed elsewhere are read again before an append gives up.
constexpr int maxBlockAppends = 4;

// Where the task is in a list another device may have changed; -1 when it is gone from it.
qsizetype findTask(const QList<JournalTask> &tasks, const QUuid &taskId)
{
    // Used inside the list edits, where a missing task means there is nothing left to change, so
    // it answers -1 rather than throwing.
    for (qsizetype i = 0; i < tasks.size(); ++i)
        if (tasks[i].id == taskId)
            return i;
    return -1;
}

// The strict form of the search, for the first read of an operation: a task missing there ends the
// operation with notFound before anything is written.
qsizetype indexOfTask(const QList<JournalTask> &tasks, const QUuid &taskId)
{
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks[i].id == taskId)
            return i;
    }
    throw EntryManualEditError::notFound();
}

// What a changed task no longer keeps: its board place, rank, reminders and owner as the store knew them.
void clearBoardFields(JournalTask &task)
{
    // Priority and to-do list changes come through here. Title, description and completion edits
    // do not, so they leave these fields as they were read.
    task.eisenhowerQuadrant.reset();
    task.listRank.reset();
    task.remindAt.reset();
    task.remindedAt.reset();
    task.ownerUserId.reset();
    task.ownerInfo.reset();
}

} // namespace

// The store, clock and id source are held by reference, and queued jobs capture this object, so
// all of them must outlive any edit still waiting or running. Without a queue of its own, the
// service joins the shared one and so takes turns with the other writers there.
EntryManualEditService::EntryManualEditService(Collaborators collaborators)
    : m_data(collaborators.dataStore)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
    , m_zone(collaborators.zone)
    , m_noteWrites(collaborators.noteWrites ? collaborators.noteWrites : NoteWriteQueue::shared())
    , m_titleWrites(NoteWriteQueue::create())
{
}

// Callers are coroutines, so the notAuthenticated error reaches whoever awaits the operation. They
// call this before queueing or sending anything, and a signed-out user therefore fails without
// waiting for a turn.
QUuid EntryManualEditService::requireUser() const
{
    const std::optional<QUuid> userId = m_data.currentUserId();
    if (!userId)
        throw EntryManualEditError::notAuthenticated();
    return *userId;
}

QString EntryManualEditService::now() const
{
    return DateCoding::formatInternetDateTimeWithFraction(m_clock.now());
}

// The system zone is looked up at each call rather than stored, so a zone changed while the app
// runs counts for the next task.
QTimeZone EntryManualEditService::zone() const
{
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

// Reads the note afresh from the store and maps any failure. The operations that run in a note's
// turn start here, because a copy read before the turn could lack the edit that ran just before.
QCoro::Task<JournalEntry> EntryManualEditService::loadEntry(QUuid entryId)
{
    std::exception_ptr failure;
    try {
        JournalEntry entry = co_await m_data.fetchEntry(entryId);
        co_return entry;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsManualEditError(failure);
}

// The list is kept twice: `tasks` is the copy an operation changes, while `read` holds the
// untouched list and its version for the conditional write. The index fits `tasks` only as long as
// no element is added or removed before it.
QCoro::Task<EntryManualEditService::FoundTask> EntryManualEditService::loadTask(QUuid entryId, QUuid taskId)
{
    const JournalEntry entry = co_await loadEntry(entryId);
    FoundTask found{entry.generatedTasks, 0, {entry.generatedTasks, entry.updatedAt}};
    found.index = indexOfTask(found.tasks, taskId);
    co_return found;
}

// Hands the mirror everything it needs to write and, if necessary, read again: the changed list,
// the list as read, the edit to repeat, and callbacks for reading, writing and the time. Expects
// to run in the note's turn, since it takes no place in the queue itself.
QCoro::Task<> EntryManualEditService::writeGeneratedTasks(QUuid entryId, QList<JournalTask> tasks, TaskListRead read,
                                                          TaskListEdit edit, bool asIs)
{
    EntryDataStore *data = &m_data;
    TaskJSONBMirror::ReadNote readNote = [this](QUuid id) { return loadEntry(id); };
    // With a version the write is conditional on it; without one it goes out unfiltered. The
    // mirror decides which of the two it asks for.
    TaskJSONBMirror::WriteNote write = [data](QUuid id, std::optional<QString> ifUpdatedAt, Json columns) {
        return ifUpdatedAt ? data->updateEntryIf(id, *ifUpdatedAt, std::move(columns)) : data->updateEntry(id, std::move(columns));
    };
    QCoro::Task<CallFailure> writing = failureOf(TaskJSONBMirror::writeOverRead(
        entryId, std::move(tasks), std::move(read), std::move(edit), std::move(readNote), std::move(write), [this] { return now(); }));
    const CallFailure outcome = co_await std::move(writing);
    if (!outcome.error)
        co_return;
    // Only the completion of a task without a row asks for this, so its caller must be ready for
    // errors other than EntryManualEditError.
    if (asIs)
        std::rethrow_exception(outcome.error);
    rethrowAsManualEditError(outcome.error);
}

// ---- the note --------------------------------------------------------------------------------------

QCoro::Task<JournalEntry> EntryManualEditService::createEntry(QString title, QString text,
                                                              std::optional<QString> summary,
                                                              std::optional<QUuid> projectId,
                                                              std::optional<QUuid> themeId, QStringList tags)
{
    // No queue is needed here: the note gets a fresh id, so no other edit can be under way on it.
    const QUuid userId = requireUser();
    // One reading of the clock serves the timestamp, the creation time and the update time, so a
    // new note shows the same instant in all three.
    const QDateTime created = m_clock.now();
    JournalEntry entry;
    entry.id = m_uuids.next();
    entry.userId = lowerText(userId);
    entry.projectId = projectId;
    // A theme without a project is dropped silently rather than refused.
    entry.themeId = projectId ? themeId : std::nullopt;
    entry.title = trimmedWhitespaceAndNewlines(title);
    entry.timestamp = created;
    entry.rawContent = text;
    // The first block repeats the raw content. updateTextInTurn keeps that pairing when the text
    // is replaced, so a change to one of the two must be made to the other.
    entry.allRawContent = QStringList{text};
    entry.aiSummary = std::move(summary);
    entry.tags = std::move(tags);
    entry.processingStatus = ProcessingStatus::completed;
    entry.sourceType = EntrySourceType::text;
    entry.createdAt = created;
    entry.updatedAt = created;
    std::exception_ptr failure;
    try {
        JournalEntry saved = co_await m_data.insertEntry(std::move(entry));
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsManualEditError(failure);
}

QCoro::Task<> EntryManualEditService::updateTitle(QUuid entryId, QString title, std::optional<MadeOver> over)
{
    requireUser();
    // Checked before queueing, so a blank title fails at once and the stored title stays. The
    // trimmed text is what the job carries.
    const QString trimmed = trimmedWhitespaceAndNewlines(title);
    if (trimmed.isEmpty())
        throw EntryManualEditError::emptyTitle();
    // Two writers of a title (an open page, and the resend of an edit owed from before) must not overtake
    // each other on separate connections.
    std::function<QCoro::Task<>()> job = [this, entryId, trimmed, over] { return updateTitleInTurn(entryId, trimmed, over); };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_titleWrites, entryId, std::move(job));
    co_await std::move(queued);
}

// Needs no read of the note, because only the title and the update time are sent. The time is
// taken when the turn comes, not when the edit was asked for, so later turns do not carry times
// from before their wait.
QCoro::Task<> EntryManualEditService::updateTitleInTurn(QUuid entryId, QString title, std::optional<MadeOver> over)
{
    Json columns = Json::object();
    columns["title"] = title.toStdString();
    columns["updated_at"] = now().toStdString();
    // An edit made over a known version takes the checked path, where a newer title from elsewhere
    // can surface as a conflict. Without one, the title is written unconditionally.
    if (over) {
        QCoro::Task<> writing = writeOver(entryId, std::move(columns), *over, title,
                                          [](const JournalEntry &entry) { return entry.title.value_or(QString()); });
        co_await std::move(writing);
        co_return;
    }
    co_await orManualEditError(m_data.updateEntry(entryId, std::move(columns)));
}

QCoro::Task<> EntryManualEditService::updateText(QUuid entryId, QString text, std::optional<MadeOver> over)
{
    requireUser();
    // The text blocks are read, changed and written whole: in the note's turn, like its task list.
    std::function<QCoro::Task<>()> job = [this, entryId, text, over] { return updateTextInTurn(entryId, text, over); };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_noteWrites, entryId, std::move(job));
    co_await std::move(queued);
}

QCoro::Task<> EntryManualEditService::updateTextInTurn(QUuid entryId, QString text, std::optional<MadeOver> over)
{
    // Read inside the turn, so blocks appended by an earlier job in this queue are already present
    // and get written back.
    const JournalEntry entry = co_await loadEntry(entryId);
    QStringList pieces{text};
    // Everything after the first block is kept: blocks a, b, c with new text x become x, b, c. An
    // empty list simply becomes x, since there is nothing to skip. The text is neither trimmed nor
    // refused when blank, so a user can empty a note.
    pieces += entry.allRawContent.mid(1);
    Json columns = Json::object();
    columns["raw_content"] = text.toStdString();
    columns["all_raw_content"] = JsonValueCoding<QStringList>::encode(pieces, JsonOptions{});
    columns["updated_at"] = now().toStdString();
    if (over) {
        QCoro::Task<> writing = writeOver(entryId, std::move(columns), *over, text,
                                          [](const JournalEntry &row) { return row.rawContent; });
        co_await std::move(writing);
        co_return;
    }
    co_await orManualEditError(m_data.updateEntry(entryId, std::move(columns)));
}

// Shared by title and text. The two differ only in the columns sent, the value expected in the
// field, and the function that reads that field from a row.
QCoro::Task<> EntryManualEditService::writeOver(QUuid entryId, Json columns, MadeOver over, QString value,
                                                std::function<QString(const JournalEntry &)> fieldOf)
{
    EntryDataStore *data = &m_data;
    // The columns are captured by value and copied at each call, not moved, so the function still
    // has them if it is called more than once.
    std::function<QCoro::Task<>(std::optional<QString>)> write = [data, entryId, columns](std::optional<QString> ifUpdatedAt) {
        return ifUpdatedAt ? data->updateEntryIf(entryId, *ifUpdatedAt, columns) : data->updateEntry(entryId, columns);
    };
    const CallFailure outcome =
        co_await failureOf(writeOverVersion(m_data, entryId, std::move(over), std::move(value), std::move(fieldOf), std::move(write)));
    if (!outcome.error)
        co_return;
    // The newer change made elsewhere passes as it is; the rest are this service's errors.
    if (OwedEditConflict::currentTextOf(outcome.error))
        std::rethrow_exception(outcome.error);
    rethrowAsManualEditError(outcome.error);
}

// Runs in three stages: upload the audio, have it transcribed, append the text. A failure in any
// stage ends the call, and the note's blocks are touched only in the last one.
QCoro::Task<QString> EntryManualEditService::appendDictation(QUuid entryId, QUrl audioFile)
{
    requireUser();
    // A fresh id in the suffix gives each dictation its own name, so a second recording for the
    // same note does not share the first one's.
    const QString suffix = QStringLiteral("-manual-dictation-") + lowerText(m_uuids.next());
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await m_data.uploadEntryAudio(audioFile, entryId, suffix);
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested outside the handler so that a failed upload stops here; otherwise transcription would
    // be requested with an empty path.
    if (failure)
        rethrowAsManualEditError(failure);

    const TranscribeAudioRequest request{path, std::nullopt, m_data.primaryRecordingLanguage(), std::nullopt};
    QString transcript;
    try {
        const Json reply = co_await m_data.invokeFunctionJson(TranscribeAudioRequest::functionName, request.toJson());
        transcript = TranscribeAudioReply::fromJson(reply).text;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsManualEditError(failure);

    // Silence or pure whitespace counts as no speech, so no empty block is added to the note. The
    // trimmed text is both what is stored and what the caller gets back.
    const QString text = trimmedWhitespaceAndNewlines(transcript);
    if (text.isEmpty())
        throw EntryManualEditError::emptyTranscription();
    // Upload and transcription take long and touch no column; only the append waits for the note's turn.
    std::function<QCoro::Task<>()> job = [this, entryId, text] { return appendTextBlockInTurn(entryId, text); };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_noteWrites, entryId, std::move(job));
    co_await std::move(queued);
    co_return text;
}

QCoro::Task<> EntryManualEditService::appendTextBlockInTurn(QUuid entryId, QString text)
{
    // The blocks as read, written back with this one only over the version read: a block another device
    // added meanwhile stays, and this one goes after it.
    JournalEntry entry = co_await loadEntry(entryId);
    // At most four writes are tried. Suppose the note was read with block a and another device
    // adds b: the write of a, c is refused, the note is read again, and the second attempt writes
    // a, b, c.
    for (int attempt = 1;; ++attempt) {
        Json columns = Json::object();
        columns["all_raw_content"] = JsonValueCoding<QStringList>::encode(entry.allRawContent + QStringList{text}, JsonOptions{});
        columns["updated_at"] = now().toStdString();
        // An invalid time means there is no version to compare with, either because the note came
        // without one or because the step at the end of this loop cleared it.
        QCoro::Task<> write = entry.updatedAt.isValid()
            ? m_data.updateEntryIf(entryId, DateCoding::formatInternetDateTimeWithFraction(entry.updatedAt), std::move(columns))
            : m_data.updateEntry(entryId, std::move(columns));
        const CallFailure outcome = co_await failureOf(std::move(write));
        if (!outcome.error)
            co_return;
        // Only a write that matched no row is worth another attempt. Any other failure ends the
        // loop at once, as does a refusal of the fourth write.
        if (!changedNoRow(outcome.error) || attempt == maxBlockAppends)
            rethrowAsManualEditError(outcome.error);
        // Equal blocks can also mean that another column changed elsewhere. Writing without the
        // filter keeps that change, because only the blocks and the update time are sent.
        const JournalEntry current = co_await loadEntry(entryId);
        // The same blocks under a version that reads to another precision: written without the filter.
        if (current.allRawContent == entry.allRawContent)
            entry.updatedAt = QDateTime();
        else
            entry = current;
    }
}

// ---- tasks -----------------------------------------------------------------------------------------

QCoro::Task<JournalTask> EntryManualEditService::addTask(QUuid entryId, QString title, std::optional<QString> description)
{
    // The user is fixed when the task is asked for and passed into the job, so the row is written
    // for that user even if the turn comes later.
    const QUuid userId = requireUser();
    const QString trimmed = trimmedWhitespaceAndNewlines(title);
    if (trimmed.isEmpty())
        throw EntryManualEditError::emptyTitle();
    // The job is a named value: a temporary closure in a co_await expression may be destroyed twice.
    std::function<QCoro::Task<JournalTask>()> job = [this, entryId, userId, trimmed, description] {
        return addTaskInTurn(entryId, userId, trimmed, description);
    };
    QCoro::Task<JournalTask> queued = NoteWriteQueue::run<JournalTask>(m_noteWrites, entryId, std::move(job));
    JournalTask result = co_await std::move(queued);
    co_return result;
}

QCoro::Task<JournalTask> EntryManualEditService::addTaskInTurn(QUuid entryId, QUuid userId, QString title,
                                                               std::optional<QString> description)
{
    // The project and the position of the new task both come from this read, so it has to happen
    // in the turn, after earlier additions have landed.
    const JournalEntry entry = co_await loadEntry(entryId);
    JournalTask task;
    task.id = m_uuids.next();
    task.entryId = entryId;
    task.projectId = entry.projectId;
    task.title = title;
    task.description = trimmedOrNone(description);
    task.addedToTodoList = true;
    task.priority = TaskPriority::medium;
    // Positions count from zero, so the size of the list is the next free one: with three tasks
    // present, the new one gets 3.
    task.order = entry.generatedTasks.size();
    // The task's day is the user's local day, kept as its UTC midnight like every other task writer.
    task.scheduledDate = TaskReorder::dayKey(m_clock.now(), zone());
    const QList<JournalTask> tasks = entry.generatedTasks + QList<JournalTask>{task};
    // Appends to whatever list it is given and recounts the position: if another device has added
    // a fourth task, this one becomes 4 instead of 3. A list that already holds the id is left
    // alone, so repeating the edit cannot add the task twice.
    const TaskListEdit edit = [task](QList<JournalTask> &list) {
        if (findTask(list, task.id) >= 0)
            return;
        JournalTask added = task;
        added.order = list.size();
        list.append(added);
    };

    // The failure is stored because co_await is not allowed inside a catch handler, and the
    // clean-up below has to await.
    std::exception_ptr failure;
    try {
        co_await orManualEditError(m_data.insertEntryTask(task, userId));
        co_await writeGeneratedTasks(entryId, tasks, {entry.generatedTasks, entry.updatedAt}, edit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Removes the row again so that no to-do row remains for a task the list lacks. It also
        // runs when the insert itself failed; its own outcome is ignored, and the caller sees the
        // first failure.
        co_await failureOf(m_data.deleteTask(task.id));
        std::rethrow_exception(failure);
    }
    co_return task;
}

QCoro::Task<JournalTask> EntryManualEditService::editTask(QUuid entryId, QUuid taskId, QString title,
                                                          std::optional<QString> description)
{
    // The description is always marked as given, even when it holds none. Here none therefore
    // clears the stored description, whereas editTaskFields can also be told to leave it alone.
    QCoro::Task<JournalTask> editing = editTaskFields(entryId, taskId, title, FieldChange<QString>(std::in_place, description));
    co_return co_await std::move(editing);
}

QCoro::Task<JournalTask> EntryManualEditService::editTaskFields(QUuid entryId, QUuid taskId, std::optional<QString> title,
                                                                FieldChange<QString> description)
{
    const QUuid userId = requireUser();
    // An absent title means leave it as it is and passes through as none. A title that is given
    // but blank is an error.
    std::optional<QString> trimmed;
    if (title) {
        trimmed = trimmedWhitespaceAndNewlines(*title);
        if (trimmed->isEmpty())
            throw EntryManualEditError::emptyTitle();
    }
    std::function<QCoro::Task<JournalTask>()> job = [this, entryId, taskId, userId, trimmed, description] {
        return editTaskInTurn(entryId, taskId, userId, trimmed, description);
    };
    QCoro::Task<JournalTask> queued = NoteWriteQueue::run<JournalTask>(m_noteWrites, entryId, std::move(job));
    JournalTask result = co_await std::move(queued);
    co_return result;
}

QCoro::Task<JournalTask> EntryManualEditService::editTaskInTurn(QUuid entryId, QUuid taskId, QUuid userId,
                                                                std::optional<QString> title,
                                                                FieldChange<QString> description)
{
    FoundTask found = co_await loadTask(entryId, taskId);
    QList<JournalTask> &tasks = found.tasks;
    const qsizetype index = found.index;
    // A copy, taken before the edit runs, because `tasks` is changed in place. The row write needs
    // both states to tell which columns differ and to put them back.
    const JournalTask original = tasks[index];
    const TaskListEdit edit = [taskId, title, description](QList<JournalTask> &list) {
        const qsizetype at = findTask(list, taskId);
        if (at < 0)
            return;
        if (title)
            list[at].title = *title;
        // Two layers are tested here: the outer one says whether the description changes at all,
        // the inner one whether it gets a text or is cleared. A blank text also clears it.
        if (description)
            list[at].description = trimmedOrNone(*description);
    };
    edit(tasks);
    // The index still points to the same task, since this edit changes fields and moves nothing.
    const JournalTask changed = tasks[index];
    co_await writeRowThenList(entryId, userId, changed, original, tasks, found.read, edit);
    co_return changed;
}

QCoro::Task<JournalTask> EntryManualEditService::setTaskPriority(QUuid entryId, QUuid taskId, TaskPriority priority)
{
    const QUuid userId = requireUser();
    std::function<QCoro::Task<JournalTask>()> job = [this, entryId, taskId, userId, priority] {
        return setTaskPriorityInTurn(entryId, taskId, userId, priority);
    };
    QCoro::Task<JournalTask> queued = NoteWriteQueue::run<JournalTask>(m_noteWrites, entryId, std::move(job));
    JournalTask result = co_await std::move(queued);
    co_return result;
}

QCoro::Task<JournalTask> EntryManualEditService::setTaskPriorityInTurn(QUuid entryId, QUuid taskId, QUuid userId,
                                                                       TaskPriority priority)
{
    FoundTask found = co_await loadTask(entryId, taskId);
    QList<JournalTask> &tasks = found.tasks;
    const qsizetype index = found.index;
    const JournalTask original = tasks[index];
    // Looks the task up by id rather than using the index found above, because a list read again
    // may have it at another place or not at all.
    const TaskListEdit edit = [taskId, priority](QList<JournalTask> &list) {
        const qsizetype at = findTask(list, taskId);
        if (at < 0)
            return;
        list[at].priority = priority;
        clearBoardFields(list[at]);
    };
    edit(tasks);
    const JournalTask changed = tasks[index];
    co_await writeRowThenList(entryId, userId, changed, original, tasks, found.read, edit);
    co_return changed;
}

// Taking a task off the list does not delete its row: both directions set the flag and go through
// the same upsert.
QCoro::Task<JournalTask> EntryManualEditService::setTaskOnTodoList(QUuid entryId, QUuid taskId, bool onList)
{
    const QUuid userId = requireUser();
    std::function<QCoro::Task<JournalTask>()> job = [this, entryId, taskId, userId, onList] {
        return setTaskOnTodoListInTurn(entryId, taskId, userId, onList);
    };
    QCoro::Task<JournalTask> queued = NoteWriteQueue::run<JournalTask>(m_noteWrites, entryId, std::move(job));
    JournalTask result = co_await std::move(queued);
    co_return result;
}

QCoro::Task<JournalTask> EntryManualEditService::setTaskOnTodoListInTurn(QUuid entryId, QUuid taskId, QUuid userId,
                                                                         bool onList)
{
    FoundTask found = co_await loadTask(entryId, taskId);
    QList<JournalTask> &tasks = found.tasks;
    const qsizetype index = found.index;
    const TaskListEdit edit = [taskId, onList, entryId](QList<JournalTask> &list) {
        const qsizetype at = findTask(list, taskId);
        if (at < 0)
            return;
        list[at].addedToTodoList = onList;
        // Fills in the note's id only where the task had none; an id already present is kept.
        list[at].entryId = list[at].entryId.value_or(entryId);
        clearBoardFields(list[at]);
    };
    edit(tasks);
    const JournalTask changed = tasks[index];
    // The upsert makes the row when there was none; it stays even when the list write fails.
    co_await orManualEditError(m_data.upsertEntryTask(changed, userId));
    co_await writeGeneratedTasks(entryId, tasks, found.read, edit);
    co_return changed;
}

QCoro::Task<> EntryManualEditService::setTaskCompleted(QUuid entryId, QUuid taskId, bool completed)
{
    const QUuid userId = requireUser();
    std::function<QCoro::Task<>()> job = [this, entryId, taskId, userId, completed] {
        return setTaskCompletedInTurn(entryId, taskId, userId, completed);
    };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_noteWrites, entryId, std::move(job));
    co_await std::move(queued);
}

QCoro::Task<> EntryManualEditService::setTaskCompletedInTurn(QUuid entryId, QUuid taskId, QUuid userId, bool completed)
{
    FoundTask found = co_await loadTask(entryId, taskId);
    QList<JournalTask> &tasks = found.tasks;
    const qsizetype index = found.index;
    const JournalTask original = tasks[index];
    // Read once, outside the edit, so the row, the list and any repeated application carry the
    // same completion time. Reopening a task clears the time.
    const std::optional<QDateTime> completedAt = completed ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    const TaskListEdit edit = [taskId, completed, completedAt](QList<JournalTask> &list) {
        const qsizetype at = findTask(list, taskId);
        if (at < 0)
            return;
        list[at].isCompleted = completed;
        list[at].completedAt = completedAt;
    };
    edit(tasks);
    // Decided by the flag as it was read, which is what tells whether a row is expected to exist.
    if (original.addedToTodoList) {
        co_await writeRowThenList(entryId, userId, tasks[index], original, tasks, found.read, edit);
        co_return;
    }
    // No row: only the list is written, and its failure passes unchanged.
    co_await writeGeneratedTasks(entryId, tasks, found.read, edit, true);
}

QCoro::Task<> EntryManualEditService::deleteTask(QUuid entryId, QUuid taskId)
{
    requireUser();
    std::function<QCoro::Task<>()> job = [this, entryId, taskId] {
        return deleteTaskInTurn(entryId, taskId);
    };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_noteWrites, entryId, std::move(job));
    co_await std::move(queued);
}

QCoro::Task<> EntryManualEditService::deleteTaskInTurn(QUuid entryId, QUuid taskId)
{
    FoundTask found = co_await loadTask(entryId, taskId);
    QList<JournalTask> &tasks = found.tasks;
    const qsizetype index = found.index;
    // Copied before the edit removes it, since it is the only source for putting the row back.
    // After the edit, the index no longer points to this task.
    const JournalTask removed = tasks[index];
    // Closes the gap in the positions: with A, B, C at 0, 1, 2, deleting B leaves A at 0 and C at
    // 1. If the task is already gone, the list and its numbering stay untouched.
    const TaskListEdit edit = [taskId](QList<JournalTask> &list) {
        const qsizetype at = findTask(list, taskId);
        if (at < 0)
            return;
        list.removeAt(at);
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i].order = i;
    };
    edit(tasks);

    // The row goes first, then the list. If either step fails, the code after the handler restores
    // the row where needed and passes the failure on.
    std::exception_ptr failure;
    try {
        co_await orManualEditError(m_data.deleteTask(taskId));
        co_await writeGeneratedTasks(entryId, tasks, found.read, edit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Only a task on the to-do list had a row worth putting back.
    if (removed.addedToTodoList) {
        // The user is looked up again and may have signed out meanwhile; the row is then not
        // restored, but the original failure is still thrown.
        if (const std::optional<QUuid> userId = m_data.currentUserId())
            co_await failureOf(m_data.insertEntryTask(removed, *userId));
    }
    std::rethrow_exception(failure);
}

// The undo is the same update with the two states swapped, so the columns go from changed back to
// original. It is attempted even when the row write itself failed, and its result is ignored so
// that the caller learns of the first failure.
QCoro::Task<> EntryManualEditService::writeRowThenList(QUuid entryId, QUuid userId, JournalTask changed,
                                                       JournalTask original, QList<JournalTask> tasks, TaskListRead read,
                                                       TaskListEdit edit)
{
    std::exception_ptr failure;
    try {
        co_await orManualEditError(m_data.updateEntryTask(changed, original, userId));
        co_await writeGeneratedTasks(entryId, std::move(tasks), std::move(read), std::move(edit));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Back only in the columns this edit changed.
    co_await failureOf(m_data.updateEntryTask(original, changed, userId));
    std::rethrow_exception(failure);
}

// ---- links -----------------------------------------------------------------------------------------

QCoro::Task<EntryReference> EntryManualEditService::addLink(QUuid fromEntryId, QUuid toEntryId)
{
    requireUser();
    // Compared before any request, so a link from a note to itself never reaches the store.
    if (fromEntryId == toEntryId)
        throw EntryManualEditError::cannotLinkEntryToItself();
    std::exception_ptr failure;
    try {
        EntryReference reference = co_await m_data.addEntryReference(fromEntryId, toEntryId);
        co_return reference;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsManualEditError(failure);
}

// Takes the id of the link, not of a note. A delete that the backend reports as changing no row
// surfaces as notFound.
QCoro::Task<> EntryManualEditService::removeLink(QUuid referenceId)
{
    requireUser();
    co_await orManualEditError(m_data.deleteEntryReference(referenceId));
}

// Passes the store's list on unchanged: neither the order nor the removal of duplicates is done
// here.
QCoro::Task<QList<EntryReference>> EntryManualEditService::fetchLinks(QUuid entryId)
{
    requireUser();
    std::exception_ptr failure;
    try {
        QList<EntryReference> links = co_await m_data.fetchEntryReferences(entryId);
        co_return links;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsManualEditError(failure);
}

} // namespace quorvel
