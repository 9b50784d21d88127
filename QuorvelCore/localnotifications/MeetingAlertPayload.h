#pragma once

#include "meetings/EntryMetadataSeed.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// What a meeting alert carries in its user information, so that its actions know the meeting.
struct MeetingAlertPayload
{
    QString meetingId;
    std::optional<QString> title;
    std::optional<QString> meetingURL;
    std::optional<QString> startISO;
    std::optional<QString> platformRaw;

    // Nothing unless "meeting_alert" is the text "1" and "meeting_id" non-empty text; an optional field
    // of another type than text is left out without failing the read.
    static std::optional<MeetingAlertPayload> fromUserInfo(const QVariantMap &userInfo);
    // Text keys to text values; absent fields leave their key out.
    QVariantMap userInfo() const;
    // The context of a recording started from the alert; an unknown platform text gives no platform.
    MeetingCaptureContext captureContext() const;

    friend bool operator==(const MeetingAlertPayload &, const MeetingAlertPayload &) = default;
};

// What the user did with a meeting alert.
enum class MeetingAlertAction { record, notetaker, join, tap };

QString toString(MeetingAlertAction action);
// Exactly "record", "notetaker", "join" or "tap"; any other text gives nothing.
std::optional<MeetingAlertAction> parseMeetingAlertAction(QStringView text);

} // namespace quorvel
