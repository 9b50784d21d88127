#pragma once

#include "capture/PendingCaptureUploader.h"
#include "notes/NoteRowGateway.h"

#include "support/QuorvelError.h"

namespace quorvel {

class SupabaseService;

// The transcription service answered that it did not take the recording.
class TranscriptionRefusedError : public QuorvelError
{
public:
    TranscriptionRefusedError()
        : QuorvelError(QStringLiteral("The server did not accept the recording for transcription."))
    {
    }
};
class VoiceEntryUploader;

// The four upload steps against the hosted backend: status query, recordings-bucket upload, row insert
// (an existing row, "23505", is success; a missing project or folder, "23503", is retried once without
// both) and the background transcription request (an answer with "accepted": false is a failed step).
class SupabaseCaptureUploadBackend final : public CaptureUploadBackend
{
public:
    SupabaseCaptureUploadBackend(SupabaseService &supabase, VoiceEntryUploader &uploader);

    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override;
    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override;
    QCoro::Task<> insertRow(PendingCaptureInsert insert) override;
    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override;

    // The database refusal code of a rejected request; empty for every other error.
    static QString databaseCode(std::exception_ptr error);

private:
    QCoro::Task<> insertOnce(PendingCaptureInsert insert, QUuid userId);

    SupabaseService &m_supabase;
    VoiceEntryUploader &m_uploader;
    NoteRowGateway m_notes;
};

} // namespace quorvel
