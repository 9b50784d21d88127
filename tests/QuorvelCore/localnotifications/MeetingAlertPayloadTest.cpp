/*
 * Checks how a meeting alert travels through a notification's user info and what is made of it
 * afterwards. One complete map serves as the base: it is parsed, written back and compared, then
 * changed one key at a time to see which damage rejects the alert and which only empties a field.
 * The parsed payload is then turned into a capture context, and the action names are converted to
 * text and back.
 */
#include "localnotifications/MeetingAlertPayload.h"

#include "meetings/MeetingPlatform.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// All values are text, as the payload itself writes them. The round trip compares the written map
// with this one, so a key added here must also be one the payload keeps.
QVariantMap fullInfo()
{
    return {{u"meeting_alert"_s, u"1"_s}, {u"meeting_id"_s, u"evt-42"_s},   {u"title"_s, u"Standup"_s},
            {u"meeting_url"_s, u"https://zoom.us/j/1"_s}, {u"start"_s, u"2025-03-01T09:30:00Z"_s}, {u"platform"_s, u"zoom"_s}};
}

TEST(MeetingAlertPayloadTest, UserInfoRoundTripsAndOnlyTextCounts)
{
    const std::optional<MeetingAlertPayload> full = MeetingAlertPayload::fromUserInfo(fullInfo());
    ASSERT_TRUE(full);
    EXPECT_EQ(MeetingAlertPayload::fromUserInfo(full->userInfo()), full);
    EXPECT_EQ(full->userInfo(), fullInfo());

    const MeetingAlertPayload bare{u"evt-1"_s, {}, {}, {}, {}};
    // Empty optional fields must be left out of the map, not written as empty text. The keys come
    // in alphabetical order because the map is sorted.
    EXPECT_EQ(bare.userInfo().keys(), (QStringList{u"meeting_alert"_s, u"meeting_id"_s}));
    EXPECT_EQ(MeetingAlertPayload::fromUserInfo(bare.userInfo()), bare);

    struct Case
    {
        const char *name;
        QString key;
        QVariant value; // invalid: the key is removed
        bool parses;
    };
    // The flag must be the text 1 and the meeting id a non-empty text, or nothing is parsed. A
    // value of the wrong type in an optional field costs only that field: the numeric title is
    // dropped and the rest of the alert survives.
    for (const Case &c : {Case{"flag as the number 1", u"meeting_alert"_s, 1, false},
                          Case{"flag as \"true\"", u"meeting_alert"_s, u"true"_s, false},
                          Case{"no flag", u"meeting_alert"_s, {}, false},
                          Case{"empty meeting id", u"meeting_id"_s, u""_s, false},
                          Case{"no meeting id", u"meeting_id"_s, {}, false},
                          Case{"numeric meeting id", u"meeting_id"_s, 42, false},
                          Case{"numeric title", u"title"_s, 7, true},
                          Case{"date as start", u"start"_s, QDateTime::currentDateTimeUtc(), true}}) {
        QVariantMap info = fullInfo();
        if (c.value.isValid())
            info.insert(c.key, c.value);
        else
            info.remove(c.key);
        const std::optional<MeetingAlertPayload> parsed = MeetingAlertPayload::fromUserInfo(info);
        ASSERT_EQ(parsed.has_value(), c.parses) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->meetingId, u"evt-42"_s) << c.name;
            EXPECT_EQ(parsed->meetingURL, u"https://zoom.us/j/1"_s) << c.name;
            // Only the title case and the start case get this far, so the condition picks the one
            // field that was damaged.
            EXPECT_EQ(c.key == u"title"_s ? parsed->title : parsed->startISO, std::nullopt) << c.name;
        }
    }
}

TEST(MeetingAlertPayloadTest, CaptureContextAndActions)
{
    MeetingAlertPayload payload = *MeetingAlertPayload::fromUserInfo(fullInfo());
    const MeetingCaptureContext context = payload.captureContext();
    EXPECT_EQ(context.title, u"Standup"_s);
    EXPECT_EQ(context.meetingURL, u"https://zoom.us/j/1"_s);
    EXPECT_EQ(context.scheduledAtISO, u"2025-03-01T09:30:00Z"_s);
    EXPECT_EQ(context.platform, MeetingPlatform::zoom);
    // The platform name is matched exactly. A capital letter or an unknown name gives no platform
    // and leaves the context usable.
    for (const QString &raw : {u"Zoom"_s, u"carrier-pigeon"_s}) {
        payload.platformRaw = raw;
        EXPECT_EQ(payload.captureContext().platform, std::nullopt) << raw.toStdString();
    }

    for (MeetingAlertAction action : {MeetingAlertAction::record, MeetingAlertAction::notetaker, MeetingAlertAction::join,
                                      MeetingAlertAction::tap})
        EXPECT_EQ(parseMeetingAlertAction(toString(action)), action);
    // Parsing respects case, and empty text is no action.
    EXPECT_EQ(parseMeetingAlertAction(u"Record"), std::nullopt);
    EXPECT_EQ(parseMeetingAlertAction(u""), std::nullopt);
}

} // namespace
} // namespace quorvel
