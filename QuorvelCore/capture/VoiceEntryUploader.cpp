/*
 * Takes an audio file to a note row and a transcription request, and words the failures. The
 * upload method runs the whole chain: it stores the audio, inserts a row marked as processing that
 * points at the stored path, then asks the transcription function to work on the same path and
 * entry id. The insert and the request can also be called on their own by code that runs the steps
 * separately. Request and row structs build their own JSON, and the failure helpers at the end
 * reduce an exception to a short kind and a message.
 */
#include "capture/VoiceEntryUploader.h"

#include "backend/BackendError.h"
#include "backend/FunctionsClient.h"
#include "backend/PostgrestQuery.h"
#include "capture/CaptureUploadFailure.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::string rowDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date).toStdString();
}

} // namespace

// Optional values that are empty leave their key out of the row instead of sending null; the list
// columns are sent as empty arrays.
Json ProcessingEntryInsert::toJson() const
{
    Json row = Json::object();
    row["id"] = lowerText(id).toStdString();
    row["user_id"] = lowerText(userId).toStdString();
    // A theme is written only together with a project: with themeId set and projectId empty,
    // neither key is sent.
    if (projectId) {
        row["project_id"] = lowerText(*projectId).toStdString();
        if (themeId)
            row["theme_id"] = lowerText(*themeId).toStdString();
    }
    row["raw_content"] = rawContent.toStdString();
    // The same text as raw_content, here as the single element of an array.
    row["all_raw_content"] = Json::array({rawContent.toStdString()});
    row["extracted_insights"] = Json::array();
    row["generated_tasks"] = Json::array();
    row["tags"] = Json::array();
    row["chat_history"] = Json::array();
    row["conversation_messages"] = Json::array();
    // Both dates come from the capture's timestamp, while updated_at has its own value. A
    // recording made at 09:00 and inserted at 17:00 therefore has created_at 09:00 and updated_at
    // 17:00.
    row["timestamp"] = rowDate(timestamp);
    row["created_at"] = rowDate(timestamp);
    row["updated_at"] = rowDate(updatedAt);
    if (audioURL)
        row["audio_url"] = audioURL->toStdString();
    if (audioDuration)
        row["audio_duration"] = *audioDuration;
    row["processing_status"] = "processing";
    row["source_type"] = toString(sourceType).toStdString();
    if (metadata)
        row["metadata"] = *metadata;
    if (sourceImageURL)
        row["source_image_url"] = sourceImageURL->toStdString();
    return row;
}

Json TranscribeRequest::toJson() const
{
    Json body = Json::object();
    body["storage_path"] = storagePath.toStdString();
    body["entry_id"] = lowerText(entryId).toStdString();
    if (languageHint)
        body["language_hint"] = languageHint->toStdString();
    body["async"] = asyncMode;
    return body;
}

TranscribeResponse TranscribeResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return TranscribeResponse{reader.optional<QString>("text"), reader.optional<QString>("language"),
                              reader.optional<bool>("accepted")};
}

VoiceEntryUploader::VoiceEntryUploader(Collaborators collaborators)
    : m_supabase(collaborators.supabase)
    , m_recordings(collaborators.recordings)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
{
}

// Empty when no profile is loaded or the profile names no language; TranscribeRequest::toJson then
// omits "language_hint".
std::optional<QString> VoiceEntryUploader::languageHint() const
{
    const std::optional<UserProfile> &profile = m_supabase.userProfile();
    if (!profile)
        return std::nullopt;
    return profile->primaryRecordingLanguage;
}

