#pragma once

#include "notes/ArtifactKind.h"
#include "notes/EntryReference.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

// Everything the note services need from the backend: note rows, a note's tasks, note links, the files
// of a note, generated extras and generic procedure and function calls. The gateway adapter and the
// in-memory store implement it; errors of an implementation reach the caller unchanged. The note services
// are written against it, never against the gateway; InMemoryEntryDataStore (kept state, a `calls` log,
// `failNext`) serves demonstrations, probes and tests.
class EntryDataStore
{
public:
    virtual ~EntryDataStore() = default;

    // Nothing when nobody is signed in.
    virtual std::optional<QUuid> currentUserId() const = 0;
    // Nothing when no profile is loaded or it holds no language.
    virtual std::optional<QString> primaryRecordingLanguage() const = 0;

    virtual QCoro::Task<JournalEntry> insertEntry(JournalEntry entry) = 0;
    virtual QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) = 0;
    // `columns`: a JSON object from column name to value (null clears the column).
    virtual QCoro::Task<> updateEntry(QUuid entryId, Json columns) = 0;
    // The same write, only while the row's "updated_at" is still `updatedAt`; a changed (or gone) row
    // fails with BackendErrorKind::noRowChanged. A store that keeps no row versions writes as updateEntry.
    virtual QCoro::Task<> updateEntryIf(QUuid entryId, QString updatedAt, Json columns)
    {
        Q_UNUSED(updatedAt);
        co_await updateEntry(entryId, std::move(columns));
    }
    virtual QCoro::Task<> deleteEntry(QUuid entryId) = 0;

    virtual QCoro::Task<> insertEntryTask(JournalTask task, QUuid userId) = 0;
    // The task's row changed from `before` (the task as the note held it) to `task`: a store that keeps
    // rows writes only what differs.
    virtual QCoro::Task<> updateEntryTask(JournalTask task, JournalTask before, QUuid userId) = 0;
    virtual QCoro::Task<> upsertEntryTask(JournalTask task, QUuid userId) = 0;
    virtual QCoro::Task<> deleteTask(QUuid taskId) = 0;
    virtual QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) = 0;

    virtual QCoro::Task<EntryReference> addEntryReference(QUuid sourceEntryId, QUuid targetEntryId) = 0;
    virtual QCoro::Task<> deleteEntryReference(QUuid referenceId) = 0;
    // Links in either direction, each once.
    virtual QCoro::Task<QList<EntryReference>> fetchEntryReferences(QUuid entryId) = 0;

    // Object paths inside the recordings bucket.
    virtual QCoro::Task<QString> uploadEntryAudio(QUrl fileUrl, QUuid entryId, std::optional<QString> suffix) = 0;
    virtual QCoro::Task<QString> uploadImageAttachment(QByteArray jpeg, QUuid entryId) = 0;
    virtual QCoro::Task<> removeStorageFile(QString path) = 0;
    virtual QCoro::Task<QString> uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix,
                                                 QString contentType) = 0;

    virtual QCoro::Task<> saveArtifact(EntryArtifactWrite write, QUuid entryId) = 0;
    // The same write, only while the row's "updated_at" is still `updatedAt` (as updateEntryIf).
    virtual QCoro::Task<> saveArtifactIf(EntryArtifactWrite write, QUuid entryId, QString updatedAt)
    {
        Q_UNUSED(updatedAt);
        co_await saveArtifact(std::move(write), entryId);
    }
    // Sets each named column to null (a name given twice is sent once).
    virtual QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns) = 0;
    virtual QCoro::Task<> removeAudioSummaryFile(QString path) = 0;

    virtual QCoro::Task<> callProcedure(QString name, Json parameters) = 0;
    virtual QCoro::Task<Json> invokeFunctionJson(QString name, Json body) = 0;

    // Encodes `body` with the default coder and decodes the reply as Response.
    template<typename Response, typename Request>
    QCoro::Task<Response> invokeFunction(QString name, Request body)
    {
        Json encoded = JsonValueCoding<Request>::encode(body, JsonOptions{});
        const Json reply = co_await invokeFunctionJson(std::move(name), std::move(encoded));
        co_return JsonValueCoding<Response>::decode(reply, JsonOptions{});
    }
};

} // namespace quorvel
