/*
 * Pins the wire format of Tuvo actions with literals alone, so no network or service object is
 * involved. One test compares whole serialised requests, the next feeds reply bodies to the
 * reader, and the third turns a status and an optional code into an error with its sentence for
 * the user. The remaining tests check which inbox rows lead to a note and how a push payload is
 * presented. The tests share only a constant id and a row builder, so they can run in any order.
 */
#include "assistant/TuvoActionRequest.h"
#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsSignal.h"
#include "assistant/TuvoPushPolicy.h"
#include "inbox/AppNotification.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Parsed from braced upper-case text, while the expected bodies hold the id bare and in lower
// case. A QUuid keeps the value and not its spelling, so the bodies show how the request writes
// it: toString() in its default form would add braces and fail the cases that carry an id.
const QUuid mixedCaseId = QUuid::fromString(u"{9F3C1A7E-2B4D-4E6F-8A1B-C2D3E4F5A6B7}"_s);

// Comparing the complete dump rather than single fields makes key order and the absence of extra
// keys part of the contract. An unused id sent as null, for instance, would fail the settings_get
// case.
TEST(TuvoActionRequestBody, EveryVerbWritesOnlyItsKeys)
{
    struct Case { TuvoActionRequest request; const char *body; };
    const std::vector<Case> cases = {
        {TuvoActionRequest::approve(mixedCaseId), R"({"verb":"approve","action_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::approveAll(mixedCaseId), R"({"verb":"approve_all","entry_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::skip(mixedCaseId), R"({"verb":"skip","action_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::undo(mixedCaseId), R"({"verb":"undo","action_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::taskDone(mixedCaseId), R"({"verb":"task_done","task_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::taskSnooze(mixedCaseId, 30),
         R"({"verb":"task_snooze","task_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7","minutes":30})"},
        {TuvoActionRequest::settingsGet(), R"({"verb":"settings_get"})"},
        {TuvoActionRequest::settingsSet(false), R"({"verb":"settings_set","enabled":false})"},
        {TuvoActionRequest::settingsSet(true), R"({"verb":"settings_set","enabled":true})"},
        {TuvoActionRequest::handoffReviewed(mixedCaseId),
         R"({"verb":"handoff_reviewed","entry_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
        {TuvoActionRequest::forAction(u"skip"_s, mixedCaseId), R"({"verb":"skip","action_id":"9f3c1a7e-2b4d-4e6f-8a1b-c2d3e4f5a6b7"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.request.toJson().dump(), c.body);
    // This value is above 2,147,483,647, the largest signed 32-bit integer, so minutes would come
    // out changed if they were narrowed to an int on the way to the JSON.
    EXPECT_EQ(TuvoActionRequest::taskSnooze(mixedCaseId, 4'000'000'000LL).toJson()["minutes"], 4'000'000'000LL);
    // Requests compare by value, whichever factory built them. The service's thread test depends
    // on this when it compares a recorded request with a fresh one.
    EXPECT_EQ(TuvoActionRequest::skip(mixedCaseId), TuvoActionRequest::forAction(u"skip"_s, mixedCaseId));
}

TEST(TuvoActionReply, ReadsStrictly)
{
    const QByteArray approved = R"({"ok":true,"action":{"id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f",
        "entry_id":"0e5b1d2c-3f4a-4b5c-8d6e-7f8091a2b3c4","kind":"task.create","status":"done",
        "undo":{"task_id":"a1"},"created_at":"2026-03-04T09:15:27.431512+00:00"},"request_id":"r-1"})";
    const std::optional<TuvoActionResponse> reply = TuvoActionResponse::read(approved);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok);
    ASSERT_TRUE(reply->action);
    EXPECT_EQ(reply->action->status, TuvoActionStatus::done);
    EXPECT_TRUE(reply->action->hasUndo);
    // A list that is absent from the reply stays unset, which keeps it apart from a list that was
    // sent empty.
    EXPECT_FALSE(reply->actions);

    const std::optional<TuvoActionResponse> settings = TuvoActionResponse::read(R"({"ok":true,"enabled":false})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->enabled, false);
    // A refusal is still a readable reply. Only if its code survives reading can the error mapping
    // tell one refusal from another.
    const std::optional<TuvoActionResponse> refused = TuvoActionResponse::read(R"({"ok":false,"code":"changed"})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, u"changed"_s);

    // Each body breaks a different expectation: ok missing, ok as text, a null status inside a
    // list, a null list element, a numeric code, HTML, nothing at all, and an array at the top
    // level. One bad action makes the whole reply unreadable instead of being dropped from the
    // list.
    const QList<QByteArray> unreadable = {
        R"({"action":{"id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f","kind":"task.create","status":"done"}})",
        R"({"ok":"true"})",
        R"({"ok":true,"actions":[{"id":"7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f","kind":"task.create","status":null}]})",
        R"({"ok":true,"actions":[null]})",
        R"({"ok":true,"code":404})",
        "<html><body><h1>502 Bad Gateway</h1></body></html>",
        "",
        "[true]",
    };
    for (const QByteArray &body : unreadable)
        EXPECT_FALSE(TuvoActionResponse::read(body)) << body.toStdString();
}

TEST(TuvoActionsErrorMapping, TheCodeDecidesBeforeTheStatus)
{
    struct Case { int status; std::optional<QString> code; TuvoActionsError expected; const char *sentence; };
    // A known code wins over the status, so 200 with not_found is notFound. An unknown code falls
    // back to the status: 401 with expired becomes unauthorized, and 502 with Not_Found becomes
    // server(502) because codes match by exact case. A bare 404 is server(404) and not notFound,
    // since without a code nothing says that it was the action that was missing.
    const std::vector<Case> cases = {
        {200, u"not_found"_s, TuvoActionsError::notFound(), "That action is no longer there."},
        {500, u"conflict"_s, TuvoActionsError::conflict(), "That action changed in the meantime. Try again."},
        {409, u"changed"_s, TuvoActionsError::changed(), "Changed since. Open it to check."},
        {422, u"bad_request"_s, TuvoActionsError::badRequest(), "Tuvo couldn't do that."},
        {403, u"unauthorized"_s, TuvoActionsError::unauthorized(), "Sign in again to let Tuvo do that."},
        {200, u"disabled"_s, TuvoActionsError::disabled(), "Tuvo Actions are paused right now. Try again later."},
        {500, u"server_error"_s, TuvoActionsError::server(500), "Tuvo couldn't reach the server (500)."},
        {400, std::nullopt, TuvoActionsError::badRequest(), "Tuvo couldn't do that."},
        {401, u"expired"_s, TuvoActionsError::unauthorized(), "Sign in again to let Tuvo do that."},
        {409, std::nullopt, TuvoActionsError::conflict(), "That action changed in the meantime. Try again."},
        {503, std::nullopt, TuvoActionsError::disabled(), "Tuvo Actions are paused right now. Try again later."},
        {404, std::nullopt, TuvoActionsError::server(404), "Tuvo couldn't reach the server (404)."},
        {200, std::nullopt, TuvoActionsError::server(200), "Tuvo couldn't reach the server (200)."},
        {502, u"Not_Found"_s, TuvoActionsError::server(502), "Tuvo couldn't reach the server (502)."},
    };
    for (const Case &c : cases) {
        const TuvoActionsError error = TuvoActionsError::fromReply(c.status, c.code);
        EXPECT_EQ(error, c.expected) << c.status << ' ' << c.code.value_or(u"-"_s).toStdString();
        EXPECT_STREQ(error.what(), c.sentence);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.sentence));
    }
    // The status takes part in equality, so the server(...) expectations in the table check the
    // number as well as the kind.
    EXPECT_NE(TuvoActionsError::server(500), TuvoActionsError::server(502));
    EXPECT_EQ(TuvoActionsError::server(503).status(), 503);
}