QCoro::Task<> VoiceEntryUploader::insertProcessingRow(QUuid id, QUuid userId, std::optional<QUuid> projectId,
                                                      std::optional<QUuid> themeId, QString placeholderContent,
                                                      QDateTime timestamp, std::optional<QString> audioPath,
                                                      std::optional<double> durationSeconds, EntrySourceType sourceType,
                                                      std::optional<Json> metadata, CaptureOrigin captureOrigin,
                                                      std::optional<QString> sourceImageURL)
{
    ProcessingEntryInsert row;
    row.id = id;
    row.userId = userId;
    row.projectId = projectId;
    row.themeId = themeId;
    row.rawContent = std::move(placeholderContent);
    row.timestamp = timestamp;
    // Taken from the injected clock at insert time, separately from the caller's timestamp.
    row.updatedAt = m_clock.now();
    row.audioURL = std::move(audioPath);
    row.audioDuration = durationSeconds;
    row.sourceType = sourceType;
    // Merged even when the caller passes no metadata, so the capture origin and the timestamp with
    // the system time zone are supplied for each row.
    row.metadata = CaptureMetadata::merged(metadata, captureOrigin, timestamp, QTimeZone::systemTimeZone());
    row.sourceImageURL = std::move(sourceImageURL);

    PostgrestQuery query = m_supabase.client().from(u"journal_entries"_s);
    // Minimal returning asks the server not to send the inserted row back; the response is not
    // used, and a failed insert reaches the caller as the exception thrown by the await.
    query.insert(row.toJson(), WriteOptions{.returning = Returning::minimal});
    QCoro::Task<BackendResponse> call = query.execute();
    co_await std::move(call);
}

// In async mode the text may come later, so a missing text is a normal result. In the other mode
// the text is the purpose of the call, and its absence is an error.
QCoro::Task<std::optional<QString>> VoiceEntryUploader::requestTranscription(QString storagePath, QUuid entryId,
                                                                            std::optional<QString> languageHint,
                                                                            bool asyncMode)
{
    TranscribeRequest request{std::move(storagePath), entryId, std::move(languageHint), asyncMode};
    QCoro::Task<TranscribeResponse> call = sendTranscriptionRequest(std::move(request));
    const TranscribeResponse answer = co_await std::move(call);

    if (asyncMode) {
        // Two results stay distinct here: no text gives an empty optional, while a text of only
        // spaces gives an optional holding an empty string.
        if (!answer.text)
            co_return std::nullopt;
        co_return std::optional<QString>(answer.text->trimmed());
    }
    // A missing text and one of only whitespace are treated alike: both trim to an empty string
    // and throw.
    const QString text = answer.text.value_or(QString()).trimmed();
    if (text.isEmpty())
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::emptyTranscription);
    co_return std::optional<QString>(text);
}

QCoro::Task<TranscribeResponse> VoiceEntryUploader::sendTranscriptionRequest(TranscribeRequest request)
{
    FunctionInvocation invocation;
    invocation.body = request.toJson();
    QCoro::Task<BackendResponse> call = m_supabase.client().functions().invoke(u"transcribe-audio"_s, std::move(invocation));
    const BackendResponse response = co_await std::move(call);
    const Json json = response.json();
    // Checked before the fields are read, so an array, a bare string or null becomes a decoding
    // error instead of an answer with no fields.
    if (!json.is_object())
        throw BackendError(BackendErrorKind::decoding, u"The transcription answer was not a JSON object."_s);
    co_return TranscribeResponse::fromJson(json);
}

