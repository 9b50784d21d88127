#pragma once

#include "meetings/MeetingPlatform.h"
#include "support/Json.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The backend's answer about the Google Calendar connection. camelCase keys, unlike the tables.
struct CalendarConnectionStatus
{
    bool connected = false;
    std::optional<QString> calendarId;
    std::optional<QString> googleAccountEmail;
    std::optional<bool> autoJoinEnabled;
    std::optional<int> leadTimeMinutes;
    std::optional<QString> lastSyncAt;   // the server's text, not parsed
    std::optional<QString> lastError;
    std::optional<QString> updatedAt;    // the server's text, not parsed

    // The record published when connecting failed: not connected, only the sentence set.
    static CalendarConnectionStatus failure(QString sentence);

    static CalendarConnectionStatus fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const CalendarConnectionStatus &, const CalendarConnectionStatus &) = default;
};

// One upcoming calendar meeting with a call link (snake_case keys).
struct CalendarMeetingPreview
{
    QString id;
    QString title;
    QString start;                 // as sent; the consumer parses it
    std::optional<QString> end;
    QString meetingURL;
    MeetingPlatform platform = MeetingPlatform::other;
    QString dedupeKey;

    static CalendarMeetingPreview fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const CalendarMeetingPreview &, const CalendarMeetingPreview &) = default;
};

} // namespace quorvel
