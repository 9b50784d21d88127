/*
 * Answers the note store's requests from hashes and lists in memory, with error codes and file
 * paths shaped like the backend's, so a flow can run without a network. A request first goes
 * through begin, which logs its name, tells onCall and throws a planned failure; some then wait on
 * a planned hold, and only after that is stored state read or changed. Column writes end up in the
 * entryUpdates log, and updateEntry also copies three columns into the kept note. Uploads and new
 * links need userId to be set. The public fields are the shared state: a caller sets them up
 * beforehand and inspects them afterwards.
 */
#include "notes/InMemoryEntryDataStore.h"

#include "backend/BackendError.h"
#include "gateway/SupabaseError.h"
#include "gateway/VoiceEntryUploadError.h"
#include "notes/JournalTaskDTO.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// The refusals the backend answers with, so callers that read the code behave as they would live.
BackendError refusal(int status, const char *code, const char *message)
{
    return BackendError(BackendErrorKind::http, BackendError::Reply{.status = status,
                                                                    .code = QString::fromLatin1(code),
                                                                    .message = QString::fromLatin1(message)});
}

// Used by fetchEntry for an unknown id. Updates and deletes of unknown ids do not raise it; they
// finish quietly.
BackendError noRow()
{
    return refusal(406, "PGRST116", "JSON object requested, multiple (or no) rows returned");
}

// 23505 is PostgreSQL's code for a broken unique constraint; the message carries the constraint's
// name, so each insert passes its own.
BackendError duplicateKey(const char *message)
{
    return refusal(409, "23505", message);
}

Json nullColumns(const QStringList &columns)
{
    // Starting from an object keeps an empty column list as {} rather than null. The columns
    // "mood" and "title" give {"mood": null, "title": null}.
    Json update = Json::object();
    for (const QString &column : columns)
        update[column.toStdString()] = nullptr;
    return update;
}

} // namespace

// Both sources are kept by reference, so they must outlive the store and any of its tasks still
// suspended.
InMemoryEntryDataStore::InMemoryEntryDataStore(const Clock &clock, UuidSource &uuids)
    : m_clock(clock)
    , m_uuids(uuids)
{
}

// The order matters. The name is logged first, so a call that fails still shows in calls; onCall
// runs next, so it can still plan a failure for this very call or change userId before the method
// checks it. Methods call this inside their coroutine body, so a throw reaches the caller when it
// awaits the task.
void InMemoryEntryDataStore::begin(const QString &requirement)
{
    calls.append(requirement);
    if (onCall)
        onCall(requirement);
    // The exchange clears the plan before throwing, so one failure hits one call. When this
    // throws, a failure planned by name stays in place for a later call of that name.
    if (failNext)
        std::rethrow_exception(std::exchange(failNext, nullptr));
    // take removes the entry and gives a null pointer when the name has none, which lets the call
    // go on.
    if (const std::exception_ptr failure = failNextCallOf.take(requirement))
        std::rethrow_exception(failure);
}

// Waits on the hold planned for this name, or finishes at once without one. A hold that throws
// passes its error on to the method awaiting this, before that method has changed anything.
QCoro::Task<> InMemoryEntryDataStore::heldCall(QString requirement)
{
    // Taking the hold out before waiting means a second call made during the wait is not held. The
    // local copy also keeps a lambda's captures alive while its coroutine is suspended.
    if (const std::function<QCoro::Task<>()> hold = holdNextCallOf.take(requirement)) {
        QCoro::Task<> held = hold();
        co_await std::move(held);
    }
}

QCoro::Task<JournalEntry> InMemoryEntryDataStore::insertEntry(JournalEntry entry)
{
    begin(QStringLiteral("insertEntry"));
    // The plan is cleared before the wait, so another insert can overtake this one.
    if (const auto hold = std::exchange(holdNextInsert, nullptr)) {
        QCoro::Task<> held = hold();
        co_await std::move(held);
    }
    // Checked after the hold, so a note stored under the same id during the wait counts as a
    // duplicate. The first note is left as it was.
    if (entries.contains(entry.id))
        throw duplicateKey("duplicate key value violates unique constraint \"journal_entries_pkey\"");
    entries.insert(entry.id, entry);
    co_return entry;
}

QCoro::Task<JournalEntry> InMemoryEntryDataStore::fetchEntry(QUuid entryId)
{
    begin(QStringLiteral("fetchEntry"));
    const auto found = entries.constFind(entryId);
    if (found == entries.cend())
        throw noRow();
    co_return *found;
}