// The order is fixed by what each step needs: the insert needs the storage path, and the request
// names the row's entry id. An exception ends the chain at that step, and nothing here undoes the
// earlier ones: if the request fails, the audio and the row remain.
QCoro::Task<VoiceEntryUploader::UploadResult>
VoiceEntryUploader::upload(QString audioPath, double duration, QString placeholderContent,
                           std::optional<QUuid> projectId, std::optional<QUuid> themeId, EntrySourceType sourceType,
                           std::optional<Json> metadata, std::optional<QUuid> preassignedEntryId,
                           std::optional<QString> sourceImageURL, bool transcribeAsync, CaptureOrigin captureOrigin)
{
    // Both checks come before the first network call, so a missing user or file fails with nothing
    // stored.
    const std::optional<QUuid> userId = m_supabase.currentUserId();
    if (!userId)
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);
    if (!QFileInfo(audioPath).isFile())
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::fileMissing);
    // A preassigned id lets the caller know the entry's id beforehand. The argument of value_or is
    // evaluated either way, so the id source advances by one on each call that gets here.
    const QUuid entryId = preassignedEntryId.value_or(m_uuids.next());

    QCoro::Task<QString> uploadCall = m_recordings.uploadAudioFile(audioPath, entryId);
    const QString storagePath = co_await std::move(uploadCall);

    // Read after the audio upload has finished, so the row's timestamp is the time of insertion,
    // not the time the upload began.
    const QDateTime now = m_clock.now();
    QCoro::Task<> insertCall = insertProcessingRow(entryId, *userId, projectId, themeId, std::move(placeholderContent),
                                                   now, storagePath, duration, sourceType, std::move(metadata),
                                                   captureOrigin, std::move(sourceImageURL));
    co_await std::move(insertCall);

    const std::optional<QString> hint = languageHint();
    QCoro::Task<std::optional<QString>> transcriptionCall =
        requestTranscription(storagePath, entryId, hint, transcribeAsync);
    const std::optional<QString> transcription = co_await std::move(transcriptionCall);
    co_return UploadResult{entryId, storagePath, transcription};
}

// Goes from the surest evidence to the weakest: the error's type first, then words in its text,
// then a fallback that depends only on isQueued.
QString VoiceUploadFailure::kind(std::exception_ptr error, bool isQueued)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        // Transport errors return at once, so their text is never searched: a timeout gives
        // "timeout", any other transport error "network".
        if (backendError.isTransport())
            return backendError.kind() == BackendErrorKind::timeout ? u"timeout"_s : u"network"_s;
    } catch (...) {
    }
    QString text = CaptureUploadFailure::describe(error);
    // The second rethrow reaches the fields that only BackendError has; for other exceptions the
    // text stays as described above.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        // The server's own words (code, details, hint) count too.
        text += QLatin1Char(' ') + backendError.details() + QLatin1Char(' ') + backendError.hint();
    } catch (...) {
    }
    // The search words below are lower case, so "JWT expired" matches "jwt" only after this step.
    text = text.toLower();
    // Tested before the auth words, so a text that contains both "already exists" and "row-level
    // security" gives "storage_conflict".
    if (text.contains(u"duplicate key"_s) || text.contains(u"already exists"_s))
        return u"storage_conflict"_s;
    if (text.contains(u"row-level security"_s) || text.contains(u"jwt"_s))
        return u"auth"_s;
    return isQueued ? u"upload"_s : u"processing"_s;
}

// The message depends on the queue state alone; the error itself affects only the kind. The
// branches go by precedence: with 5 attempts used of a cap of 5, the user reads "Upload failed 5
// times" even if the audio is on the server, because the later messages promise an automatic
// retry. When not queued, the counts and audioIsOnServer are ignored.
EntryProcessingError VoiceUploadFailure::describe(std::exception_ptr error, bool isQueued, bool audioIsOnServer,
                                                  int attemptsUsed, int attemptCap, const QDateTime &now)
{
    QString message;
    if (!isQueued)
        message = u"Processing failed. Tap to retry."_s;
    else if (attemptsUsed >= attemptCap)
        message = u"Upload failed %1 times. Your recording is still safe on this device — tap to retry."_s.arg(attemptsUsed);
    else if (audioIsOnServer)
        message = u"Your audio is safely uploaded — finishing the entry. This will retry automatically."_s;
    else
        message = u"Couldn't reach the server. Your recording is saved on this device and will retry automatically."_s;
    return EntryProcessingError{kind(error, isQueued), message, DateCoding::formatInternetDateTime(now)};
}

} // namespace quorvel
