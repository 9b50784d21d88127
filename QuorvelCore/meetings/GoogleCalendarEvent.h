#pragma once

#include "meetings/MeetingPlatform.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One Google Calendar event as the calendar API writes it, reduced to what finds its meeting link, plus
// "conferenceUrl". Dates are kept as the calendar's text.
struct GoogleCalendarEvent
{
    struct DateValue
    {
        std::optional<QString> dateTime;
        std::optional<QString> date;

        static DateValue fromJson(const Json &json, const JsonOptions &options = {});
        Json toJson(const JsonOptions &options = {}) const;
        friend bool operator==(const DateValue &, const DateValue &) = default;
    };

    struct ConferenceData
    {
        struct EntryPoint
        {
            std::optional<QString> entryPointType;
            std::optional<QString> uri;

            static EntryPoint fromJson(const Json &json, const JsonOptions &options = {});
            Json toJson(const JsonOptions &options = {}) const;
            friend bool operator==(const EntryPoint &, const EntryPoint &) = default;
        };

        std::optional<QList<EntryPoint>> entryPoints;

        static ConferenceData fromJson(const Json &json, const JsonOptions &options = {});
        Json toJson(const JsonOptions &options = {}) const;
        friend bool operator==(const ConferenceData &, const ConferenceData &) = default;
    };

    QString id;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<DateValue> start;
    std::optional<DateValue> end;
    std::optional<QString> hangoutLink;
    std::optional<QString> conferenceUrl;
    std::optional<ConferenceData> conferenceData;
    std::optional<QString> recurringEventId;
    std::optional<DateValue> originalStartTime;

    // "id" is required; every other member may be missing or null; a member of the wrong type fails it all.
    static GoogleCalendarEvent fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;
    friend bool operator==(const GoogleCalendarEvent &, const GoogleCalendarEvent &) = default;

    // The trimmed summary, or "Untitled meeting".
    QString displayTitle() const;
    // The first candidate that reads as a meeting link, as it was given: video entry points, the
    // conference link, the calendar's own link, then links found in the location and the description.
    std::optional<QString> meetingURL() const;
    std::optional<MeetingPlatform> platform() const;
    // Names one occurrence: the series and its original start, else the id and the start, else the id.
    QString instanceKey() const;
};

} // namespace quorvel
