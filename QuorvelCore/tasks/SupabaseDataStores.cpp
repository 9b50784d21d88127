/*
 * Implements the data stores of the note services and the task store by passing each call on to a
 * gateway, the collaboration service or the backend service itself. Every coroutine first awaits
 * onServiceThread() and only then touches those objects, so their work starts on the service's
 * thread. The two stores hold gateways of their own but share the service, which must outlive
 * them. Inserting a task has one more step: once the backend call has succeeded, a callback set by
 * listSavedTasksIn() lists the row in a TaskStore.
 */
#include "tasks/SupabaseDataStores.h"

#include "gateway/ServiceThread.h"
#include "gateway/SupabaseService.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

// For members that take a reference and so cannot be given the null that the constructor allows.
UuidSource &orSystem(UuidSource *uuids)
{
    return uuids ? *uuids : UuidSource::system();
}

// The callback holds the store through a QPointer, which turns null when the store is destroyed. A
// data store that outlives its task store then simply lists nothing.
std::function<void(const JournalTask &)> listingIn(TaskStore &store)
{
    return [store = QPointer<TaskStore>(&store)](const JournalTask &task) {
        if (store)
            store->listCreated({task});
    };
}

} // namespace

// ---- notes ------------------------------------------------------------------------------------------

SupabaseEntryDataStore::SupabaseEntryDataStore(SupabaseService &service, UuidSource *uuids)
    : m_service(service)
    , m_notes(service, uuids)
    , m_tasks(service)
    , m_references(service, uuids)
    , m_bucket(service, orSystem(uuids))
{
}

// A plain call, not a coroutine: it does not change threads and answers from what the service
// holds at that moment.
std::optional<QUuid> SupabaseEntryDataStore::currentUserId() const
{
    return m_service.currentUserId();
}

// Empty while the service has no user profile, so callers need a fallback language of their own.
std::optional<QString> SupabaseEntryDataStore::primaryRecordingLanguage() const
{
    const std::optional<UserProfile> &profile = m_service.userProfile();
    if (!profile)
        return std::nullopt;
    return profile->primaryRecordingLanguage;
}

// Parameters are taken by value here and in the other coroutines: the frame keeps its own copies,
// while a reference could dangle once the thread change suspends the call.
QCoro::Task<JournalEntry> SupabaseEntryDataStore::insertEntry(JournalEntry entry)
{
    co_await onServiceThread(m_service);
    co_return co_await m_notes.insertEntry(std::move(entry));
}

QCoro::Task<JournalEntry> SupabaseEntryDataStore::fetchEntry(QUuid entryId)
{
    // A QCoro task starts running as soon as it is called, so the gateway call has to stand after
    // this line, not merely be awaited after it.
    co_await onServiceThread(m_service);
    co_return co_await m_notes.fetchEntry(entryId);
}

QCoro::Task<> SupabaseEntryDataStore::updateEntry(QUuid entryId, Json columns)
{
    co_await onServiceThread(m_service);
    co_await m_notes.updateEntry(entryId, std::move(columns));
}

// The updatedAt text is handed on unread; the condition and what happens when it does not hold are
// the gateway's business.
QCoro::Task<> SupabaseEntryDataStore::updateEntryIf(QUuid entryId, QString updatedAt, Json columns)
{
    co_await onServiceThread(m_service);
    co_await m_notes.updateEntryIf(entryId, std::move(updatedAt), std::move(columns));
}

QCoro::Task<> SupabaseEntryDataStore::deleteEntry(QUuid entryId)
{
    co_await onServiceThread(m_service);
    co_await m_notes.deleteEntry(entryId);
}

// The userId is the caller's and is not read again from the service after the thread change, so a
// change of user in between does not alter whose row is written.
QCoro::Task<> SupabaseEntryDataStore::insertEntryTask(JournalTask task, QUuid userId)
{
    co_await onServiceThread(m_service);
    // The task is passed without std::move because the callback below still needs it.
    co_await m_tasks.insertEntryTask(task, userId);
    // Reached only if the insert did not throw, so a refused row is not listed. The callback is
    // empty until listSavedTasksIn() has been called.
    if (m_onTaskInserted)
        m_onTaskInserted(task);
}

// Keeps one store: a second call replaces the first. The store is not owned.
void SupabaseEntryDataStore::listSavedTasksIn(TaskStore &store)
{
    m_onTaskInserted = listingIn(store);
}

