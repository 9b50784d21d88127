/*
 * Maps the calendar functions' JSON to plain records and back. Each fromJson and toJson pair uses
 * the same keys, so a key changed in one must change in the other. Fields read as required must be
 * in the reply, while the optional ones may be missing.
 */
#include "meetings/CalendarConnection.h"

namespace quorvel {

CalendarConnectionStatus CalendarConnectionStatus::failure(QString sentence)
{
    // A fresh record already has connected false and every optional empty, so only the sentence
    // needs setting.
    CalendarConnectionStatus status;
    status.lastError = std::move(sentence);
    return status;
}

CalendarConnectionStatus CalendarConnectionStatus::fromJson(const Json &json)
{
    const JsonReader reply(json);
    CalendarConnectionStatus status;
    // The one field a status can't do without: a reply lacking it is an error, not a disconnected
    // calendar.
    status.connected = reply.required<bool>("connected");
    status.calendarId = reply.optional<QString>("calendarId");
    status.googleAccountEmail = reply.optional<QString>("googleAccountEmail");
    status.autoJoinEnabled = reply.optional<bool>("autoJoinEnabled");
    status.leadTimeMinutes = reply.optional<int>("leadTimeMinutes");
    status.lastSyncAt = reply.optional<QString>("lastSyncAt");
    status.lastError = reply.optional<QString>("lastError");
    status.updatedAt = reply.optional<QString>("updatedAt");
    return status;
}

Json CalendarConnectionStatus::toJson() const
{
    return JsonWriter()
        .set("connected", connected)
        .setOptional("calendarId", calendarId)
        .setOptional("googleAccountEmail", googleAccountEmail)
        .setOptional("autoJoinEnabled", autoJoinEnabled)
        .setOptional("leadTimeMinutes", leadTimeMinutes)
        .setOptional("lastSyncAt", lastSyncAt)
        .setOptional("lastError", lastError)
        .setOptional("updatedAt", updatedAt)
        .take();
}

CalendarMeetingPreview CalendarMeetingPreview::fromJson(const Json &json)
{
    const JsonReader element(json);
    CalendarMeetingPreview meeting;
    meeting.id = element.required<QString>("id");
    meeting.title = element.required<QString>("title");
    meeting.start = element.required<QString>("start");
    meeting.end = element.optional<QString>("end");
    // Decoded straight to the enum, unlike the start and end times, which stay text.
    meeting.platform = element.required<MeetingPlatform>("platform");
    meeting.meetingURL = element.required<QString>("meeting_url");
    meeting.dedupeKey = element.required<QString>("dedupe_key");
    return meeting;
}

Json CalendarMeetingPreview::toJson() const
{
    // Optional only for end: a meeting may have no end time, and the other six fields are written
    // as they stand.
    return JsonWriter()
        .set("id", id)
        .set("title", title)
        .set("start", start)
        .setOptional("end", end)
        .set("platform", platform)
        .set("meeting_url", meetingURL)
        .set("dedupe_key", dedupeKey)
        .take();
}

} // namespace quorvel
