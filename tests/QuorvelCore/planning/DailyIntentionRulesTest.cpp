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

Json intentionRow(const std::string &chat)
{
    return {{"id", "not-a-uuid"}, {"user_id", user}, {"date", todayText().toStdString()}, {"title", "Ship it"},
            {"steps", QByteArray("{\"x\":1}").toBase64().toStdString()}, {"chat_history", chat},
            {"created_at", "2026-01-05T08:00:00Z"}, {"updated_at", "2026-01-05T08:00:00Z"}};
}

TEST_F(PlanningDataTest, IntentionsOfADayWithoutARow)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/daily_intentions", ScriptedReply::json(200, Json::array()));
    backend.on("POST", "/rest/v1/daily_intentions", ScriptedReply{201, {}});
    DailyIntentionGateway intentions(service, &uuids);

    EXPECT_FALSE(runTask(intentions.fetchTodayIntention()));
    const auto missing = errorOf<SupabaseError>(intentions.appendTodayIntentionChatMessage(ChatMessage{}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), SupabaseErrorKind::notFound);
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/daily_intentions").isEmpty());

    runTask(intentions.saveDailyIntention(todaysIntention(intentions)));
    const QList<RecordedRequest> inserts = backend.requestsTo("POST", "/rest/v1/daily_intentions");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].json()["id"], "5E55A0B1-0000-4000-8000-0000000000A7");
    EXPECT_EQ(inserts[0].json()["user_id"], user);
    EXPECT_EQ(inserts[0].json().size(), 8u);
}

TEST_F(PlanningDataTest, IntentionRowsReadTolerantlyAndTheChatAppendKeepsOneMessage)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/daily_intentions", ScriptedReply::json(200, Json::array({intentionRow("%%not base64")})));
    backend.on("PATCH", "/rest/v1/daily_intentions", ScriptedReply{204, {}});
    DailyIntentionGateway intentions(service, &uuids);

    const std::optional<DailyIntention> first = runTask(intentions.fetchTodayIntention());
    const std::optional<DailyIntention> second = runTask(intentions.fetchTodayIntention());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->steps.isEmpty());
    EXPECT_TRUE(first->chatHistory.isEmpty());
    EXPECT_NE(first->id, second->id);

    ChatMessage message;
    message.id = someId;
    message.content = u"Hello"_s;
    message.timestamp = clock.now();
    runTask(intentions.appendTodayIntentionChatMessage(message));
    const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/daily_intentions");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].json().size(), 1u);
    const QByteArray chat = QByteArray::fromBase64(QByteArray::fromStdString(updates[0].json()["chat_history"]));
    EXPECT_EQ(Json::parse(chat.toStdString()).size(), 1u);

    Json untitled = intentionRow("");
    untitled["title"] = nullptr;
    backend.on("GET", "/rest/v1/daily_intentions", ScriptedReply::json(200, Json::array({untitled})));
    EXPECT_TRUE(errorOf<JsonDecodingError>(intentions.fetchTodayIntention()));
}

TEST_F(PlanningDataTest, TwoQuickChatAppendsBothLand)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // The row's chat is whatever was written last, as on the server.
    auto stored = std::make_shared<std::string>(QByteArray("[]").toBase64().toStdString());
    backend.on("GET", "/rest/v1/daily_intentions",
               [stored](const RecordedRequest &) { return ScriptedReply::json(200, Json::array({intentionRow(*stored)})); });
    backend.on("PATCH", "/rest/v1/daily_intentions", [stored](const RecordedRequest &request) {
        *stored = request.json()["chat_history"].get<std::string>();
        return ScriptedReply{204, {}};
    });
    DailyIntentionGateway intentions(service, &uuids);

    ChatMessage first;
    first.id = someId;
    first.content = u"First"_s;
    first.timestamp = clock.now();
    ChatMessage second = first;
    second.id = QUuid::fromString(u"5E55A0B1-0000-4000-8000-0000000000B2"_s);
    second.content = u"Second"_s;
    QCoro::Task<> one = intentions.appendTodayIntentionChatMessage(first);
    QCoro::Task<> two = intentions.appendTodayIntentionChatMessage(second);
    runTask(std::move(one));
    runTask(std::move(two));

    const Json chat = Json::parse(QByteArray::fromBase64(QByteArray::fromStdString(*stored)).toStdString());
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/daily_intentions").size(), 2);
}

TEST_F(PlanningDataTest, SavingOverAnExistingRowUpdatesAllEightKeys)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/daily_intentions", ScriptedReply::json(200, Json::array({intentionRow("")})));
    backend.on("PATCH", "/rest/v1/daily_intentions", ScriptedReply{204, {}});
    DailyIntentionGateway intentions(service, &uuids);
    runTask(intentions.saveDailyIntention(todaysIntention(intentions)));
    const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/daily_intentions");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(query(updates[0]), QString::fromStdString("user_id=eq." + user) + u"&date=eq."_s + todayText());
    EXPECT_EQ(updates[0].json().size(), 8u);
    EXPECT_EQ(updates[0].json()["created_at"], nowText);
}

} // namespace
} // namespace quorvel::test
