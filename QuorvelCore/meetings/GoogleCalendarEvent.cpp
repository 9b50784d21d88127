/*
 * Reads and writes calendar events as JSON and derives from them what the rest of the program
 * needs: a title, a joinable link, its platform and a key for the occurrence. Each nested type has
 * its own fromJson and toJson, which the event's versions reach through the reader and writer. The
 * derived values are computed afresh on each call from the optional members, so nothing has to be
 * kept in step after an event changes.
 */
#include "meetings/GoogleCalendarEvent.h"

#include "meetings/MeetingLinkDetector.h"

#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Timed events carry dateTime and all-day events carry date, so the exact time is preferred. The
// result is empty when the value is missing or has neither text.
std::optional<QString> occurrenceDateText(const std::optional<GoogleCalendarEvent::DateValue> &value)
{
    if (!value)
        return std::nullopt;
    return value->dateTime ? value->dateTime : value->date;
}

} // namespace

GoogleCalendarEvent::DateValue GoogleCalendarEvent::DateValue::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // The values fill the members by position. Both are optional strings, so reordering the
    // declarations without changing this line would swap them and still compile.
    return {reader.optional<QString>("dateTime"), reader.optional<QString>("date")};
}

Json GoogleCalendarEvent::DateValue::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("dateTime", dateTime).setOptional("date", date);
    return writer.take();
}

GoogleCalendarEvent::ConferenceData::EntryPoint
GoogleCalendarEvent::ConferenceData::EntryPoint::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Positional as well: the type first, then the address.
    return {reader.optional<QString>("entryPointType"), reader.optional<QString>("uri")};
}

Json GoogleCalendarEvent::ConferenceData::EntryPoint::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("entryPointType", entryPointType).setOptional("uri", uri);
    return writer.take();
}

GoogleCalendarEvent::ConferenceData GoogleCalendarEvent::ConferenceData::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return {reader.optional<QList<EntryPoint>>("entryPoints")};
}

Json GoogleCalendarEvent::ConferenceData::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("entryPoints", entryPoints);
    return writer.take();
}

GoogleCalendarEvent GoogleCalendarEvent::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    GoogleCalendarEvent event;
    // The id is the one member read as required, since instanceKey() falls back to it when no date
    // is known.
    event.id = reader.required<QString>("id");
    event.summary = reader.optional<QString>("summary");
    event.description = reader.optional<QString>("description");
    event.location = reader.optional<QString>("location");
    event.start = reader.optional<DateValue>("start");
    event.end = reader.optional<DateValue>("end");
    event.hangoutLink = reader.optional<QString>("hangoutLink");
    event.conferenceUrl = reader.optional<QString>("conferenceUrl");
    event.conferenceData = reader.optional<ConferenceData>("conferenceData");
    event.recurringEventId = reader.optional<QString>("recurringEventId");
    event.originalStartTime = reader.optional<DateValue>("originalStartTime");
    return event;
}

Json GoogleCalendarEvent::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    // The key names have to match those in fromJson, or a written event would not read back equal.
    writer.set("id", id)
        .setOptional("summary", summary)
        .setOptional("description", description)
        .setOptional("location", location)
        .setOptional("start", start)
        .setOptional("end", end)
        .setOptional("hangoutLink", hangoutLink)
        .setOptional("conferenceUrl", conferenceUrl)
        .setOptional("conferenceData", conferenceData)
        .setOptional("recurringEventId", recurringEventId)
        .setOptional("originalStartTime", originalStartTime);
    return writer.take();
}

QString GoogleCalendarEvent::displayTitle() const
{
    // A summary of only spaces or line breaks trims to nothing and gets the placeholder, just like
    // a missing one.
    const QString title = summary ? trimmedWhitespaceAndNewlines(*summary) : QString();
    return title.isEmpty() ? u"Untitled meeting"_s : title;
}

std::optional<QString> GoogleCalendarEvent::meetingURL() const
{
    // Candidates are gathered in order of preference and tested afterwards, so this order decides
    // which link wins when several would do.
    QList<QString> candidates;
    if (conferenceData && conferenceData->entryPoints) {
        for (const ConferenceData::EntryPoint &entry : *conferenceData->entryPoints) {
            // Only an exact "video" (or no type at all) is a way into the call.
            if (entry.uri && (!entry.entryPointType || *entry.entryPointType == u"video"_s))
                candidates.append(*entry.uri);
        }
    }
    // Building this list runs both text searches at once, even if an earlier candidate turns out
    // to match.
    for (const std::optional<QString> &candidate :
         {conferenceUrl, hangoutLink, MeetingLinkDetector::firstMeetingURL(location),
          MeetingLinkDetector::firstMeetingURL(description)}) {
        if (candidate)
            candidates.append(*candidate);
    }
    // An unrecognised link does not end the search: with an unknown address in conferenceUrl and a
    // recognised one in hangoutLink, the latter is returned.
    for (const QString &candidate : std::as_const(candidates)) {
        if (MeetingLinkDetector::platform(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<MeetingPlatform> GoogleCalendarEvent::platform() const
{
    // Goes through meetingURL() so that the platform belongs to the very link that method offers.
    const std::optional<QString> url = meetingURL();
    return url ? MeetingLinkDetector::platform(*url) : std::nullopt;
}

QString GoogleCalendarEvent::instanceKey() const
{
    // The original start stays with an occurrence that is moved. With series "r1" and original
    // start text "S" the key is "r1:S", whatever start now says.
    if (recurringEventId) {
        if (const std::optional<QString> original = occurrenceDateText(originalStartTime))
            return *recurringEventId + u":"_s + *original;
    }
    // Also reached by a recurring event without an original start. Here the current start is part
    // of the key, so moving the event changes it.
    if (const std::optional<QString> started = occurrenceDateText(start))
        return id + u":"_s + *started;
    return id;
}

} // namespace quorvel