QCoro::Task<> SupabaseEntryDataStore::updateEntryTask(JournalTask task, JournalTask before, QUuid userId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.updateEntryTask(std::move(task), std::move(before), userId);
}

// Does not run the insert callback, even if the upsert creates the row; a caller that wants the
// task listed must see to it.
QCoro::Task<> SupabaseEntryDataStore::upsertEntryTask(JournalTask task, QUuid userId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.upsertEntryTask(std::move(task), userId);
}

QCoro::Task<> SupabaseEntryDataStore::deleteTask(QUuid taskId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.deleteTask(taskId);
}

QCoro::Task<> SupabaseEntryDataStore::setTaskCompleted(QUuid taskId, bool completed)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.setTaskCompleted(taskId, completed);
}

QCoro::Task<EntryReference> SupabaseEntryDataStore::addEntryReference(QUuid sourceEntryId, QUuid targetEntryId)
{
    co_await onServiceThread(m_service);
    co_return co_await m_references.addEntryReference(sourceEntryId, targetEntryId);
}

QCoro::Task<> SupabaseEntryDataStore::deleteEntryReference(QUuid referenceId)
{
    co_await onServiceThread(m_service);
    co_await m_references.deleteEntryReference(referenceId);
}

QCoro::Task<QList<EntryReference>> SupabaseEntryDataStore::fetchEntryReferences(QUuid entryId)
{
    co_await onServiceThread(m_service);
    co_return co_await m_references.fetchEntryReferences(entryId);
}

QCoro::Task<QString> SupabaseEntryDataStore::uploadEntryAudio(QUrl fileUrl, QUuid entryId,
                                                              std::optional<QString> suffix)
{
    co_await onServiceThread(m_service);
    // QUrl gives an empty string for a URL that is not a local file, and that is passed on as it
    // is.
    QString filePath = fileUrl.toLocalFile();
    co_return co_await m_bucket.uploadEntryAudio(std::move(filePath), entryId, std::move(suffix));
}

QCoro::Task<QString> SupabaseEntryDataStore::uploadImageAttachment(QByteArray jpeg, QUuid entryId)
{
    co_await onServiceThread(m_service);
    co_return co_await m_bucket.uploadImageAttachment(std::move(jpeg), entryId);
}

// Goes through the bucket, whereas removeAudioSummaryFile() goes through the note gateway; the two
// paths are not interchangeable here.
QCoro::Task<> SupabaseEntryDataStore::removeStorageFile(QString path)
{
    co_await onServiceThread(m_service);
    co_await m_bucket.removeStorageFile(std::move(path));
}

QCoro::Task<QString> SupabaseEntryDataStore::uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix,
                                                             QString contentType)
{
    co_await onServiceThread(m_service);
    co_return co_await m_bucket.uploadAudioData(std::move(bytes), entryId, std::move(suffix), std::move(contentType));
}

QCoro::Task<> SupabaseEntryDataStore::saveArtifact(EntryArtifactWrite write, QUuid entryId)
{
    co_await onServiceThread(m_service);
    co_await m_notes.saveArtifact(std::move(write), entryId);
}

QCoro::Task<> SupabaseEntryDataStore::saveArtifactIf(EntryArtifactWrite write, QUuid entryId, QString updatedAt)
{
    co_await onServiceThread(m_service);
    co_await m_notes.saveArtifactIf(std::move(write), entryId, std::move(updatedAt));
}

QCoro::Task<> SupabaseEntryDataStore::clearEntryFields(QUuid entryId, QStringList columns)
{
    co_await onServiceThread(m_service);
    co_await m_notes.clearEntryFields(entryId, std::move(columns));
}

QCoro::Task<> SupabaseEntryDataStore::removeAudioSummaryFile(QString path)
{
    co_await onServiceThread(m_service);
    co_await m_notes.removeAudioSummaryFile(std::move(path));
}

// Procedures are called through the bucket object, while functions below go straight to the
// service.
QCoro::Task<> SupabaseEntryDataStore::callProcedure(QString name, Json parameters)
{
    co_await onServiceThread(m_service);
    co_await m_bucket.callProcedure(std::move(name), std::move(parameters));
}

QCoro::Task<Json> SupabaseEntryDataStore::invokeFunctionJson(QString name, Json body)
{
    co_await onServiceThread(m_service);
    co_return co_await m_service.invokeFunctionJson(std::move(name), std::move(body));
}

