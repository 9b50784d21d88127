#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class EntryDataStore;
class NoteWriteQueue;

// Changes to a note after capture: delete it, replace its summary, file it under a project, complete
// one of its tasks, attach or remove an image, regenerate it, transcribe it again or retry it after a
// failure. Failures of backend steps are EntryEditError::network; a failed read of the note passes
// unchanged. Completing a task runs on the note's write queue with every other writer of its task
// list. UI-thread only.
class EntryEditService
{
public:
    struct Collaborators
    {
        EntryDataStore &dataStore;
        const Clock &clock;
        // Shared with every other writer of a note's task list; none takes the app's one queue.
        std::shared_ptr<NoteWriteQueue> noteWrites = nullptr;
    };

    struct AttachImageResult
    {
        QString path;
        // The note's summary and tasks will be regenerated because of the image.
        bool willReprocess = false;

        friend bool operator==(const AttachImageResult &, const AttachImageResult &) = default;
    };

    explicit EntryEditService(Collaborators collaborators);

    // Over the shared gateway's note store; built on first use, never released.
    static EntryEditService &shared();

    EntryDataStore &dataStore() const { return m_data; }

    // Deletes the row, then the note's stored files.
    QCoro::Task<> deleteEntry(QUuid entryId);
    // The summary as given (not trimmed); the live summary is cleared.
    QCoro::Task<> saveSummary(QUuid entryId, QString summary);
    // No project takes the note out of its project; the id is sent upper-case.
    QCoro::Task<> assignProject(QUuid entryId, std::optional<QUuid> projectId);
    QCoro::Task<> setTaskCompleted(QUuid entryId, QUuid taskId, bool completed);
    QCoro::Task<AttachImageResult> attachImage(QUuid entryId, QByteArray jpeg);
    // The regeneration is asked as "p_reprocess", from the note's kind.
    // Only an image of this note in its owner's images folder ("<user>/images/<note>-…",
    // EntryStorageNaming::isNoteImagePath) is removed (the backend decides whether
    // the user may edit a shared note); answers whether the note will be regenerated.
    QCoro::Task<bool> removeImage(QUuid entryId, QString path);
    // "Regenerate Summary".
    QCoro::Task<> reprocess(QUuid entryId);
    QCoro::Task<> regenerateTranscription(QUuid entryId, std::optional<QString> languageHint);
    // True: sent back for processing; false: its recording was sent for transcription again. Also a note still
    // in processing past ProcessingStall's bound.
    QCoro::Task<bool> retryFailedEntry(QUuid entryId);

private:
    QUuid requireUser() const;
    QString now() const;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns);
    QCoro::Task<> requestServerProcessing(QUuid entryId);
    QCoro::Task<> setProcessingStatus(QString status, QUuid entryId);
    QCoro::Task<> setTaskCompletedInTurn(QUuid entryId, QUuid taskId, bool completed);

    EntryDataStore &m_data;
    const Clock &m_clock;
    std::shared_ptr<NoteWriteQueue> m_noteWrites;
};

} // namespace quorvel
