#include "claudecode/ClaudeCodeError.h"
#include "claudecode/ClaudeCodeService.h"

#include "BackendServiceFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

class ClaudeCodeServiceTest : public test::BackendServiceTest
{
protected:
    ClaudeCodeServiceTest()
        : BackendServiceTest(u"anon-cc"_s)
    {
    }

    static inline const QByteArray functionPath = "/functions/v1/cc-voice-session";
};

TEST_F(ClaudeCodeServiceTest, TheVoiceSessionRequestAndAnswer)
{
    backend.on("POST", functionPath,
               test::ScriptedReply::json(200, {{"conversation_token", "conv-1"},
                                               {"voice_token", "voice-1"},
                                               {"agent_id", "agent"},
                                               {"board", "2 waiting on you"},
                                               {"mode", "intro"}}));
    const ClaudeCodeVoiceSession session =
        test::runTask(ClaudeCodeService::startVoiceSession({u"mac"_s, true}, client));
    EXPECT_EQ(session.conversationToken, u"conv-1"_s);
    EXPECT_EQ(session.voiceToken, u"voice-1"_s);
    EXPECT_EQ(session.board, u"2 waiting on you"_s);
    EXPECT_EQ(session.hasBridge, std::nullopt);
    EXPECT_EQ(session.mode, u"intro"_s);
    const QList<test::RecordedRequest> sent = backend.requestsTo("POST", functionPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(), nlohmann::ordered_json({{"client", "mac"}, {"supports_intro", true}}));
}

struct CCStatusCase
{
    const char *name;
    int status;
    ClaudeCodeErrorKind kind;
    QString sentence;
};

class ClaudeCodeStatusTest : public ClaudeCodeServiceTest, public testing::WithParamInterface<CCStatusCase>
{
};

TEST_P(ClaudeCodeStatusTest, AnErrorStatusBecomesTheServiceError)
{
    const CCStatusCase &c = GetParam();
    backend.on("POST", functionPath, test::ScriptedReply::json(c.status, {{"error", "nope"}}));
    const std::optional<ClaudeCodeError> error = test::errorOf<ClaudeCodeError>(ClaudeCodeService::startVoiceSession({}, client));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(QString::fromUtf8(error->what()), c.sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ClaudeCodeStatusTest,
    testing::Values(CCStatusCase{"Unauthorized", 401, ClaudeCodeErrorKind::signedOut, u"You're signed out. Sign in to Tuvo again."_s},
                    CCStatusCase{"NotFound", 404, ClaudeCodeErrorKind::noBridge,
                               u"Turn on the Claude Code bridge in Tuvo on your computer first (Settings → Claude Code)."_s},
                    CCStatusCase{"TooMany", 429, ClaudeCodeErrorKind::busy, u"Tuvo is busy right now. Try again in a minute."_s},
                    CCStatusCase{"ServerError", 500, ClaudeCodeErrorKind::server, u"Tuvo couldn't do that (http_500)."_s}),
    [](const testing::TestParamInfo<CCStatusCase> &info) { return std::string(info.param.name); });

TEST_F(ClaudeCodeServiceTest, AnAnswerWithoutTokensIsADecodingFailure)
{
    backend.on("POST", functionPath, test::ScriptedReply::json(200, {{"agent_id", "agent"}}));
    const std::optional<BackendError> error = test::errorOf<BackendError>(ClaudeCodeService::startVoiceSession({}, client));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::decoding);
}

TEST_F(ClaudeCodeServiceTest, TheBridgeRowIsReadForTheUserInLowerCase)
{
    const QUuid user(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    backend.on("GET", "/rest/v1/cc_bridges",
               test::ScriptedReply::json(200, nlohmann::ordered_json::array({{{"device_name", "studio"},
                                                                              {"app_version", "1.2"},
                                                                              {"claude_version", nullptr},
                                                                              {"claude_signed_in", true},
                                                                              {"last_seen_at", "2026-01-05T09:00:00.123Z"}}})));
    const std::optional<CCBridgeStatus> bridge = test::runTask(ClaudeCodeService(client).fetchBridge(user));
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->deviceName, u"studio"_s);
    EXPECT_TRUE(bridge->claudeSignedIn);
    EXPECT_TRUE(CCDates::parse(bridge->lastSeenAt));
    const QByteArray query = backend.requestsTo("GET", "/rest/v1/cc_bridges").first().rawQuery;
    EXPECT_TRUE(query.contains("user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab")) << query.toStdString();
    EXPECT_TRUE(query.contains("limit=1")) << query.toStdString();

    backend.on("GET", "/rest/v1/cc_bridges", test::ScriptedReply::json(200, nlohmann::ordered_json::array()));
    EXPECT_EQ(test::runTask(ClaudeCodeService(client).fetchBridge(user)), std::nullopt);
}

TEST_F(ClaudeCodeServiceTest, SessionsComeNewestFirstWithTheirStates)
{
    backend.on("GET", "/rest/v1/cc_sessions",
               test::ScriptedReply::json(200, nlohmann::ordered_json::array(
                                                  {{{"session_id", "s1"}, {"title", "Fix login"}, {"state", "needs_you"},
                                                    {"last_activity_at", "2026-01-05T09:00:00Z"}},
                                                   {{"session_id", "s2"}, {"title", "Docs"}, {"state", "working"}}})));
    const QList<CCSession> sessions = test::runTask(ClaudeCodeService(client).fetchSessions(std::nullopt, 200));
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].state, CCSessionState::needsYou);
    EXPECT_EQ(sessions[1].state, CCSessionState::working);
    const QByteArray query = backend.requestsTo("GET", "/rest/v1/cc_sessions").first().rawQuery;
    EXPECT_TRUE(query.contains("order=last_activity_at.desc")) << query.toStdString();
    EXPECT_TRUE(query.contains("limit=200")) << query.toStdString();
    EXPECT_FALSE(query.contains("project_id=")) << query.toStdString();
}

TEST(CCDatesTest, ReadsWithAndWithoutFractions)
{
    EXPECT_TRUE(CCDates::parse(u"2026-01-05T09:00:00.5Z"_s));
    EXPECT_TRUE(CCDates::parse(u"2026-01-05T09:00:00+02:00"_s));
    EXPECT_FALSE(CCDates::parse(u""_s));
    EXPECT_FALSE(CCDates::parse(std::nullopt));
    EXPECT_FALSE(CCDates::parse(u"yesterday"_s));
}

} // namespace
} // namespace quorvel
