// The inbox row's type rules, the preferences' defaults and the upsert body.
#include "inbox/APNSEnvironment.h"
#include "inbox/AppNotification.h"
#include "inbox/NotificationPreferences.h"
#include "inbox/NotificationsService.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A row as it arrives on the wire. It has a null body and no actor_id or read_at, so decoding
// meets both ways in which an optional field can be empty.
Json inboxRow(const std::string &type)
{
    return Json{{"id", "00000000-0000-4000-8000-000000000001"},
                {"recipient_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
                {"type", type},
                {"title", "Ada shared a note"},
                {"body", nullptr},
                {"created_at", "2025-03-01T09:30:00Z"}};
}

TEST(NotificationRecordsTest, TypesSymbolsAndInboxVisibility)
{
    // The order of the hidden rows matters: their names are joined in table order and compared
    // with the exclusion filter, so a newly hidden type has to be added here and in that constant
    // at the same position.
    const struct
    {
        NotificationType type;
        const char *symbol;
        bool shown;
    } cases[] = {
        {NotificationType::connectionRequest, "person.crop.circle.badge.plus", true},
        {NotificationType::connectionAccepted, "checkmark.circle", true},
        {NotificationType::entryShared, "doc.text", true},
        {NotificationType::projectShared, "folder", true},
        {NotificationType::taskAssigned, "checklist", true},
        {NotificationType::taskCompleted, "checkmark.seal", true},
        {NotificationType::appInviteAccepted, "person.fill.checkmark", true},
        {NotificationType::focusBriefReady, "sun.max.fill", true},
        {NotificationType::shareReady, "link.circle.fill", true},
        {NotificationType::taskReminder, "alarm", false},
        {NotificationType::actionsReady, "sparkles", false},
        {NotificationType::claudeCodeReply, "bubble.left.and.text.bubble.right", false},
        {NotificationType::unknown, "bell", true},
    };
    QStringList hidden;
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.type).toStdString());
        EXPECT_EQ(symbolName(c.type), QString::fromUtf8(c.symbol));
        EXPECT_EQ(showsInInbox(c.type), c.shown);
        // Name and type must convert both ways, including unknown, which has a wire name of its
        // own.
        EXPECT_EQ(parseNotificationType(toString(c.type)), c.type);
        if (!c.shown)
            hidden.append(toString(c.type));
    }
    EXPECT_EQ(inboxExclusionFilter, u"("_s + hidden.join(u',') + u")"_s);
    // The literal guards the wire text itself. The line above would still pass if a type's name
    // and the filter were changed together.
    EXPECT_EQ(inboxExclusionFilter, u"(task_reminder,actions_ready,claude_code_reply)"_s);
}

TEST(NotificationRecordsTest, RowDecodingAndIdentity)
{
    // Dates are read and written with the options of the realtime feed, and the same options serve
    // both directions below.
    const JsonOptions dates = JsonOptions::withDates(NotificationsService::realtimeDates());
    // Case-sensitive: a capitalised wire value is no known type, but the row still reads.
    const AppNotification capital = AppNotification::fromJson(inboxRow("Entry_Shared"), dates);
    EXPECT_EQ(capital.type, NotificationType::unknown);
    EXPECT_EQ(symbolName(capital.type), u"bell"_s);
    EXPECT_TRUE(showsInInbox(capital.type));
    // The parser reports text it doesn't know as no value; it is the row decoding that turns this
    // into the unknown type. The literal word "unknown" does parse.
    EXPECT_EQ(parseNotificationType(u"TASK_ASSIGNED"), std::nullopt);
    EXPECT_EQ(parseNotificationType(u"unknown"), NotificationType::unknown);

    EXPECT_FALSE(capital.body.has_value());
    EXPECT_FALSE(capital.actorId.has_value());
    EXPECT_TRUE(capital.isUnread());
    // Empty optionals are omitted when encoding, not written as null, even though body came in as
    // null.
    const Json encoded = capital.toJson(dates);
    EXPECT_FALSE(encoded.contains("body"));
    EXPECT_FALSE(encoded.contains("actor_id"));
    EXPECT_FALSE(encoded.contains("read_at"));

    // These fields are required, in contrast to body: each must be rejected both when the key is
    // absent and when it is there with a null.
    for (const char *missing : {"title", "created_at", "type"}) {
        SCOPED_TRACE(missing);
        Json row = inboxRow("entry_shared");
        row.erase(missing);
        EXPECT_ANY_THROW(AppNotification::fromJson(row, dates));
        row[missing] = nullptr;
        EXPECT_ANY_THROW(AppNotification::fromJson(row, dates));
    }

    // Equality and hash go by id alone, so a read and an unread copy compare equal and a set keeps
    // one of them. Comparing two rows therefore can't reveal that one has since been read.
    AppNotification read = capital;
    read.readAt = QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(read, capital) << "rows are the same row by id";
    EXPECT_EQ(QSet<AppNotification>({read, capital}).size(), 1);
}

TEST(NotificationRecordsTest, PreferencesDefaultsAndUpsert)
{
    // An empty object must decode to the same values as a default-constructed one, so the defaults
    // can't drift apart between the two.
    const NotificationPreferences defaults = NotificationPreferences::fromJson(Json::object());
    EXPECT_EQ(defaults, NotificationPreferences{});
    EXPECT_TRUE(defaults.notifyConnectionRequests && defaults.notifyShares && defaults.notifyTaskAssignments
                && defaults.notifyTaskCompletions && defaults.pushEnabled && defaults.emailEnabled);
    // The one preference that starts switched off.
    EXPECT_FALSE(defaults.emailFocusBrief);

    NotificationPreferences expected;
    expected.emailFocusBrief = true;
    expected.pushEnabled = false;
    // Keys that are not preferences, such as user_id, are ignored, and preferences not mentioned
    // keep their defaults.
    EXPECT_EQ(NotificationPreferences::fromJson(Json{{"email_focus_brief", true}, {"push_enabled", false}, {"user_id", "x"}}),
              expected);
    // A null counts as absent and gives the default, but a value of the wrong type is an error and
    // is not replaced by one.
    EXPECT_EQ(NotificationPreferences::fromJson(Json{{"notify_shares", nullptr}}), defaults);
    EXPECT_ANY_THROW(NotificationPreferences::fromJson(Json{{"push_enabled", "yes"}}));

    // Eight keys are user_id plus the seven preferences. The id is parsed from lower case and must
    // be written in upper case.
    const Json body = NotificationPreferencesUpsert{QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab"_s), {}}.toJson();
    EXPECT_EQ(body.size(), 8u) << "every key, even at the defaults";
    EXPECT_EQ(body["user_id"], "2B5A1C9E-0000-4000-8000-0000000000AB");
    EXPECT_EQ(body["email_focus_brief"], false);
    EXPECT_EQ(body["notify_task_completions"], true);
}

TEST(NotificationRecordsTest, PushEnvironmentWireValues)
{
    EXPECT_EQ(toString(APNSEnvironment::sandbox), u"sandbox"_s);
    EXPECT_EQ(toString(APNSEnvironment::production), u"production"_s);
    EXPECT_EQ(parseAPNSEnvironment(u"production"), APNSEnvironment::production);
    EXPECT_EQ(parseAPNSEnvironment(u"sandbox"), APNSEnvironment::sandbox);
    // Matching is case-sensitive, and an unknown name gives no value instead of a default
    // environment.
    EXPECT_EQ(parseAPNSEnvironment(u"Production"), std::nullopt);
}

} // namespace
} // namespace quorvel::test
