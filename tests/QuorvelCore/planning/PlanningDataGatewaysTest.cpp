/*
 * Pins the HTTP request that each planning-data call sends: method, path, query, and, where a case
 * gives them, body and Prefer header. One parameterised test does the checking, and the suites
 * below feed it WireCase rows grouped by subject. A row holds a call on the shared Gateways, the
 * expected request and a reply that the call can decode. Results are dropped, because only the
 * request matters here. Expected times come from the manual clock's start, and local-day bounds
 * are computed in the machine's zone.
 */
#include "PlanningDataFixture.h"

#include "LogCapture.h"

#include "gateway/GatewayCodeError.h"
#include "gateway/RecordingsBucket.h"
#include "meetings/MeetingBotGateway.h"
#include "planning/ActivityStatsGateway.h"
#include "planning/AgentConversationGateway.h"
#include "planning/DailyIntention.h"
#include "planning/DailyIntentionGateway.h"
#include "planning/FocusBriefGateway.h"
#include "planning/FocusGateway.h"
#include "support/DateCoding.h"
#include "support/JsonDecodingError.h"
#include "support/UuidText.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace planning;

// The gateways under test, alive for the whole of a call.
struct Gateways
{
    // Members are initialised in the order they are declared. bucket must stay above meetings,
    // which is constructed from it.
    FocusGateway focus;
    ActivityStatsGateway stats;
    AgentConversationGateway conversations;
    DailyIntentionGateway intentions;
    FocusBriefGateway brief;
    RecordingsBucket bucket;
    MeetingBotGateway meetings;
};

// One call of a planning-data gateway and the exact request it must send.
struct WireCase
{
    // Becomes the test's name through the lambda at the end of each suite, so it must be unique
    // there and consist of letters and digits.
    const char *name;
    // Gives every call one type, whatever it returns; calls with a result are wrapped in drop().
    std::function<QCoro::Task<>(Gateways &)> call;
    QByteArray method;
    QByteArray path;
    QString query;
    // When left without a value, the body is not compared; the GET cases do this.
    std::optional<Json> body;
    // The default suits calls that read a list or ignore the answer. Calls that decode a single
    // object need their own reply.
    Json reply = Json::array();
    // Left empty, the header is not checked.
    QByteArray prefer = {};
};

// The gateways live inside the fixture so each case can build the one it needs.
class PlanningWireTest : public PlanningGatewayTest, public ::testing::WithParamInterface<WireCase>
{
protected:
    // The last initialiser refers to gateways.bucket while gateways is still being built. This
    // works because the initialisers run from left to right, so bucket already exists at that
    // point.
    Gateways gateways{FocusGateway(service),
                      ActivityStatsGateway(service, &uuids),
                      AgentConversationGateway(service),
                      DailyIntentionGateway(service, &uuids),
                      FocusBriefGateway(service),
                      RecordingsBucket(service, uuids),
                      MeetingBotGateway(service, gateways.bucket)};
};

// Awaits a task and throws its result away. The task is taken by value so that it lives in the
// coroutine's own frame; a reference to the caller's temporary would dangle once the lambda has
// returned.
template<typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    co_await std::move(task);
}


TEST_P(PlanningWireTest, SendsExactlyThisRequest)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    const WireCase &wire = GetParam();
    // The reply is registered for the expected method and path, before the call runs, so that the
    // call finds its answer.
    backend.on(wire.method, wire.path, ScriptedReply::json(200, wire.reply));

    runTask(wire.call(gateways));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, wire.method);
    EXPECT_EQ(request.path, wire.path);
    EXPECT_EQ(query(request), wire.query);
    if (wire.body) {
        EXPECT_EQ(request.json(), *wire.body);
    }
    // Looks for the wanted preference inside the header instead of comparing the whole value, so
    // further preferences may stand beside it.
    if (!wire.prefer.isEmpty()) {
        EXPECT_TRUE(request.header("Prefer").contains(wire.prefer)) << request.header("Prefer").toStdString();
    }
}

