#pragma once

#include "capture/CaptureMetadata.h"
#include "gateway/VoiceEntryUploadError.h"
#include "notes/EntrySourceType.h"
#include "people/SharedUserInfo.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quorvel {

class Clock;
class RecordingsBucket;
class SupabaseService;
class UuidSource;

// The journal_entries insert of a note in processing state. Ids lower-case, dates UTC with three
// fractional digits; absent optionals are left out, never null.
struct ProcessingEntryInsert
{
    QUuid id;
    QUuid userId;
    std::optional<QUuid> projectId;
    std::optional<QUuid> themeId; // written only together with a project
    QString rawContent;
    QDateTime timestamp; // also created_at
    QDateTime updatedAt;
    std::optional<QString> audioURL;
    std::optional<double> audioDuration;
    EntrySourceType sourceType = EntrySourceType::voice;
    std::optional<Json> metadata;
    std::optional<QString> sourceImageURL;

    Json toJson() const;
};

// The body of the "transcribe-audio" server function.
struct TranscribeRequest
{
    QString storagePath; // as the upload returned it
    QUuid entryId;       // sent lower-case
    std::optional<QString> languageHint;
    bool asyncMode = true;

    Json toJson() const;
};

// Its answer: every key optional; a value of the wrong type fails the whole answer.
struct TranscribeResponse
{
    std::optional<QString> text;
    std::optional<QString> language;
    std::optional<bool> accepted;

    static TranscribeResponse fromJson(const Json &json);
};

// Builds and sends the note row and the transcription request of a voice recording, for the upload
// steps and for the one-shot upload.
class VoiceEntryUploader
{
public:
    struct UploadResult
    {
        QUuid entryId;
        QString storagePath;
        std::optional<QString> transcription;
    };

    struct Collaborators
    {
        SupabaseService &supabase;
        RecordingsBucket &recordings;
        Clock &clock;
        UuidSource &uuids;
    };

    explicit VoiceEntryUploader(Collaborators collaborators);

    // Over the shared gateway, a recordings bucket on it, the system clock and ids; built on first use
    // (once, even when threads race) and never released.
    static VoiceEntryUploader &shared();

    SupabaseService &supabase() const { return m_supabase; }
    RecordingsBucket &recordings() const { return m_recordings; }
    const Clock &clock() const { return m_clock; }

    // Inserts the processing row (no rows asked back); backend errors pass unchanged.
    QCoro::Task<> insertProcessingRow(QUuid id, QUuid userId, std::optional<QUuid> projectId,
                                      std::optional<QUuid> themeId, QString placeholderContent, QDateTime timestamp,
                                      std::optional<QString> audioPath, std::optional<double> durationSeconds,
                                      EntrySourceType sourceType, std::optional<Json> metadata,
                                      CaptureOrigin captureOrigin, std::optional<QString> sourceImageURL);

    // Background mode: the trimmed text when the answer has one. Direct mode: the trimmed text, or
    // emptyTranscription when nothing is left. Errors of the call pass unchanged.
    QCoro::Task<std::optional<QString>> requestTranscription(QString storagePath, QUuid entryId,
                                                             std::optional<QString> languageHint, bool asyncMode);

    // One pass without a pending record: sign-in and file checks, audio, row, transcription.
    QCoro::Task<UploadResult> upload(QString audioPath, double duration, QString placeholderContent,
                                     std::optional<QUuid> projectId, std::optional<QUuid> themeId,
                                     EntrySourceType sourceType, std::optional<Json> metadata,
                                     std::optional<QUuid> preassignedEntryId, std::optional<QString> sourceImageURL,
                                     bool transcribeAsync, CaptureOrigin captureOrigin);

    // The decoded answer of "transcribe-audio"; errors of the call (and an answer that is not a JSON
    // object) pass unchanged.
    QCoro::Task<TranscribeResponse> sendTranscriptionRequest(TranscribeRequest request);

    // The signed-in user's main recording language, if any.
    std::optional<QString> languageHint() const;

private:
    SupabaseService &m_supabase;
    RecordingsBucket &m_recordings;
    Clock &m_clock;
    UuidSource &m_uuids;
};

// A failed voice upload as a short kind and the one sentence shown about the recording.
struct VoiceUploadFailure
{
    // "timeout", "network", "storage_conflict", "auth", "upload" or "processing".
    static QString kind(std::exception_ptr error, bool isQueued);
    static EntryProcessingError describe(std::exception_ptr error, bool isQueued, bool audioIsOnServer,
                                         int attemptsUsed, int attemptCap, const QDateTime &now);
};

} // namespace quorvel
