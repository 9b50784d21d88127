#pragma once

#include "gateway/RecordingsBucket.h"
#include "notes/EntryDataStore.h"
#include "notes/EntryReferenceGateway.h"
#include "notes/NoteRowGateway.h"
#include "support/Logger.h"
#include "tasks/TaskDataStore.h"
#include "tasks/TaskGateway.h"

#include <functional>

namespace quorvel {

class CollaborationService;
class SupabaseService;
class TaskStore;
class UuidSource;

// The note services' data store over the backend gateway: each requirement is the gateway call of the
// same name, its errors unchanged. A requirement awaited on another thread first moves to the service's
// thread, and its caller continues there.
class SupabaseEntryDataStore final : public EntryDataStore
{
public:
    explicit SupabaseEntryDataStore(SupabaseService &service, UuidSource *uuids = nullptr);

    std::optional<QUuid> currentUserId() const override;
    std::optional<QString> primaryRecordingLanguage() const override;

    QCoro::Task<JournalEntry> insertEntry(JournalEntry entry) override;
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override;
    QCoro::Task<> updateEntryIf(QUuid entryId, QString updatedAt, Json columns) override;
    QCoro::Task<> deleteEntry(QUuid entryId) override;

    QCoro::Task<> insertEntryTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> updateEntryTask(JournalTask task, JournalTask before, QUuid userId) override;
    QCoro::Task<> upsertEntryTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> deleteTask(QUuid taskId) override;
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override;

    QCoro::Task<EntryReference> addEntryReference(QUuid sourceEntryId, QUuid targetEntryId) override;
    QCoro::Task<> deleteEntryReference(QUuid referenceId) override;
    QCoro::Task<QList<EntryReference>> fetchEntryReferences(QUuid entryId) override;

    QCoro::Task<QString> uploadEntryAudio(QUrl fileUrl, QUuid entryId, std::optional<QString> suffix) override;
    QCoro::Task<QString> uploadImageAttachment(QByteArray jpeg, QUuid entryId) override;
    QCoro::Task<> removeStorageFile(QString path) override;
    QCoro::Task<QString> uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix, QString contentType) override;

    QCoro::Task<> saveArtifact(EntryArtifactWrite write, QUuid entryId) override;
    QCoro::Task<> saveArtifactIf(EntryArtifactWrite write, QUuid entryId, QString updatedAt) override;
    QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns) override;
    QCoro::Task<> removeAudioSummaryFile(QString path) override;

    QCoro::Task<> callProcedure(QString name, Json parameters) override;
    QCoro::Task<Json> invokeFunctionJson(QString name, Json body) override;

    // Each task row the backend took through insertEntryTask is listed in that store at once.
    void listSavedTasksIn(TaskStore &store);

private:
    SupabaseService &m_service;
    NoteRowGateway m_notes;
    TaskGateway m_tasks;
    EntryReferenceGateway m_references;
    RecordingsBucket m_bucket;
    std::function<void(const JournalTask &)> m_onTaskInserted;
};

// The task store's data store over the backend gateway, on the service's thread like the note store.
// Assignment goes through the collaboration service.
class SupabaseTaskDataStore final : public TaskDataStore
{
public:
    SupabaseTaskDataStore(SupabaseService &service, CollaborationService &collaboration,
                          UuidSource *uuids = nullptr);

    std::optional<QUuid> currentUserId() const override;
    // Every task of the user, not only those on the to-do list.
    QCoro::Task<TaskList> fetchTasks() override;
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override;
    QCoro::Task<> setTaskQuadrant(QUuid taskId, EisenhowerQuadrant quadrant) override;
    QCoro::Task<> setTaskOnTodoList(QUuid taskId, bool onList) override;
    QCoro::Task<> updateTask(QUuid taskId, std::optional<QString> title, FieldChange<QString> description,
                             std::optional<QDateTime> scheduledDate, std::optional<TaskPriority> priority,
                             FieldChange<QUuid> projectId) override;
    QCoro::Task<> insertTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> deleteTask(QUuid taskId) override;
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override;
    QCoro::Task<> updateEntryIf(QUuid entryId, QString updatedAt, Json columns) override;
    // The collaboration service's errors pass on unchanged.
    QCoro::Task<> setTaskAssignee(QUuid taskId, std::optional<QUuid> assignee) override;
    QCoro::Task<QHash<QUuid, SharedUserInfo>> fetchUserInfos(QSet<QUuid> userIds) override;
    QCoro::Task<> setTaskSchedule(QUuid taskId, std::optional<QDateTime> scheduledDate, double listRank) override;

    // Each task row the backend took through insertTask (the store's own adds among them, listed
    // already) is listed in that store at once.
    void listSavedTasksIn(TaskStore &store);

private:
    SupabaseService &m_service;
    NoteRowGateway m_notes;
    TaskGateway m_tasks;
    CollaborationService &m_collaboration;
    std::function<void(const JournalTask &)> m_onTaskInserted;
};

} // namespace quorvel
