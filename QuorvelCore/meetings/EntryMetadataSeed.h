#pragma once

#include "meetings/MeetingPlatform.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct CalendarMeetingPreview;

// The metadata a meeting capture writes into its note: how it was captured and what the user added.
// Encoded only (never read back here); absent members are left out, never null.
struct EntryMetadataSeed
{
    struct MeetingSeed
    {
        QString captureMode = QStringLiteral("local");
        std::optional<QString> platform;
        std::optional<QString> meetingURL;
        std::optional<QString> scheduledAt;
        double durationSeconds = 0;
        bool operator==(const MeetingSeed &) const = default;
    };
    struct ImageAttachmentSeed
    {
        QString path;
        QString uploadedAt;
        bool operator==(const ImageAttachmentSeed &) const = default;
    };
    struct LinkAttachmentSeed
    {
        QString url;
        std::optional<QString> title;
        QString addedAt;
        bool operator==(const LinkAttachmentSeed &) const = default;
    };
    struct DocumentAttachmentSeed
    {
        QString path;
        std::optional<QString> textPath;
        QString name;
        QString mime;
        qint64 byteSize = 0;
        qint64 charCount = 0;
        QString addedAt;
        bool operator==(const DocumentAttachmentSeed &) const = default;
    };

    MeetingSeed meeting;
    std::optional<QString> captureNote;
    std::optional<QList<ImageAttachmentSeed>> imageAttachments;
    std::optional<QList<LinkAttachmentSeed>> linkAttachments;
    std::optional<QList<DocumentAttachmentSeed>> documentAttachments;

    bool operator==(const EntryMetadataSeed &) const = default;

    // Throws QuorvelError when the duration is not a finite number.
    Json toJson() const;
    // The seed as the generic JSON value a capture carries as its metadata.
    Json anyJSON() const { return toJson(); }
};

// What is known about a meeting while it is recorded; the title never reaches the seed.
struct MeetingCaptureContext
{
    std::optional<QString> title;
    std::optional<QString> meetingURL;
    std::optional<MeetingPlatform> platform;
    std::optional<QString> scheduledAtISO;

    bool operator==(const MeetingCaptureContext &) const = default;

    static MeetingCaptureContext fromCalendarMeeting(const CalendarMeetingPreview &meeting);
    EntryMetadataSeed metadataSeed(double durationSeconds) const;
};

} // namespace quorvel
