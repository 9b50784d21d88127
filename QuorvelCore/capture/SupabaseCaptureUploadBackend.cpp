/*
 * Carries out the steps of a capture upload by delegating: status queries go to the note gateway,
 * the other steps to the uploader and its recordings bucket. Errors from those calls pass through
 * to the caller, except in the row insert, which reads the database code of a failure to decide
 * between success, a second attempt and giving up. The signed-in user is looked up afresh in each
 * step that needs one, so a session that ends between steps stops the next such step.
 */
#include "capture/SupabaseCaptureUploadBackend.h"

#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"
#include "capture/VoiceEntryUploader.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString uniqueViolation = u"23505"_s;
const QString foreignKeyViolation = u"23503"_s;

} // namespace

SupabaseCaptureUploadBackend::SupabaseCaptureUploadBackend(SupabaseService &supabase, VoiceEntryUploader &uploader)
    : m_supabase(supabase)
    , m_uploader(uploader)
    , m_notes(supabase)
{
}

// Rethrows the stored exception to learn its type, the standard way to look inside an
// exception_ptr. A null pointer, a BackendError of another kind and any foreign exception all give
// an empty string, which matches neither code above.
QString SupabaseCaptureUploadBackend::databaseCode(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        if (backendError.kind() == BackendErrorKind::http)
            return backendError.code();
    } catch (...) {
    }
    return {};
}

QCoro::Task<std::optional<QString>> SupabaseCaptureUploadBackend::entryStatus(QUuid id)
{
    QCoro::Task<std::optional<QString>> call = m_notes.fetchProcessingStatus(id);
    co_return co_await std::move(call);
}

QCoro::Task<QString> SupabaseCaptureUploadBackend::uploadAudio(QString filePath, QUuid entryId)
{
    // Checked first, so without a user no upload is started.
    if (!m_supabase.currentUserId())
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);
    QCoro::Task<QString> upload = m_uploader.recordings().uploadAudioFile(std::move(filePath), entryId);
    co_return co_await std::move(upload);
}

QCoro::Task<> SupabaseCaptureUploadBackend::insertOnce(PendingCaptureInsert insert, QUuid userId)
{
    QCoro::Task<> call = m_uploader.insertProcessingRow(
        insert.entryId, userId, insert.projectId, insert.themeId, insert.placeholderContent, insert.recordedAt,
        insert.audioPath, insert.durationSeconds, insert.sourceType, insert.metadata, insert.captureOrigin,
        insert.sourceImageURL);
    co_await std::move(call);
}

QCoro::Task<> SupabaseCaptureUploadBackend::insertRow(PendingCaptureInsert insert)
{
    // Read once and used for both attempts, so the retry files the row under the same user even if
    // the session changes while the first insert is awaited.
    const std::optional<QUuid> userId = m_supabase.currentUserId();
    if (!userId)
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);

    // C++ forbids co_await inside a catch handler, so the failure is stored here and the retry
    // runs after the handler has ended.
    std::exception_ptr failure;
    try {
        QCoro::Task<> first = insertOnce(insert, *userId);
        co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    const QString code = databaseCode(failure);
    if (code == uniqueViolation)
        co_return; // the row exists already
    // With neither id set, clearing them would change nothing and the retry would repeat the same
    // row, so the error goes to the caller.
    if (code != foreignKeyViolation || (!insert.projectId && !insert.themeId))
        std::rethrow_exception(failure);

    // The project or folder is gone: file the note without both.
    PendingCaptureInsert unfiled = insert;
    // The code does not tell which reference failed, so both are cleared; everything else in the
    // row, its id included, stays as it was.
    unfiled.projectId.reset();
    unfiled.themeId.reset();
    std::exception_ptr secondFailure;
    try {
        QCoro::Task<> second = insertOnce(std::move(unfiled), *userId);
        co_await std::move(second);
    } catch (...) {
        secondFailure = std::current_exception();
    }
    // The retry also counts a row that already exists as success. Any other failure is rethrown as
    // the second error, not the first.
    if (secondFailure && databaseCode(secondFailure) != uniqueViolation)
        std::rethrow_exception(secondFailure);
}

QCoro::Task<> SupabaseCaptureUploadBackend::requestTranscription(QString storagePath, QUuid entryId)
{
    TranscribeRequest request{std::move(storagePath), entryId, m_uploader.languageHint(), true};
    QCoro::Task<TranscribeResponse> call = m_uploader.sendTranscriptionRequest(std::move(request));
    // `accepted` is optional, and an empty optional does not compare equal to false: an answer
    // without that field passes, and only an explicit false throws.
    const TranscribeResponse answer = co_await std::move(call);
    // An answer that says the request was not accepted is a failed step: the capture stays and is retried.
    if (answer.accepted == false)
        throw TranscriptionRefusedError();
}

} // namespace quorvel
