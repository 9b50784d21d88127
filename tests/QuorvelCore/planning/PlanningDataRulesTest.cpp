/*
 * Runs the planning and meeting gateways against a scripted backend: a test registers a reply for
 * a method and path, runs the gateway coroutine to its end, then checks the decoded value, the
 * error or the recorded request. Service, backend, clock and UUID source come from the fixture and
 * are shared within a test. Registering a second reply for the same method and path replaces the
 * first, so one test can step through several answers, and the order of those calls matters. The
 * tests that expect traffic sign in first and are skipped if that is not possible.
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

// With no user, reads of lists, statistics and briefs answer empty, while creating a session or a
// conversation and fetching the intention fail. A caller therefore can't tell a signed-out year
// from a year without activity by the result alone.
TEST_F(PlanningDataTest, SignedOutCallsAnswerEmptyOrFailBeforeAnyRequest)
{
    FocusGateway focus(service);
    // errorOf hands back the caught error of the named type as an optional, so the ASSERT_TRUE has
    // to come before the first dereference.
    const auto noUser = errorOf<GatewayCodeError>(focus.createFocusSession(FocusSessionType::focus, 25, 25, true, {}));
    ASSERT_TRUE(noUser);
    EXPECT_EQ(noUser->domain(), u"SupabaseService"_s);
    EXPECT_EQ(noUser->code(), 401);
    EXPECT_TRUE(runTask(focus.fetchFocusSessions(clock.now(), clock.now())).isEmpty());
    EXPECT_TRUE(runTask(focus.fetchCompletedFocusSessions(2026)).isEmpty());
    ActivityStatsGateway stats(service, &uuids);
    EXPECT_TRUE(runTask(stats.fetchYearFocusStats(2026)).isEmpty());
    EXPECT_TRUE(runTask(stats.fetchCompositeActivityStats(2026)).isEmpty());
    EXPECT_FALSE(runTask(stats.fetchCaptureStats()));
    // These two calls report SupabaseError with a kind, unlike createFocusSession above, which
    // reports a GatewayCodeError with a domain and the number 401. Code that handles the
    // signed-out case has to know both forms.
    const auto conversation = errorOf<SupabaseError>(AgentConversationGateway(service).createAgentConversation(std::nullopt));
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->kind(), SupabaseErrorKind::notAuthenticated);
    const auto intention = errorOf<SupabaseError>(DailyIntentionGateway(service, &uuids).fetchTodayIntention());
    ASSERT_TRUE(intention);
    EXPECT_EQ(intention->kind(), SupabaseErrorKind::notAuthenticated);
    FocusBriefGateway brief(service);
    // Generating a brief and saving the focus have no result to check; they just have to finish
    // without an error.
    runTask(brief.generateFocusBrief(u"daily"_s));
    EXPECT_FALSE(runTask(brief.fetchFocusBrief(u"daily"_s)));
    EXPECT_FALSE(runTask(brief.fetchUserFocus()));
    runTask(brief.saveUserFocus({}, {}, std::nullopt));
    // Stays at the end, because it covers the calls above together: a single request sent by one
    // of them would fail it.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(PlanningDataTest, CompositeStatsKeepTheServerScoreTheLaterDuplicateAndSkipUnreadableDays)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // Builds one day of the answer. A dictations value of null stays in the row as null, whereas a
    // discarded value leaves the key out, so both forms of "no number" can be scripted.
    const auto row = [](const char *day, int focusMinutes, Json dictations, int score) {
        Json r{{"activity_date", day}, {"focus_minutes", focusMinutes}, {"agent_minutes", 1}, {"journal_entries", 2},
               {"completed_tasks", 3}, {"composite_score", score}};
        if (!dictations.is_discarded())
            r["dictations"] = dictations;
        return r;
    };
    // 1 March comes twice and one day can't be read, so four rows give two entries. The scores
    // 999, 7 and 40 don't match the sums of their rows, which shows that the score is taken over
    // and not worked out again.
    backend.on("POST", "/rest/v1/rpc/get_composite_activity_stats",
               ScriptedReply::json(200, Json::array({row("2026-03-01", 10, nullptr, 999), row("2026-03-02", 5, 4, 7),
                                                     row("2026-03-01", 20, Json(Json::value_t::discarded), 40),
                                                     row("not a day", 1, 1, 1)})));
    LogCapture log;
    const ActivityStatsGateway::DailyStats stats = runTask(ActivityStatsGateway(service, &uuids).fetchCompositeActivityStats(2026));
    ASSERT_EQ(stats.size(), 2);
    // The map is keyed by the start of the local day. startOfDay is used instead of a fixed 00:00
    // because some time zones skip midnight when their clocks change.
    const DailyActivityData first = stats.value(QDate(2026, 3, 1).startOfDay(Qt::LocalTime));
    EXPECT_EQ(first.focusMinutes, 20);
    // The later row for 1 March wins as a whole, and it has no dictations key, so this 0 is the
    // default for an absent column.
    EXPECT_EQ(first.dictations, 0);
    EXPECT_EQ(first.compositeScore, 40);
    EXPECT_EQ(stats.value(QDate(2026, 3, 2).startOfDay(Qt::LocalTime)).dictations, 4);
    // An unreadable date costs just its own row and leaves a log line; the other days are still
    // returned.
    EXPECT_TRUE(log.contains(u"Failed to parse date: not a day"_s));

    Json missingScore = row("2026-03-03", 1, 1, 1);
    // A row without its score is treated differently from one with a bad date: the whole fetch
    // fails with a decoding error.
    missingScore.erase("composite_score");
    backend.on("POST", "/rest/v1/rpc/get_composite_activity_stats", ScriptedReply::json(200, Json::array({missingScore})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(ActivityStatsGateway(service, &uuids).fetchCompositeActivityStats(2026)));
}

// The year statistics have minutes but no score of their own, and the capture statistics come as a
// list of rows of which the test sends none or one.
TEST_F(PlanningDataTest, YearFocusStatsAndCaptureStatsReadTheirRows)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", "/rest/v1/rpc/get_year_focus_stats",
               ScriptedReply::json(200, Json::array({{{"session_date", "2026-03-01"}, {"total_minutes", 50}}})));
    backend.on("POST", "/rest/v1/rpc/get_capture_stats", ScriptedReply::json(200, Json::array()));
    ActivityStatsGateway stats(service, &uuids);
    const ActivityStatsGateway::DailyStats year = runTask(stats.fetchYearFocusStats(2026));
    ASSERT_EQ(year.size(), 1);
    // The day reads as UTC midnight: west of UTC that instant lies in the previous local day.
    const int offset = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).toLocalTime().offsetFromUtc();
    // At eight hours behind UTC the instant is 16:00 on 28 February, at one hour ahead it is 01:00
    // on 1 March. The sign of the offset picks the key, so the test passes in whatever zone it
    // runs.
    const QDateTime key = (offset < 0 ? QDate(2026, 2, 28) : QDate(2026, 3, 1)).startOfDay(Qt::LocalTime);
    EXPECT_EQ(year.value(key).focusMinutes, 50);
    // The row carries no composite_score, so the minutes serve as the score: 50 and 50.
    EXPECT_EQ(year.value(key).compositeScore, 50);
    // An empty list means that there are no statistics, which is kept apart from statistics full
    // of zeros.
    EXPECT_FALSE(runTask(stats.fetchCaptureStats()));
    backend.on("POST", "/rest/v1/rpc/get_capture_stats",
               ScriptedReply::json(200, Json::array({{{"total_words", 12300}, {"spoken_words", 100}, {"spoken_seconds", 61.5},
                                                      {"words_per_minute", 98}, {"current_streak", 3}, {"active_days", 9}}})));
    const std::optional<CaptureStats> capture = runTask(stats.fetchCaptureStats());
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->totalWords, 12300);
}

// A null state must not fail the brief; it reads as a state with nothing dismissed and no order.
TEST_F(PlanningDataTest, ABriefWithANullStateReadsEmpty)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/focus_briefs",
               ScriptedReply::json(200, Json::array({{{"id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"kind", "daily"},
                                                      {"brief_date", "2026-01-05"}, {"content", Json::object()},
                                                      {"state", nullptr}}})));
    const std::optional<FocusBrief> brief = runTask(FocusBriefGateway(service).fetchFocusBrief(u"daily"_s));
    ASSERT_TRUE(brief);
    EXPECT_TRUE(brief->state.dismissedPriorityIds.isEmpty());
    EXPECT_TRUE(brief->state.order.isEmpty());
}

TEST_F(PlanningDataTest, MeetingBotRepliesDecodeStrictlyAndMediaResolvesThroughTheBucket)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    RecordingsBucket bucket(service, uuids);
    MeetingBotGateway meetings(service, bucket);
    backend.on("POST", "/functions/v1/create-recall-bot",
               ScriptedReply::json(200, Json{{"entry_id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"bot_id", "b1"},
                                             {"platform", "zoom"}}));
    const MeetingBotGateway::CreateRecallBotResult bot =
        runTask(meetings.createRecallBot(u"https://zoom.us/j/1"_s, u"Standup"_s));
    EXPECT_EQ(bot.entryId, someId);
    // The reply has no deduped key, and that reads as false.
    EXPECT_FALSE(bot.deduped);
    EXPECT_EQ(backend.requests().last().json(), (Json{{"meeting_url", "https://zoom.us/j/1"}, {"title", "Standup"}}));
    // The same reply without bot_id. Unlike deduped this key is required, so the call fails even
    // though the entry id is there.
    backend.on("POST", "/functions/v1/create-recall-bot",
               ScriptedReply::json(200, Json{{"entry_id", "5e55a0b1-0000-4000-8000-0000000000a7"}, {"platform", "zoom"}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(meetings.createRecallBot(u"https://zoom.us/j/1"_s, std::nullopt)));

    backend.on("POST", "/functions/v1/refresh-meeting-media", ScriptedReply::json(200, Json::object()));
    // A reply without audio_url is a valid answer meaning that there is no media yet to play, not
    // a decoding error.
    EXPECT_FALSE(runTask(meetings.refreshMeetingMedia(someId)));
    backend.on("POST", "/functions/v1/refresh-meeting-media",
               ScriptedReply::json(200, Json{{"audio_url", "https://media.example.org/a.mp3"}}));
    EXPECT_EQ(runTask(meetings.refreshMeetingMedia(someId)), std::optional<QUrl>(QUrl(u"https://media.example.org/a.mp3"_s)));
    backend.on("POST", "/functions/v1/refresh-meeting-media",
               ScriptedReply::json(200, Json{{"audio_url", "meetings/u/m.m4a"}, {"is_storage_hosted", true}}));
    // For storage-hosted media audio_url is a path inside the bucket, not an address, so a second
    // request has to sign it. Without this reply the path could not be turned into a URL.
    backend.on("POST", "/storage/v1/object/sign/journal-recordings/meetings/u/m.m4a",
               ScriptedReply::json(200, Json{{"signedURL", "/object/sign/journal-recordings/meetings/u/m.m4a?token=t"}}));
    const std::optional<QUrl> signedAddress = runTask(meetings.refreshMeetingMedia(someId));
    ASSERT_TRUE(signedAddress);
    // The signed path in the reply starts at /object/sign; the /storage/v1 part in front of it is
    // added on the way to the result.
    EXPECT_TRUE(signedAddress->toString().endsWith(u"/storage/v1/object/sign/journal-recordings/meetings/u/m.m4a?token=t"_s));
    // The flag may be absent, as in the replies above, but if it is there it has to be a boolean;
    // the text "yes" fails the call.
    backend.on("POST", "/functions/v1/refresh-meeting-media",
               ScriptedReply::json(200, Json{{"audio_url", "x"}, {"is_storage_hosted", "yes"}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(meetings.refreshMeetingMedia(someId)));
}

} // namespace
} // namespace quorvel::test
