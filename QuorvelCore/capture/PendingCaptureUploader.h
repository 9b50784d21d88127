#pragma once

#include "capture/CaptureMetadata.h"
#include "capture/PendingCapture.h"
#include "notes/EntrySourceType.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class PendingCaptureStore;

// The note row a capture becomes.
struct PendingCaptureInsert
{
    QUuid entryId;
    QString audioPath;
    double durationSeconds = 0;
    QDateTime recordedAt;
    EntrySourceType sourceType = EntrySourceType::voice;
    std::optional<QUuid> projectId;
    std::optional<QUuid> themeId;
    QString placeholderContent;
    std::optional<Json> metadata;
    std::optional<QString> sourceImageURL;
    CaptureOrigin captureOrigin = CaptureOrigin::mic;

    bool operator==(const PendingCaptureInsert &) const = default;

    static PendingCaptureInsert fromCapture(const PendingCapture &capture, QString audioPath);
};

// The four backend steps of an upload; every one may throw any error.
class CaptureUploadBackend
{
public:
    virtual ~CaptureUploadBackend() = default;

    // The row's processing status, or nullopt when the backend has no row with this id.
    virtual QCoro::Task<std::optional<QString>> entryStatus(QUuid id) = 0;
    // Uploads the audio file for the entry; returns its storage path.
    virtual QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) = 0;
    virtual QCoro::Task<> insertRow(PendingCaptureInsert insert) = 0;
    // Returns once the backend has accepted the request.
    virtual QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) = 0;
};

// One upload attempt for one capture, saving progress after every step so a later attempt (even after a
// crash) skips what is done. Never throws: failures become retryLater (with back-off) or parked (a missing
// recording as unrecoverable, a refused step as still waiting, for the user's Retry). A row gone on the
// server resets the progress, so the next attempt inserts it again.
class PendingCaptureUploader
{
public:
    struct Outcome
    {
        enum class Case { retryLater, uploaded, parked };
        Case kind = Case::uploaded;
        QDateTime retryAt; // retryLater only

        static Outcome uploaded() { return {Case::uploaded, {}}; }
        static Outcome parked() { return {Case::parked, {}}; }
        static Outcome retryLater(QDateTime at) { return {Case::retryLater, std::move(at)}; }
        bool operator==(const Outcome &other) const
        {
            return kind == other.kind && (kind != Case::retryLater || retryAt == other.retryAt);
        }
    };

    PendingCaptureUploader(const PendingCaptureStore &store, CaptureUploadBackend &backend, const Clock &clock);

    const PendingCaptureStore &store() const { return m_store; }
    CaptureUploadBackend &backend() const { return m_backend; }

    QCoro::Task<Outcome> run(PendingCapture capture);

private:
    QCoro::Task<Outcome> handleFailure(PendingCapture capture, std::exception_ptr error) const;

    const PendingCaptureStore &m_store;
    CaptureUploadBackend &m_backend;
    const Clock &m_clock;
};

QString toString(PendingCaptureUploader::Outcome::Case kind);

} // namespace quorvel
