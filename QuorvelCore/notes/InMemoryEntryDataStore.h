#pragma once

#include "notes/EntryDataStore.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <exception>
#include <functional>

namespace quorvel {

class Clock;
class UuidSource;

// Notes, their tasks, links and files kept in memory for demos, probes and tests. Column updates are
// logged in `entryUpdates`; of the columns, the note itself takes only a new "generated_tasks" list (so
// a later read sees it). Files get the bucket's paths. Every requirement called is logged by
// name in `calls`, `failNext` makes the next call throw and `failNextCallOf` the next call of one
// requirement.
// It answers like the backend: a missing note is "PGRST116", a second insert of a note or task "23505"; `onCall`
// lets a test change state (the signed-in user) as a requirement is called.
class InMemoryEntryDataStore final : public EntryDataStore
{
public:
    InMemoryEntryDataStore(const Clock &clock, UuidSource &uuids);

    std::optional<QUuid> currentUserId() const override { return userId; }
    std::optional<QString> primaryRecordingLanguage() const override { return recordingLanguage; }

    QCoro::Task<JournalEntry> insertEntry(JournalEntry entry) override;
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override;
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
    QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns) override;
    QCoro::Task<> removeAudioSummaryFile(QString path) override;
    QCoro::Task<> callProcedure(QString name, Json parameters) override;
    QCoro::Task<Json> invokeFunctionJson(QString name, Json body) override;

    std::optional<QUuid> userId;
    std::optional<QString> recordingLanguage;
    QHash<QUuid, JournalEntry> entries;
    QHash<QUuid, JournalTask> tasks;
    QList<EntryReference> references;
    // Stored objects by path; a local file is recorded by its address, not read.
    QMap<QString, QByteArray> files;
    QList<QPair<QUuid, Json>> entryUpdates;
    QList<QPair<QString, Json>> procedureCalls;
    QList<QPair<QString, Json>> functionCalls;
    // Answers server functions; without one a function answers null.
    std::function<Json(const QString &name, const Json &body)> functionReply;
    QStringList calls;
    std::exception_ptr failNext;
    // Makes the next call of the named requirement throw (then it works again).
    QHash<QString, std::exception_ptr> failNextCallOf;
    // Told the name of every requirement as it is called (to change the store's state mid-flow).
    std::function<void(const QString &requirement)> onCall;
    // Awaited before the next insert is stored (a write still on its way while the caller goes away).
    std::function<QCoro::Task<>()> holdNextInsert;
    // Awaited before the next column update is stored (a slow write).
    std::function<QCoro::Task<>()> holdNextUpdate;
    // Awaited before the next delete of a task or a link changes anything (an answer still on its way while
    // the caller goes on); it throws to make that call fail.
    QHash<QString, std::function<QCoro::Task<>()>> holdNextCallOf;

private:
    void begin(const QString &requirement);
    QCoro::Task<> heldCall(QString requirement);

    const Clock &m_clock;
    UuidSource &m_uuids;
};

} // namespace quorvel