// ---- tasks ------------------------------------------------------------------------------------------

SupabaseTaskDataStore::SupabaseTaskDataStore(SupabaseService &service, CollaborationService &collaboration,
                                             UuidSource *uuids)
    : m_service(service)
    , m_notes(service, uuids)
    , m_tasks(service)
    , m_collaboration(collaboration)
{
}

// Like its namesake in the note store, answers at once on the caller's thread.
std::optional<QUuid> SupabaseTaskDataStore::currentUserId() const
{
    return m_service.currentUserId();
}

QCoro::Task<TaskList> SupabaseTaskDataStore::fetchTasks()
{
    co_await onServiceThread(m_service);
    co_return co_await m_tasks.fetchTasks(false);
}

QCoro::Task<> SupabaseTaskDataStore::setTaskCompleted(QUuid taskId, bool completed)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.setTaskCompleted(taskId, completed);
}

QCoro::Task<> SupabaseTaskDataStore::setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.setTaskQuadrant(taskId, quadrant);
}

QCoro::Task<> SupabaseTaskDataStore::setTaskOnTodoList(QUuid taskId, bool onList)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.setTaskOnTodoList(taskId, onList);
}

// Passes every field on without looking at it, so what an empty optional or an unset FieldChange
// means is settled in the task gateway.
QCoro::Task<> SupabaseTaskDataStore::updateTask(QUuid taskId, std::optional<QString> title,
                                                FieldChange<QString> description,
                                                std::optional<QDateTime> scheduledDate,
                                                std::optional<TaskPriority> priority, FieldChange<QUuid> projectId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.updateTask(taskId, std::move(title), std::move(description), std::move(scheduledDate), priority,
                                std::move(projectId));
}

// Works like insertEntryTask() of the note store, but through insertTask() of the gateway and with
// this store's own callback. Each data store has to be connected to the task store separately.
QCoro::Task<> SupabaseTaskDataStore::insertTask(JournalTask task, QUuid userId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.insertTask(task, userId);
    if (m_onTaskInserted)
        m_onTaskInserted(task);
}

// Should be called before the first insert that is to be listed; rows saved earlier are not
// reported afterwards.
void SupabaseTaskDataStore::listSavedTasksIn(TaskStore &store)
{
    m_onTaskInserted = listingIn(store);
}

QCoro::Task<> SupabaseTaskDataStore::deleteTask(QUuid taskId)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.deleteTask(taskId);
}

// Entry rows are reached through this store's own note gateway, so the task store can read and
// change an entry without a SupabaseEntryDataStore.
QCoro::Task<JournalEntry> SupabaseTaskDataStore::fetchEntry(QUuid entryId)
{
    co_await onServiceThread(m_service);
    co_return co_await m_notes.fetchEntry(entryId);
}

QCoro::Task<> SupabaseTaskDataStore::updateEntry(QUuid entryId, Json columns)
{
    co_await onServiceThread(m_service);
    co_await m_notes.updateEntry(entryId, std::move(columns));
}

QCoro::Task<> SupabaseTaskDataStore::updateEntryIf(QUuid entryId, QString updatedAt, Json columns)
{
    co_await onServiceThread(m_service);
    co_await m_notes.updateEntryIf(entryId, std::move(updatedAt), std::move(columns));
}

QCoro::Task<> SupabaseTaskDataStore::setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee)
{
    co_await onServiceThread(m_service);
    // Called after the thread change, so the collaboration service begins its work on the
    // service's thread. The local keeps the task alive in this frame until the await has ended.
    QCoro::Task<> assigning = m_collaboration.setTaskAssignee(taskId, assignee);
    co_await std::move(assigning);
}

QCoro::Task<QHash<QUuid, SharedUserInfo>> SupabaseTaskDataStore::fetchUserInfos(QSet<QUuid> userIds)
{
    co_await onServiceThread(m_service);
    co_return co_await m_tasks.fetchUserInfos(std::move(userIds));
}

// Date and rank travel in one gateway call, so this layer does not send one without the other. An
// empty date is passed on as empty.
QCoro::Task<> SupabaseTaskDataStore::setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate,
                                                     double listRank)
{
    co_await onServiceThread(m_service);
    co_await m_tasks.setTaskSchedule(taskId, std::move(scheduledDate), listRank);
}

} // namespace quorvel
