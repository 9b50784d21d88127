#pragma once

#include "capture/PendingCaptureUploader.h"

#include <functional>
#include <optional>

namespace quorvel {

class PendingCaptureStore;

// Lets a step through only while the capture belongs to the account signed in at that moment; the
// owner is read from the store before every step, so an account switch stops an upload at its next step.
class OwnerBoundBackend final : public CaptureUploadBackend
{
public:
    OwnerBoundBackend(CaptureUploadBackend &base, const PendingCaptureStore &store,
                      std::function<std::optional<QUuid>()> currentUserId);

    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override;
    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override;
    QCoro::Task<> insertRow(PendingCaptureInsert insert) override;
    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override;

    // Throws VoiceEntryUploadError(notAuthenticated) unless the signed-in account owns the capture.
    void requireOwner(const QUuid &entryId) const;

private:
    CaptureUploadBackend &m_base;
    const PendingCaptureStore &m_store;
    std::function<std::optional<QUuid>()> m_currentUserId;
};

// A backend that never reaches the network: every step fails as offline (for demonstrations).
class OfflineCaptureUploadBackend final : public CaptureUploadBackend
{
public:
    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override;
    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override;
    QCoro::Task<> insertRow(PendingCaptureInsert insert) override;
    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override;

    // The error every step throws: a transport failure, so the capture retries when online.
    static std::exception_ptr offlineError();
};

} // namespace quorvel
