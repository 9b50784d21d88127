#pragma once

#include "meetings/MeetingPlatform.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// "Google Meet", "Microsoft Teams", … ; `other` shows as "Call".
QString meetingPlatformDisplayName(MeetingPlatform platform);

// One person in a meeting; identity is the name. The flag and the two times never fail a read.
struct MeetingParticipant
{
    QString name;
    bool isHost = false;
    std::optional<QDateTime> joinedAt;
    std::optional<QDateTime> leftAt;

    const QString &id() const { return name; }

    Json toJson(const JsonOptions &options = {}) const;
    static MeetingParticipant fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const MeetingParticipant &, const MeetingParticipant &) = default;
};

// Who spoke when, with the words; every key is required.
struct SpeakerSegment
{
    QString speaker;
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;

    // "<speaker>-<startMs>": not guaranteed unique.
    QString id() const;

    Json toJson(const JsonOptions &options = {}) const;
    static SpeakerSegment fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const SpeakerSegment &, const SpeakerSegment &) = default;
};

// The "meeting" object inside a note row's metadata. Every field is optional; a present value of the
// wrong type fails the whole object.
struct MeetingMetadata
{
    std::optional<MeetingPlatform> platform;
    std::optional<QString> meetingURL;
    std::optional<QString> captureMode;
    std::optional<QString> botId;
    std::optional<QString> botProvider;
    std::optional<QDateTime> scheduledAt;
    std::optional<QString> calendarId;
    std::optional<QString> googleEventId;
    std::optional<QString> googleEventInstanceKey;
    std::optional<QStringList> speakers;
    std::optional<QList<SpeakerSegment>> speakerSegments;
    std::optional<double> durationSeconds;
    std::optional<QString> recordingURL;
    std::optional<QString> audioURL;
    std::optional<QList<MeetingParticipant>> participants;
    std::optional<QStringList> peopleMentioned;
    std::optional<QStringList> keyDecisions;
    std::optional<QString> error;
    std::optional<QDateTime> failedAt;

    // "m:ss" with unbounded minutes (3725.9 s → "62:05"); none without a duration.
    std::optional<QString> durationText() const;
    // Hosts first, then by join time (none last); stable.
    QList<MeetingParticipant> sortedParticipants() const;
    int speakerCount() const;
    int participantCount() const;
    // Mentioned names that are not participants (case-insensitive), in stored order and case.
    QStringList otherPeopleMentioned() const;

    // "scheduled_at"/"failed_at" are written with fractional seconds; either form reads.
    Json toJson(const JsonOptions &options = {}) const;
    static MeetingMetadata fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const MeetingMetadata &, const MeetingMetadata &) = default;
};

} // namespace quorvel
