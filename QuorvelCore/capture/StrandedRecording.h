#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// How one recording ended, as the recording front end tells it.
struct RecordingFinalizeReport
{
    enum class Outcome { ok, tooShort, nothingCaptured, partial, unfinalized, empty, notMP4 };

    Outcome outcome = Outcome::ok;
    double timerSeconds = 0;
    std::optional<double> capturedSeconds;
    QString verdict;
    qint64 segmentCount = 0;
    qint64 fileBytes = 0;
    qint64 stallEvents = 0;
    double stallSeconds = 0;
    QString stallReason;
    QString inputRoute;
    QString appState;

    // Five string tags: outcome, verdict, stall reason, timer bucket, stalled.
    QMap<QString, QString> tags() const;
    // Eleven snake_case fields; "captured_seconds" is null when not measured.
    Json contextDictionary() const;
    // "<3s", "<30s", "<5m", "<30m" or ">=30m" (not-a-number included).
    static QString timerBucket(double timerSeconds);

    // Every key but "capturedSeconds" is required; an unknown outcome fails.
    static RecordingFinalizeReport fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const RecordingFinalizeReport &, const RecordingFinalizeReport &) = default;
};

QString toString(RecordingFinalizeReport::Outcome outcome);
std::optional<RecordingFinalizeReport::Outcome> parseRecordingOutcome(QStringView text);

template<>
struct JsonValueCoding<RecordingFinalizeReport::Outcome>
    : TextEnumJsonCoding<RecordingFinalizeReport::Outcome, parseRecordingOutcome, toString>
{
};

// A recording still on disk that never became a note, kept so the user can be offered to recover it.
struct StrandedRecording
{
    enum class Kind { playable, damaged };

    static constexpr double minimumKeepSeconds = 3.0;
    static constexpr qint64 minimumDamagedBytes = 262'144;

    QUuid id;
    // Bare names inside the folder the front end keeps them in, in recording order.
    QStringList fileNames;
    QDateTime capturedAt;
    std::optional<double> timerSeconds;
    std::optional<double> capturedSeconds;
    qint64 fileBytes = 0;
    Kind kind = Kind::playable;
    bool isMeeting = false;
    QString reason;
    std::optional<RecordingFinalizeReport> report;

    // capturedSeconds, else timerSeconds.
    std::optional<double> displaySeconds() const { return capturedSeconds ? capturedSeconds : timerSeconds; }
    // Paths of the files that still exist in `folder`, in order. Names that are not bare file names
    // (a separator, "." or "..") are never looked up, so a stored list cannot reach outside the folder.
    QStringList localURLs(const QString &folder) const;

    // "timerSeconds", "capturedSeconds" and "report" are optional; "capturedAt" follows the coder's dates.
    static StrandedRecording fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const StrandedRecording &, const StrandedRecording &) = default;
};

QString toString(StrandedRecording::Kind kind);
std::optional<StrandedRecording::Kind> parseStrandedKind(QStringView text);

template<>
struct JsonValueCoding<StrandedRecording::Kind>
    : TextEnumJsonCoding<StrandedRecording::Kind, parseStrandedKind, toString>
{
};

// One audio file found on disk.
struct LegacyRecordingFile
{
    QString name;
    QDateTime startedAt;
    qint64 bytes = 0;
    std::optional<double> containerSeconds;
    bool isPlayable = false;

    QDateTime endedAt() const;

    friend bool operator==(const LegacyRecordingFile &, const LegacyRecordingFile &) = default;
};

// One recording the backend already holds.
struct UploadedTakeSummary
{
    QDateTime createdAt;
    std::optional<double> audioDuration;

    friend bool operator==(const UploadedTakeSummary &, const UploadedTakeSummary &) = default;
};

// Rules that turn audio files found on disk into stranded recordings. Pure (but for fresh ids).
namespace StrandedRecordingAdoption {
inline const QString playableReason = QStringLiteral("This recording was never saved to your notes.");
inline const QString damagedReason =
    QStringLiteral("This recording can't be read as audio on this phone. It may still be repairable.");

// "recording_<milliseconds since 1970>[.ext]"; nothing for any other name.
std::optional<QDateTime> startDate(const QString &fileName);
// Files in start order; a file joins the last take when it starts within `maxGap` seconds of the
// previous file's start or end.
QList<QList<LegacyRecordingFile>> groupTakes(const QList<LegacyRecordingFile> &files, double maxGap);
// Whether an uploaded take has the group's length (within the tolerance) and was created around its end.
bool isAccountedFor(const QList<LegacyRecordingFile> &group, const QList<UploadedTakeSummary> &entries,
                    double durationTolerance, double durationToleranceFraction, double createdWindowBefore,
                    double createdWindowAfter);
// The playable files of a group (3 s or more), else its largest damaged file, else nothing.
std::optional<StrandedRecording> strandedRecord(const QList<LegacyRecordingFile> &group, bool isMeeting);
} // namespace StrandedRecordingAdoption

} // namespace quorvel
