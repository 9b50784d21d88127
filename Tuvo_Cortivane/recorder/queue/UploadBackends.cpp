/*
 * Two upload backends that decide whether a step may run. One wraps another backend and checks the
 * capture's owner before it forwards each call; the other fails each step with the same offline
 * error. In both, a refusal is an exception carried by the returned task, so the caller meets it
 * when it awaits the step.
 */
#include "UploadBackends.h"

#include "backend/BackendError.h"
#include "capture/PendingCaptureStore.h"
#include "gateway/VoiceEntryUploadError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The base backend and the store are held by reference and must outlive this object.
OwnerBoundBackend::OwnerBoundBackend(CaptureUploadBackend &base, const PendingCaptureStore &store,
                                     std::function<std::optional<QUuid>()> currentUserId)
    : m_base(base)
    , m_store(store)
    , m_currentUserId(std::move(currentUserId))
{
}

void OwnerBoundBackend::requireOwner(const QUuid &entryId) const
{
    const std::optional<QUuid> user = m_currentUserId();
    if (!user)
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);
    const std::optional<PendingCapture> stored = m_store.find(entryId);
    const std::optional<QUuid> owner = stored ? stored->userId : std::nullopt;
    // A capture without a record, or with a record that names no user, gives an empty owner. The
    // user is set by this point, so the two differ and the step is refused.
    if (owner != user)
        throw VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated);
}

QCoro::Task<std::optional<QString>> OwnerBoundBackend::entryStatus(QUuid id)
{
    requireOwner(id);
    QCoro::Task<std::optional<QString>> call = m_base.entryStatus(id);
    co_return co_await std::move(call);
}

QCoro::Task<QString> OwnerBoundBackend::uploadAudio(QString filePath, QUuid entryId)
{
    // Checked once, as the step begins: an account switch while the base upload is running is
    // noticed by the next step's check.
    requireOwner(entryId);
    QCoro::Task<QString> call = m_base.uploadAudio(std::move(filePath), entryId);
    co_return co_await std::move(call);
}

QCoro::Task<> OwnerBoundBackend::insertRow(PendingCaptureInsert insert)
{
    // The id is read here, before insert is moved from below.
    requireOwner(insert.entryId);
    QCoro::Task<> call = m_base.insertRow(std::move(insert));
    co_await std::move(call);
}

QCoro::Task<> OwnerBoundBackend::requestTranscription(QString storagePath, QUuid entryId)
{
    requireOwner(entryId);
    QCoro::Task<> call = m_base.requestTranscription(std::move(storagePath), entryId);
    co_await std::move(call);
}

// Returned as a pointer and not thrown, so the error can be had without a try block.
std::exception_ptr OfflineCaptureUploadBackend::offlineError()
{
    return std::make_exception_ptr(
        BackendError(BackendErrorKind::unreachable, u"The internet connection appears to be offline."_s));
}

QCoro::Task<std::optional<QString>> OfflineCaptureUploadBackend::entryStatus(QUuid)
{
    std::rethrow_exception(offlineError());
    // Never reached, but co_return is what makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being stored in the task.
    co_return std::nullopt;
}

QCoro::Task<QString> OfflineCaptureUploadBackend::uploadAudio(QString, QUuid)
{
    std::rethrow_exception(offlineError());
    co_return QString();
}

QCoro::Task<> OfflineCaptureUploadBackend::insertRow(PendingCaptureInsert)
{
    std::rethrow_exception(offlineError());
    co_return;
}

QCoro::Task<> OfflineCaptureUploadBackend::requestTranscription(QString, QUuid)
{
    std::rethrow_exception(offlineError());
    co_return;
}

} // namespace quorvel