AppNotification inboxRow(NotificationType type, std::optional<QUuid> entryId)
{
    // Both ids are random on each call, so two rows built here are different rows. A test that
    // needs the same row twice has to copy one.
    return AppNotification{QUuid::createUuid(), QUuid::createUuid(), std::nullopt, type, u"Tuvo has ideas"_s,
                           std::nullopt, entryId, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC)};
}

TEST(TuvoActionsSignalTest, OnlyActionsReadyRowsNameANote)
{
    EXPECT_EQ(tuvoActionsChanged, u"QuorvelCore.tuvoActionsChanged"_s);
    EXPECT_EQ(TuvoActionsSignal::entryIdKey, u"entryId"_s);
    EXPECT_EQ(TuvoActionsSignal::entryId(inboxRow(NotificationType::actionsReady, mixedCaseId)), mixedCaseId);
    // Both conditions are needed: the row must be of type actionsReady and must carry an entry id.
    // A reminder that has an id still names no note.
    EXPECT_FALSE(TuvoActionsSignal::entryId(inboxRow(NotificationType::actionsReady, std::nullopt)));
    EXPECT_FALSE(TuvoActionsSignal::entryId(inboxRow(NotificationType::taskReminder, mixedCaseId)));
    EXPECT_FALSE(TuvoActionsSignal::entryId(inboxRow(NotificationType::unknown, mixedCaseId)));

    EXPECT_EQ(parseNotificationType(u"actions_ready"), NotificationType::actionsReady);
    EXPECT_EQ(parseNotificationType(u"task_reminder"), NotificationType::taskReminder);
    // The text "unknown" parses to a type of its own, whereas text that matches nothing, such as
    // the upper-case name below, gives no value.
    EXPECT_EQ(parseNotificationType(u"unknown"), NotificationType::unknown);
    EXPECT_FALSE(parseNotificationType(u"TASK_ASSIGNED"));
    EXPECT_EQ(toString(NotificationType::claudeCodeReply), u"claude_code_reply"_s);
    AppNotification read = inboxRow(NotificationType::shareReady, std::nullopt);
    AppNotification later = read;
    later.readAt = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(read, later) << "rows are the same row whatever their read state";
    EXPECT_TRUE(read.isUnread());
    EXPECT_FALSE(later.isUnread());
}

TEST(TuvoPushPolicyTest, ActionsReadyPushesArriveSilently)
{
    const TuvoPushPolicy::Presentation shown{.banner = true, .sound = true, .badge = true, .list = false};
    EXPECT_EQ(TuvoPushPolicy::classify({{u"type"_s, u"actions_ready"_s}, {u"entry_id"_s, u"x"_s}}),
              TuvoPushPolicy::Presentation{});
    EXPECT_EQ(TuvoPushPolicy::classify({{u"type"_s, u"task_reminder"_s}}), shown);
    // A type that is not stored as a string falls back to the shown presentation. The byte array
    // in the next check spells the right word and QVariant could convert it to a string, so it is
    // the stored type that counts.
    EXPECT_EQ(TuvoPushPolicy::classify({{u"type"_s, 1}}), shown);
    EXPECT_EQ(TuvoPushPolicy::classify({{u"type"_s, QByteArray("actions_ready")}}), shown);
    EXPECT_EQ(TuvoPushPolicy::classify({}), shown);
}

} // namespace
} // namespace quorvel::test