// A session row as the server returns it. An open session has no completed_at key at all, rather
// than a null. One timestamp carries a fraction of a second and the others do not, so decoding has
// to cope with both.
Json sessionRow(bool completed)
{
    Json row{{"id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"user_id", lowerUserText}, {"session_type", "focus"},
             {"duration_minutes", 25}, {"planned_duration", 25}, {"completed", completed},
             {"started_at", "2026-01-05T09:00:00+00:00"}, {"created_at", "2026-01-05T09:00:00.5+00:00"},
             {"updated_at", "2026-01-05T09:00:00+00:00"}};
    if (completed)
        row["completed_at"] = "2026-01-05T09:00:00+00:00";
    return row;
}

// Formats a bound in the machine's own zone. The year 2025 therefore runs from 1 January 00:00:00
// to 31 December 23:59:59 local time, and the expected query holds wherever the test runs.
QString localBound(QDate day, QTime time)
{
    return DateCoding::formatInternetDateTime(QDateTime(day, time, Qt::LocalTime));
}

// Session calls send the user id in upper case, unlike the conversation and brief calls further
// down. Record bodies write times with milliseconds, while query filters leave them out.
INSTANTIATE_TEST_SUITE_P(
    FocusSessions, PlanningWireTest,
    ::testing::Values(
        WireCase{"createCompleted",
                 [](Gateways &g) {
                     // 25 minutes were spent of 30 planned; the different numbers show that the
                     // two are not swapped. With no start given, started_at and completed_at are
                     // both the clock's current time.
                     return drop(g.focus.createFocusSession(FocusSessionType::focus, 25, 30, true, std::nullopt));
                 },
                 "POST", "/rest/v1/focus_sessions", u"select=*"_s,
                 Json{{"user_id", user}, {"session_type", "focus"}, {"duration_minutes", 25}, {"planned_duration", 30},
                      {"completed", true}, {"started_at", nowInBody}, {"completed_at", nowInBody}},
                 sessionRow(true), "return=representation"},
        WireCase{"createCompletedFromItsStart",
                 [](Gateways &g) {
                     // A given start is sent as it is, while completed_at still comes from the
                     // clock: 08:35 plus 25 minutes is 09:00.
                     const QDateTime started(QDate(2026, 1, 5), QTime(8, 35, 0), Qt::UTC);
                     return drop(g.focus.createFocusSession(FocusSessionType::focus, 25, 25, true, std::nullopt, started));
                 },
                 "POST", "/rest/v1/focus_sessions", u"select=*"_s,
                 Json{{"user_id", user}, {"session_type", "focus"}, {"duration_minutes", 25}, {"planned_duration", 25},
                      {"completed", true}, {"started_at", "2026-01-05T08:35:00.000Z"}, {"completed_at", nowInBody}},
                 sessionRow(true), "return=representation"},
        WireCase{"createOpenBreakWithNotes",
                 [](Gateways &g) {
                     // An open session sends no completed_at, notes appear because they were
                     // given, and breakTime is written as "break".
                     return drop(g.focus.createFocusSession(FocusSessionType::breakTime, 5, 5, false, u"tea"_s));
                 },
                 "POST", "/rest/v1/focus_sessions", u"select=*"_s,
                 Json{{"user_id", user}, {"session_type", "break"}, {"duration_minutes", 5}, {"planned_duration", 5},
                      {"completed", false}, {"started_at", nowInBody}, {"notes", "tea"}},
                 sessionRow(false)},
        WireCase{"sessionsInAWindowNewestFirstNullsLast",
                 [](Gateways &g) {
                     // 1 January plus seven days gives an upper bound of 8 January 00:00. Both
                     // bounds are inclusive, so a session starting at exactly that moment is still
                     // fetched.
                     const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
                     return drop(g.focus.fetchFocusSessions(from, from.addDays(7)));
                 },
                 "GET", "/rest/v1/focus_sessions",
                 QString::fromStdString("select=*&user_id=eq." + user)
                     + u"&started_at=gte.2026-01-01T00:00:00Z&started_at=lte.2026-01-08T00:00:00Z"
                       "&order=started_at.desc.nullslast"_s,
                 std::nullopt},
        WireCase{"completedSessionsOfALocalYear",
                 [](Gateways &g) { return drop(g.focus.fetchCompletedFocusSessions(2025)); },
                 "GET", "/rest/v1/focus_sessions",
                 QString::fromStdString("select=*&user_id=eq." + user) + u"&completed=eq.true&session_type=eq.focus"_s
                     + u"&completed_at=gte."_s + localBound(QDate(2025, 1, 1), QTime(0, 0))
                     + u"&completed_at=lte."_s + localBound(QDate(2025, 12, 31), QTime(23, 59, 59)),
                 std::nullopt},
        WireCase{"completeASession",
                 [](Gateways &g) { return g.focus.completeFocusSession(someId, 24); },
                 "PATCH", "/rest/v1/focus_sessions", u"id=eq.5E55A0B1-0000-4000-8000-0000000000A7"_s,
                 Json{{"completed", true}, {"completed_at", nowInBody}, {"duration_minutes", 24}}, Json::array(),
                 "return=minimal"}),
    [](const auto &info) { return std::string(info.param.name); });

// The yearly focus call sends the year alone, the composite call sends year and zone, and the
// capture call sends the zone alone. Adding or dropping a parameter changes the body and fails the
// case.
INSTANTIATE_TEST_SUITE_P(
    Statistics, PlanningWireTest,
    ::testing::Values(
        WireCase{"yearFocusStatsSendNoZone",
                 [](Gateways &g) { return drop(g.stats.fetchYearFocusStats(2026)); },
                 "POST", "/rest/v1/rpc/get_year_focus_stats", QString(), Json{{"year_param", 2026}}},
        WireCase{"compositeStatsSendTheZone",
                 [](Gateways &g) {
                     // The expected zone comes from the gateway's own helper, so the case holds on
                     // a machine in any zone.
                     return drop(g.stats.fetchCompositeActivityStats(2026));
                 },
                 "POST", "/rest/v1/rpc/get_composite_activity_stats", QString(),
                 Json{{"year_param", 2026}, {"tz", ActivityStatsGateway::currentTimeZoneId().toStdString()}}},
        WireCase{"captureStatsSendTheZoneOnly",
                 [](Gateways &g) { return drop(g.stats.fetchCaptureStats()); },
                 "POST", "/rest/v1/rpc/get_capture_stats", QString(),
                 Json{{"tz", ActivityStatsGateway::currentTimeZoneId().toStdString()}}}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Conversations, PlanningWireTest,
    ::testing::Values(
        WireCase{"createForTheSignedInUserLowerCase",
                 [](Gateways &g) {
                     // With no id given, the signed-in user's id is used and must be turned to
                     // lower case.
                     return drop(g.conversations.createAgentConversation(std::nullopt));
                 },
                 "POST", "/rest/v1/agent_conversations", u"select=*"_s,
                 Json{{"user_id", lowerUserText}, {"started_at", nowInBody}, {"message_count", 0}},
                 Json{{"id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"user_id", "x"}}},
        WireCase{"createForAGivenIdUnchanged",
                 [](Gateways &g) {
                     // An id handed in by the caller is passed on untouched, capitals included;
                     // lower-casing applies just to the signed-in user's id.
                     return drop(g.conversations.createAgentConversation(u"ABC-Upper"_s));
                 },
                 "POST", "/rest/v1/agent_conversations", u"select=*"_s,
                 Json{{"user_id", "ABC-Upper"}, {"started_at", nowInBody}, {"message_count", 0}},
                 Json{{"id", "5e55a0b1-0000-4000-8000-0000000000a7"}}},
        WireCase{"completeAConversation",
                 [](Gateways &g) {
                     // The arguments are seconds first, then messages. ended_at and updated_at
                     // hold the same clock time.
                     return g.conversations.completeAgentConversation(someId, 90, 12);
                 },
                 "PATCH", "/rest/v1/agent_conversations", u"id=eq.5E55A0B1-0000-4000-8000-0000000000A7"_s,
                 Json{{"ended_at", nowInBody}, {"duration_seconds", 90}, {"message_count", 12}, {"updated_at", nowInBody}},
                 Json::array(), "return=minimal"}),
    [](const auto &info) { return std::string(info.param.name); });

// A day is matched by the text of its local midnight, not by a plain date, so reading and updating
// must build that text in the same way to reach the same row.
INSTANTIATE_TEST_SUITE_P(
    DailyIntentions, PlanningWireTest,
    ::testing::Values(
        WireCase{"fetchTodayByLocalMidnight",
                 [](Gateways &g) { return drop(g.intentions.fetchTodayIntention()); },
                 "GET", "/rest/v1/daily_intentions",
                 QString::fromStdString("select=*&user_id=eq." + user) + u"&date=eq."_s + todayText(), std::nullopt},
        WireCase{"replaceTodaysSteps",
                 [](Gateways &g) {
                     // The steps column holds base64 text of a JSON list. An empty list is
                     // therefore sent as the encoding of "[]", which is "W10=", and not as null or
                     // a bare array.
                     return g.intentions.updateTodayIntentionSteps({});
                 },
                 "PATCH", "/rest/v1/daily_intentions",
                 QString::fromStdString("user_id=eq." + user) + u"&date=eq."_s + todayText(),
                 Json{{"steps", QByteArray("[]").toBase64().toStdString()}}, Json::array(), "return=minimal"}),
    [](const auto &info) { return std::string(info.param.name); });

// These calls use the lower-case user id in filters and bodies alike. Fetching a brief sorts by
// date, newest first, and limits the answer to one row.
INSTANTIATE_TEST_SUITE_P(
    FocusBrief, PlanningWireTest,
    ::testing::Values(
        WireCase{"generateWithTheLowerCaseUser",
                 [](Gateways &g) { return g.brief.generateFocusBrief(u"daily"_s); },
                 "POST", "/functions/v1/generate-focus-brief", QString(), Json{{"user_id", lowerUserText}, {"kind", "daily"}},
                 Json::object()},
        WireCase{"newestBriefOfAKind",
                 [](Gateways &g) { return drop(g.brief.fetchFocusBrief(u"daily"_s)); },
                 "GET", "/rest/v1/focus_briefs",
                 QString::fromStdString("select=id,kind,brief_date,content,state&user_id=eq." + lowerUserText)
                     + u"&kind=eq.daily&order=brief_date.desc&limit=1"_s,
                 std::nullopt},
        WireCase{"userFocusOfTheUser",
                 [](Gateways &g) { return drop(g.brief.fetchUserFocus()); },
                 "GET", "/rest/v1/user_focus",
                 QString::fromStdString("select=*&user_id=eq." + lowerUserText) + u"&limit=1"_s, std::nullopt},
        WireCase{"userFocusMadeWhenNoneWasRead",
                 [](Gateways &g) {
                     // No focus was read beforehand, so the row is created with POST and names its
                     // user. Optional fields without a value are left out: the venture is sent
                     // with its name alone.
                     return g.brief.saveUserFocus({Venture{u"Shop"_s, std::nullopt, std::nullopt}},
                                                  {Goal{u"Ship"_s, u"q1"_s}}, std::nullopt);
                 },
                 "POST", "/rest/v1/user_focus", QString(),
                 Json{{"user_id", lowerUserText}, {"ventures", {{{"name", "Shop"}}}},
                      {"goals", {{{"text", "Ship"}, {"horizon", "q1"}}}}, {"confirmed_at", nowText}},
                 Json::array(), "return=minimal"},
        WireCase{"userFocusConfirmedOverTheConfirmationRead",
                 [](Gateways &g) {
                     // A focus that was read before is changed with PATCH, and the filter includes
                     // the confirmation time that was read. The update then reaches the row only
                     // while that time is unchanged, and select=user_id makes the server return
                     // the matched row.
                     UserFocus read;
                     read.confirmedAt = u"2026-01-05T09:00:00Z"_s;
                     return g.brief.saveUserFocus({Venture{u"Shop"_s, std::nullopt, std::nullopt}}, {}, read);
                 },
                 "PATCH", "/rest/v1/user_focus",
                 QString::fromStdString("user_id=eq." + lowerUserText) + u"&confirmed_at=eq.2026-01-05T09:00:00Z&select=user_id"_s,
                 Json{{"ventures", {{{"name", "Shop"}}}}, {"goals", Json::array()}, {"confirmed_at", nowText}},
                 Json::array({{{"user_id", lowerUserText}}})}),
    [](const auto &info) { return std::string(info.param.name); });

// Both calls post to server functions and not to tables, so there is no query, and the replies are
// single objects.
INSTANTIATE_TEST_SUITE_P(
    MeetingBot, PlanningWireTest,
    ::testing::Values(
        WireCase{"botWithoutTitleSendsOnlyTheLink",
                 [](Gateways &g) {
                     // A missing title is left out of the body instead of being sent as null.
                     return drop(g.meetings.createRecallBot(u"https://meet.google.com/abc"_s, std::nullopt));
                 },
                 "POST", "/functions/v1/create-recall-bot", QString(), Json{{"meeting_url", "https://meet.google.com/abc"}},
                 Json{{"entry_id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"bot_id", "b1"}, {"platform", "google_meet"}}},
        WireCase{"refreshSendsTheUpperCaseNoteId",
                 [](Gateways &g) {
                     // The note id goes out in upper case here, although rows elsewhere in these
                     // tests carry the same id in lower case.
                     return drop(g.meetings.refreshMeetingMedia(someId));
                 },
                 "POST", "/functions/v1/refresh-meeting-media", QString(),
                 Json{{"entry_id", "5E55A0B1-0000-4000-8000-0000000000A7"}}, Json{{"audio_url", ""}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