QCoro::Task<> InMemoryEntryDataStore::updateEntry(QUuid entryId, Json columns)
{
    begin(QStringLiteral("updateEntry"));
    // A hold that throws leaves both the note and the entryUpdates log untouched.
    if (const auto hold = std::exchange(holdNextUpdate, nullptr)) {
        QCoro::Task<> held = hold();
        co_await std::move(held);
    }
    // A kept note takes its new task list as the backend row would, so a later read sees it.
    const auto entry = entries.find(entryId);
    // An unknown note or a value that is not an array skips this step, yet the update is still
    // logged below. The new list is built aside and put in place at the end, so an element whose
    // reading throws leaves the old tasks standing.
    if (entry != entries.end() && columns.contains("generated_tasks") && columns["generated_tasks"].is_array()) {
        QList<JournalTask> kept;
        for (const Json &element : columns["generated_tasks"]) {
            const JournalTaskDTO dto = JournalTaskDTO::read(element, m_clock, m_uuids);
            // Elements that give no task are dropped, so the kept list can be shorter than the
            // array.
            if (std::optional<JournalTask> task = JournalTask::initFromDTO(dto, entryId, m_clock))
                kept.append(std::move(*task));
        }
        entry->generatedTasks = std::move(kept);
    }
    // So do its text blocks.
    if (entry != entries.end() && columns.contains("raw_content") && columns["raw_content"].is_string())
        entry->rawContent = QString::fromStdString(columns["raw_content"].get<std::string>());
    if (entry != entries.end() && columns.contains("all_raw_content") && columns["all_raw_content"].is_array()) {
        QStringList blocks;
        for (const Json &block : columns["all_raw_content"]) {
            // Elements that are not strings are skipped: ["a", 3, "b"] leaves "a" and "b".
            if (block.is_string())
                blocks.append(QString::fromStdString(block.get<std::string>()));
        }
        entry->allRawContent = std::move(blocks);
    }
    // Logged last because the columns are moved away here, after the steps above have read them.
    entryUpdates.append({entryId, std::move(columns)});
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::deleteEntry(QUuid entryId)
{
    begin(QStringLiteral("deleteEntry"));
    // Takes out the note alone; its tasks, links and files stay in their own containers. An
    // unknown id is no error.
    entries.remove(entryId);
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::insertEntryTask(JournalTask task, QUuid owner)
{
    begin(QStringLiteral("insertEntryTask"));
    if (tasks.contains(task.id))
        throw duplicateKey("duplicate key value violates unique constraint \"journal_tasks_pkey\"");
    // The owner argument replaces whatever owner the task came with.
    task.ownerUserId = owner;
    tasks.insert(task.id, std::move(task));
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::updateEntryTask(JournalTask task, JournalTask, QUuid owner)
{
    begin(QStringLiteral("updateEntryTask"));
    // An unknown task is not added, unlike in upsertEntryTask. The earlier version of the task is
    // ignored, so no change is detected or merged: the whole task is replaced.
    if (tasks.contains(task.id)) {
        task.ownerUserId = owner;
        tasks.insert(task.id, std::move(task));
    }
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::upsertEntryTask(JournalTask task, QUuid owner)
{
    begin(QStringLiteral("upsertEntryTask"));
    task.ownerUserId = owner;
    tasks.insert(task.id, std::move(task));
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::deleteTask(QUuid taskId)
{
    begin(QStringLiteral("deleteTask"));
    // The hold comes after begin, so a planned failure throws first and leaves the hold waiting
    // for the next delete.
    QCoro::Task<> held = heldCall(QStringLiteral("deleteTask"));
    co_await std::move(held);
    tasks.remove(taskId);
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::setTaskCompleted(QUuid taskId, bool completed)
{
    begin(QStringLiteral("setTaskCompleted"));
    const auto found = tasks.find(taskId);
    if (found != tasks.end()) {
        found->isCompleted = completed;
        if (completed)
            found->completedAt = m_clock.now();
    }
    co_return;
}

QCoro::Task<EntryReference> InMemoryEntryDataStore::addEntryReference(QUuid sourceEntryId, QUuid targetEntryId)
{
    begin(QStringLiteral("addEntryReference"));
    // Checked before an id is drawn, so a refused call does not advance the id source. Neither
    // note has to exist in entries, and linking the same pair twice gives two links with different
    // ids.
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    EntryReference reference{m_uuids.next(), *userId, sourceEntryId, targetEntryId, m_clock.now()};
    references.append(reference);
    co_return reference;
}

QCoro::Task<> InMemoryEntryDataStore::deleteEntryReference(QUuid referenceId)
{
    begin(QStringLiteral("deleteEntryReference"));
    QCoro::Task<> held = heldCall(QStringLiteral("deleteEntryReference"));
    co_await std::move(held);
    references.removeIf([&referenceId](const EntryReference &reference) { return reference.id == referenceId; });
    co_return;
}

QCoro::Task<QList<EntryReference>> InMemoryEntryDataStore::fetchEntryReferences(QUuid entryId)
{
    begin(QStringLiteral("fetchEntryReferences"));
    QList<EntryReference> found;
    for (const EntryReference &reference : std::as_const(references)) {
        // Links count in both directions; a note linked to itself is listed once, since one test
        // covers both ends.
        if (reference.sourceEntryId == entryId || reference.targetEntryId == entryId)
            found.append(reference);
    }
    co_return found;
}

QCoro::Task<QString> InMemoryEntryDataStore::uploadEntryAudio(QUrl fileUrl, QUuid entryId,
                                                              std::optional<QString> suffix)
{
    begin(QStringLiteral("uploadEntryAudio"));
    // The bucket's own paths: lower-case ids with a suffix, upper-case ids without.
    if (!userId && suffix)
        throw VoiceEntryUploadError();
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    // The suffix is joined as given, with no separator: user AB, entry CD and suffix "-1" give
    // "ab/cd-1.m4a", while no suffix gives "AB/CD.m4a".
    const QString path = suffix ? lowerText(*userId) + u'/' + lowerText(entryId) + *suffix + QStringLiteral(".m4a")
                                : upperText(*userId) + u'/' + upperText(entryId) + QStringLiteral(".m4a");
    files.insert(path, fileUrl.toString().toUtf8());
    co_return path;
}

QCoro::Task<QString> InMemoryEntryDataStore::uploadImageAttachment(QByteArray jpeg, QUuid entryId)
{
    begin(QStringLiteral("uploadImageAttachment"));
    // The path below draws a fresh id, so repeated uploads for one note add files instead of
    // replacing one.
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    // The bucket's own form: {user-id}/images/{entry-id}-{random-id}.jpg
    const QString path = lowerText(*userId) + QStringLiteral("/images/") + lowerText(entryId) + u'-'
                         + lowerText(m_uuids.next()) + QStringLiteral(".jpg");
    files.insert(path, std::move(jpeg));
    co_return path;
}

QCoro::Task<> InMemoryEntryDataStore::removeStorageFile(QString path)
{
    begin(QStringLiteral("removeStorageFile"));
    files.remove(path);
    co_return;
}

QCoro::Task<QString> InMemoryEntryDataStore::uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix,
                                                             QString)
{
    begin(QStringLiteral("uploadAudioData"));
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    // The bucket's own form: {USER-ID}/{ENTRY-ID}-{suffix}; a second upload replaces the first.
    const QString path = upperText(*userId) + u'/' + upperText(entryId) + u'-' + suffix;
    files.insert(path, std::move(bytes));
    co_return path;
}

QCoro::Task<> InMemoryEntryDataStore::saveArtifact(EntryArtifactWrite write, QUuid entryId)
{
    begin(QStringLiteral("saveArtifact"));
    // The artifact becomes a column update in the log; the note in entries does not change, so
    // fetchEntry will not show it.
    entryUpdates.append({entryId, columnUpdate(write, m_clock)});
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::clearEntryFields(QUuid entryId, QStringList columns)
{
    begin(QStringLiteral("clearEntryFields"));
    entryUpdates.append({entryId, nullColumns(columns)});
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::removeAudioSummaryFile(QString path)
{
    begin(QStringLiteral("removeAudioSummaryFile"));
    // Works on the same files map as removeStorageFile; the two differ in the name they log.
    files.remove(path);
    co_return;
}

QCoro::Task<> InMemoryEntryDataStore::callProcedure(QString name, Json parameters)
{
    begin(QStringLiteral("callProcedure"));
    procedureCalls.append({std::move(name), std::move(parameters)});
    co_return;
}

QCoro::Task<Json> InMemoryEntryDataStore::invokeFunctionJson(QString name, Json body)
{
    begin(QStringLiteral("invokeFunctionJson"));
    // The reply is worked out before name and body are moved into the log. If functionReply
    // throws, the call appears in calls but not in functionCalls.
    Json reply = functionReply ? functionReply(name, body) : Json();
    functionCalls.append({std::move(name), std::move(body)});
    co_return reply;
}

} // namespace quorvel
