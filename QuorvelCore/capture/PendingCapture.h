#pragma once

#include "capture/CaptureMetadata.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One finished recording that has not become a note yet: what the note needs, and how far its upload
// got. Stored as compact JSON beside its audio (PendingCaptureStore), written before any network call;
// dates in whole seconds, ids upper-case.
struct PendingCapture
{
    enum class Kind { voiceNote, meeting };
    enum class Origin { uploadFailed, recovered };

    struct Status
    {
        enum class Case { waiting, awaitingConfirmation, unrecoverable };
        Case state = Case::waiting;
        QString reason; // the sentence shown for an unrecoverable capture

        static Status waiting() { return {}; }
        static Status awaitingConfirmation() { return {Case::awaitingConfirmation, {}}; }
        static Status unrecoverable(QString reason) { return {Case::unrecoverable, std::move(reason)}; }
        bool isWaiting() const { return state == Case::waiting; }
        bool operator==(const Status &other) const
        {
            return state == other.state && (state != Case::unrecoverable || reason == other.reason);
        }
    };

    PendingCapture() = default;
    PendingCapture(QUuid id, Kind kind, QString audioFileName, double durationSeconds, QDateTime recordedAt,
                   std::optional<QUuid> projectId, std::optional<QUuid> themeId, QString placeholderContent,
                   std::optional<Json> metadata, std::optional<QString> sourceImageURL, Origin origin, Status status,
                   std::optional<QUuid> userId);

    // Fixed at creation.
    QUuid id;
    Kind kind = Kind::voiceNote;
    QString audioFileName; // set by the store when the audio moves in
    double durationSeconds = 0;
    QDateTime recordedAt;
    std::optional<QUuid> projectId;
    std::optional<QUuid> themeId;
    QString placeholderContent;
    std::optional<Json> metadata;
    std::optional<QString> sourceImageURL;
    Origin origin = Origin::uploadFailed;
    // Progress.
    Status status;
    std::optional<QString> uploadedPath;
    bool rowInserted = false;
    bool transcriptionRequested = false;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    std::optional<bool> lastErrorIsConnectivity;
    std::optional<QDateTime> nextAttemptAt;
    std::optional<QUuid> userId;

    // imported for a recovered recording, mic otherwise.
    CaptureOrigin captureOrigin() const;

    bool operator==(const PendingCapture &other) const;

    // Throws JsonDecodingError; the store's dates (whole seconds, "Z") come from `options`.
    static PendingCapture fromJson(const Json &json, const JsonOptions &options);
    // Throws QuorvelError for a duration that is not finite (such a record cannot be written).
    Json toJson(const JsonOptions &options) const;
};

QString toString(PendingCapture::Kind kind);
std::optional<PendingCapture::Kind> parsePendingCaptureKind(QStringView text);
QString toString(PendingCapture::Origin origin);
std::optional<PendingCapture::Origin> parsePendingCaptureOrigin(QStringView text);

template<>
struct JsonValueCoding<PendingCapture::Kind>
    : TextEnumJsonCoding<PendingCapture::Kind, parsePendingCaptureKind, toString>
{
};
template<>
struct JsonValueCoding<PendingCapture::Origin>
    : TextEnumJsonCoding<PendingCapture::Origin, parsePendingCaptureOrigin, toString>
{
};

} // namespace quorvel
