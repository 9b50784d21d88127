#include "meetings/MeetingMetadata.h"

#include "support/DateCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

std::optional<QDateTime> readEitherInternetForm(QStringView text)
{
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(text))
        return date;
    return DateCoding::parseInternetDateTime(text);
}

// A meeting time that is present must read; the object fails otherwise.
std::optional<QDateTime> strictTime(const JsonReader &reader, std::string_view key)
{
    const std::optional<QString> text = reader.optional<QString>(key);
    if (!text)
        return std::nullopt;
    if (std::optional<QDateTime> date = readEitherInternetForm(*text))
        return date;
    throw reader.corrupted(key, QStringLiteral("Expected date string to be ISO8601-formatted."));
}

// A participant time that does not read is simply absent.
std::optional<QDateTime> lenientTime(const JsonReader &reader, std::string_view key)
{
    const std::optional<QString> text = reader.tolerant<QString>(key);
    return text ? readEitherInternetForm(*text) : std::nullopt;
}

} // namespace

QString meetingPlatformDisplayName(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::googleMeet: return QStringLiteral("Google Meet");
    case MeetingPlatform::zoom: return QStringLiteral("Zoom");
    case MeetingPlatform::teams: return QStringLiteral("Microsoft Teams");
    case MeetingPlatform::viber: return QStringLiteral("Viber");
    case MeetingPlatform::facetime: return QStringLiteral("FaceTime");
    case MeetingPlatform::slack: return QStringLiteral("Slack");
    case MeetingPlatform::discord: return QStringLiteral("Discord");
    case MeetingPlatform::webex: return QStringLiteral("Webex");
    case MeetingPlatform::whatsapp: return QStringLiteral("WhatsApp");
    case MeetingPlatform::browser: return QStringLiteral("Browser call");
    case MeetingPlatform::other: return QStringLiteral("Call");
    }
    return QStringLiteral("Call");
}

Json MeetingParticipant::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("name", name).set("is_host", isHost);
    if (joinedAt)
        writer.set("joined_at", DateCoding::formatInternetDateTimeWithFraction(*joinedAt));
    if (leftAt)
        writer.set("left_at", DateCoding::formatInternetDateTimeWithFraction(*leftAt));
    return writer.take();
}

MeetingParticipant MeetingParticipant::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    MeetingParticipant participant;
    participant.name = reader.required<QString>("name");
    const Json *host = reader.find("is_host");
    participant.isHost = host && host->is_boolean() && host->get<bool>();
    participant.joinedAt = lenientTime(reader, "joined_at");
    participant.leftAt = lenientTime(reader, "left_at");
    return participant;
}

QString SpeakerSegment::id() const
{
    return speaker + u'-' + QString::number(startMs);
}

Json SpeakerSegment::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("speaker", speaker).set("start_ms", startMs).set("end_ms", endMs).set("text", text);
    return writer.take();
}

SpeakerSegment SpeakerSegment::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    const auto integer = [&reader](std::string_view key) {
        const Json *value = reader.find(key);
        if (value && !value->is_null() && !value->is_number_integer())
            throw reader.error(key, JsonDecodingError::typeMismatch(QStringLiteral("an integer")));
        return reader.required<qint64>(key);
    };
    SpeakerSegment segment;
    segment.speaker = reader.required<QString>("speaker");
    segment.startMs = integer("start_ms");
    segment.endMs = integer("end_ms");
    segment.text = reader.required<QString>("text");
    return segment;
}

std::optional<QString> MeetingMetadata::durationText() const
{
    if (!durationSeconds || !std::isfinite(*durationSeconds))
        return std::nullopt;
    const double truncated = std::trunc(*durationSeconds);
    if (std::abs(truncated) >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 seconds = qint64(truncated);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

QList<MeetingParticipant> MeetingMetadata::sortedParticipants() const
{
    QList<MeetingParticipant> sorted = participants.value_or(QList<MeetingParticipant>{});
    std::stable_sort(sorted.begin(), sorted.end(), [](const MeetingParticipant &a, const MeetingParticipant &b) {
        if (a.isHost != b.isHost)
            return a.isHost;
        if (!a.joinedAt)
            return false;
        if (!b.joinedAt)
            return true;
        return *a.joinedAt < *b.joinedAt;
    });
    return sorted;
}

int MeetingMetadata::speakerCount() const
{
    return speakers ? int(speakers->size()) : 0;
}

int MeetingMetadata::participantCount() const
{
    if (participants && !participants->isEmpty())
        return int(participants->size());
    return speakerCount();
}

QStringList MeetingMetadata::otherPeopleMentioned() const
{
    QStringList participantNames;
    for (const MeetingParticipant &participant : participants.value_or(QList<MeetingParticipant>{}))
        participantNames.append(participant.name.toLower());
    QStringList others;
    for (const QString &name : peopleMentioned.value_or(QStringList{})) {
        if (!participantNames.contains(name.toLower()))
            others.append(name);
    }
    return others;
}

Json MeetingMetadata::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("platform", platform).setOptional("meeting_url", meetingURL);
    writer.setOptional("capture_mode", captureMode).setOptional("bot_id", botId).setOptional("bot_provider", botProvider);
    if (scheduledAt)
        writer.set("scheduled_at", DateCoding::formatInternetDateTimeWithFraction(*scheduledAt));
    writer.setOptional("calendar_id", calendarId).setOptional("google_event_id", googleEventId);
    writer.setOptional("google_event_instance_key", googleEventInstanceKey).setOptional("speakers", speakers);
    writer.setOptional("speaker_segments", speakerSegments).setOptional("duration_seconds", durationSeconds);
    writer.setOptional("recording_url", recordingURL).setOptional("audio_url", audioURL);
    writer.setOptional("participants", participants).setOptional("people_mentioned", peopleMentioned);
    writer.setOptional("key_decisions", keyDecisions).setOptional("error", error);
    if (failedAt)
        writer.set("failed_at", DateCoding::formatInternetDateTimeWithFraction(*failedAt));
    return writer.take();
}

MeetingMetadata MeetingMetadata::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    MeetingMetadata meeting;
    meeting.platform = reader.optional<MeetingPlatform>("platform");
    meeting.meetingURL = reader.optional<QString>("meeting_url");
    meeting.captureMode = reader.optional<QString>("capture_mode");
    meeting.botId = reader.optional<QString>("bot_id");
    meeting.botProvider = reader.optional<QString>("bot_provider");
    meeting.scheduledAt = strictTime(reader, "scheduled_at");
    meeting.calendarId = reader.optional<QString>("calendar_id");
    meeting.googleEventId = reader.optional<QString>("google_event_id");
    meeting.googleEventInstanceKey = reader.optional<QString>("google_event_instance_key");
    meeting.speakers = reader.optional<QStringList>("speakers");
    meeting.speakerSegments = reader.optional<QList<SpeakerSegment>>("speaker_segments");
    meeting.durationSeconds = reader.optional<double>("duration_seconds");
    meeting.recordingURL = reader.optional<QString>("recording_url");
    meeting.audioURL = reader.optional<QString>("audio_url");
    meeting.participants = reader.optional<QList<MeetingParticipant>>("participants");
    meeting.peopleMentioned = reader.optional<QStringList>("people_mentioned");
    meeting.keyDecisions = reader.optional<QStringList>("key_decisions");
    meeting.error = reader.optional<QString>("error");
    meeting.failedAt = strictTime(reader, "failed_at");
    return meeting;
}

} // namespace quorvel
