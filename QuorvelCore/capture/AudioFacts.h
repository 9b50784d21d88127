#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What can be measured of a recording file; each field is absent when it could not be measured.
struct AudioFacts
{
    std::optional<qint64> byteSize;         // from the file system
    std::optional<double> decodableSeconds; // the length the audio reader can decode
    std::optional<quint64> payloadBytes;    // audio data bytes the container declares
    std::optional<quint64> packets;         // audio packets the container's index declares; none for a
                                            // fragmented file its recorder never finished

    // Each field on its own; reads the file (call off the UI thread).
    static AudioFacts measure(const QString &path);
    // Empty, or decodable and under one second. A file that declares audio bytes but no packets (cut
    // off while being written) has an unknown length and is not judged short.
    bool isUnderASecond() const;
    // The container declares audio bytes but no packets: a file copied or cut off while being written.
    bool isCutOffWhileWriting() const { return packets && *packets == 0 && payloadBytes && *payloadBytes > 0; }

    friend bool operator==(const AudioFacts &, const AudioFacts &) = default;
};

// The rules launch recovery applies to files left in the capture folders and the pending-capture
// store, independent of the queue that runs the passes.
namespace RecordingRecoveryRules {

// A file modified less than this before a pass is not taken unless the pass takes fresh files.
inline constexpr qint64 freshnessWindowSeconds = 120;
// Unplayable files recorded more than this before a pass are left alone.
inline constexpr qint64 unplayableAgeLimitSeconds = 14 * 24 * 3600;
// Average bit rate at or above which a record-less store file is a voice note (else a meeting).
inline constexpr double voiceNoteBitRateBoundary = 96000;
inline constexpr qint64 delayedPassSeconds = 125;
inline constexpr qint64 stopFinishingRetrySeconds = 5;

inline const QString voiceNotePlaceholder = QStringLiteral("🎤 Processing voice note...");
inline const QString meetingPlaceholder = QStringLiteral("🎙️ Processing meeting recording…");
inline const QString unrecoverableReason = QStringLiteral("Can't be recovered.");

// Standardised path with symbolic links resolved (the path itself when it does not exist).
QString normalisedPath(const QString &path);

// At least the freshness window since the modification; false when the date is unknown.
bool isSettled(const std::optional<QDateTime> &modified, const QDateTime &now);

// A leftover is taken when no running capture writes it and it is settled (or the pass takes fresh
// files). `excludedNormalised` holds normalised paths.
bool isLeftoverCandidate(const QString &path, const QSet<QString> &excludedNormalised, bool takeFresh,
                         const std::optional<QDateTime> &modified, const QDateTime &now);

// A store file without a record: an "m4a"/"caf" named by a UUID, named by no record, with no record
// file beside it, and settled (or the pass takes fresh files).
bool isRecordlessCandidate(const QString &fileName, const QSet<QString> &recordAudioNames, bool recordFileBesideIt,
                           bool takeFresh, const std::optional<QDateTime> &modified, const QDateTime &now);

// A record-less file is a voice note when its average bit rate reaches the boundary.
bool isVoiceNoteBitRate(const AudioFacts &facts);

// What a pass does with a stale ".part" a stop-time rewrite left beside (or instead of) its recording.
enum class PartialRewriteAction {
    removePartial,    // the recording is there and plays: the partial copy adds nothing
    replaceRecording, // the recording does not play but the finished copy does: it takes the recording's place
    recoverPartial,   // the recording is gone: the copy is recovered under the recording's name
    leave,            // neither plays: both stay for the user
};
PartialRewriteAction settlePartialRewrite(bool recordingExists, bool recordingPlayable, bool partialPlayable);

// An unplayable file recorded more than the age limit before `now` is left where it is.
bool isLeftAlone(bool playable, const QDateTime &recordedAt, const QDateTime &now);

} // namespace RecordingRecoveryRules

} // namespace quorvel
