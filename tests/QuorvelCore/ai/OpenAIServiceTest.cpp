/*
 * Pins how OpenAIService talks to the chat endpoint: the headers and body it sends, the
 * OpenAIError kind a reply turns into, what it logs and how long it waits. A test scripts a reply
 * on `backend` for `chatPath`, starts an operation through runTask or errorOf, then reads the
 * recorded requests. Time comes from the fixture's `clock`, which the tests advance by hand, so
 * limits of 60 and 15 seconds are met to the millisecond without real waiting. The tests that need
 * a token read to hang build their own service around a Gate.
 */
#include "AIServiceFixture.h"
#include "Gate.h"

#include "ai/OpenAIError.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

ChatRequest smallRequest()
{
    // Only the model, one message and the reasoning effort are set. Optional fields left alone
    // must be missing from the JSON, not sent as null, which the wire form test checks by
    // comparing the whole body.
    ChatRequest request{u"gpt-5-mini"_s, {{u"user"_s, u"Hello"_s}}};
    request.reasoningEffort = u"minimal"_s;
    return request;
}

TEST_F(AIServiceTest, ChatRequestWireForm)
{
    backend.on("POST", chatPath, chatAnswer("  Hi there \n"));
    EXPECT_EQ(runTask(ai.sendChatRequest(smallRequest(), sessionToken)), u"  Hi there \n"_s) << "content untrimmed";

    ASSERT_EQ(chatRequests().size(), 1);
    const RecordedRequest request = chatRequests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.header("apikey").isEmpty()) << "the AI proxy gets the session token only";
    EXPECT_EQ(request.json(), Json::parse(R"({"model":"gpt-5-mini","messages":[{"role":"user","content":"Hello"}],
                                              "reasoning_effort":"minimal"})"));
    EXPECT_FALSE(request.json().contains("stream"));
    EXPECT_FALSE(request.json().contains("temperature"));
}

TEST_F(AIServiceTest, AChatRequestGetsSixtySecondsOfClockTime)
{
    // No answer arrives, so the clock is the only thing that can end this call.
    backend.on("POST", chatPath, ScriptedReply{.silent = true});
    LogCapture log;
    auto task = ai.sendChatRequest(smallRequest(), sessionToken);
    // The clock may move only once the request has reached the backend; the 60 seconds are meant
    // to run against a call that is already under way.
    ASSERT_TRUE(test::waitUntil([&] { return !chatRequests().isEmpty(); }, 5000));
    clock.advance(std::chrono::milliseconds(59999));
    // Gives a timeout that fired too early the chance to be logged before its absence is checked.
    // The limit is 59999 + 1 = 60000 ms.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains(u"❌ Network error: "_s)) << "still waiting";
    clock.advance(std::chrono::milliseconds(1));
    const auto error = errorOf<OpenAIError>(std::move(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIErrorKind::networkError);
    EXPECT_TRUE(log.contains(u"❌ Network error: "_s));
}

TEST_F(AIServiceTest, ATransportFailureIsANetworkError)
{
    // Status 200 does not decide here: a transfer that fails midway has to give networkError, not
    // the invalidResponse that a complete but unparsable body gets in the "200 not JSON" row
    // below.
    backend.on("POST", chatPath, ScriptedReply{200, "{\"choices\":[", {{"Content-Type", "application/json"}}, true});
    LogCapture log;
    const auto error = errorOf<OpenAIError>(ai.sendChatRequest(smallRequest(), sessionToken));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIErrorKind::networkError);
    EXPECT_TRUE(log.contains(u"❌ Network error: "_s));
}

// One row of the reply table: the scripted reply and what the caller and the log must show for it.
// The name labels failures and also becomes part of the test's name.
struct StatusCase
{
    const char *name;
    ScriptedReply reply;
    std::optional<OpenAIErrorKind> error; // nullopt: the content comes back
    QString message;                      // apiError's message
    // Compared with whole log lines, not parts of them; an empty string means that the row does
    // not check the log.
    QString logLine;
};

class ChatStatusTable : public AIServiceTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(ChatStatusTable, MapsTheAnswer)
{
    const StatusCase &c = GetParam();
    backend.on("POST", chatPath, c.reply);
    LogCapture log;
    if (!c.error) {
        const QString content = runTask(ai.sendChatRequest(smallRequest(), sessionToken));
        EXPECT_EQ(content, u"word"_s) << c.name;
        return;
    }
    const auto error = errorOf<OpenAIError>(ai.sendChatRequest(smallRequest(), sessionToken));
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->kind(), *c.error) << c.name;
    // Rows for kinds other than apiError leave the message empty, so this also checks that those
    // errors carry no text from the reply.
    EXPECT_EQ(error->message(), c.message) << c.name;
    if (!c.logLine.isEmpty()) {
        EXPECT_TRUE(log.lines().contains(c.logLine)) << c.name << " " << log.lines().join(u"|"_s).toStdString();
    }
    EXPECT_EQ(chatRequests().size(), 1) << "no retry: " << c.name;
}

// Shared by the 200 and the 201 row, so that the status alone separates success from apiError: the
// same body is the answer in one and the error message in the other.
const ScriptedReply validBody = AIServiceTest::chatAnswer("word");

// The near misses matter most. Blank or null content and an empty choices array are
// emptyCompletion, while a choice without a message or a body that is not JSON is invalidResponse.
// An error body that is not valid UTF-8 is replaced by "Unknown error" in both the message and the
// log line.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ChatStatusTable,
    ::testing::Values(
        StatusCase{"200 valid", validBody, std::nullopt, {}, {}},
        StatusCase{"200 blank content", AIServiceTest::chatAnswer(" \n\t "), OpenAIErrorKind::emptyCompletion, {}, {}},
        StatusCase{"200 null content",
                   ScriptedReply::json(200, {{"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", nullptr}}}}})},
                                             {"usage", {{"total_tokens", 3}}}}),
                   OpenAIErrorKind::emptyCompletion, {}, {}},
        StatusCase{"200 no choices", ScriptedReply::json(200, {{"choices", Json::array()}}), OpenAIErrorKind::emptyCompletion, {}, {}},
        StatusCase{"200 choice without message", ScriptedReply::json(200, {{"choices", Json::array({Json::object()})}}),
                   OpenAIErrorKind::invalidResponse, {}, {}},
        StatusCase{"200 not JSON", ScriptedReply{200, "<html>gateway</html>", {{"Content-Type", "text/html"}}},
                   OpenAIErrorKind::invalidResponse, {}, {}},
        StatusCase{"201 with a valid body", ScriptedReply{201, validBody.body}, OpenAIErrorKind::apiError,
                   QString::fromUtf8(validBody.body), u"❌ OpenAI API error (201): "_s + QString::fromUtf8(validBody.body)},
        StatusCase{"401", ScriptedReply::json(401, {{"error", "bad jwt"}}), OpenAIErrorKind::apiKeyNotFound, {},
                   u"❌ OpenAI API: Unauthorized - Invalid API key"_s},
        StatusCase{"429", ScriptedReply::json(429, {{"error", "slow down"}}), OpenAIErrorKind::rateLimitExceeded, {},
                   u"❌ OpenAI API: Rate limit exceeded"_s},
        StatusCase{"500 not UTF-8", ScriptedReply{500, QByteArray("\xff\xfe\xc3", 3), {{"Content-Type", "text/plain"}}},
                   OpenAIErrorKind::apiError, u"Unknown error"_s, u"❌ OpenAI API error (500): Unknown error"_s},
        StatusCase{"500 plain text", ScriptedReply{500, "upstream exploded", {{"Content-Type", "text/plain"}}},
                   OpenAIErrorKind::apiError, u"upstream exploded"_s, {}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names:
        // "500 not UTF-8" becomes "500_not_UTF_8". The cast to uchar is needed because isalnum is
        // undefined for negative char values.
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uchar(ch)); }, '_');
        return name;
    });

TEST_F(AIServiceTest, ErrorSentences)
{
    EXPECT_STREQ(OpenAIError::apiError(u"boom"_s).what(), "AI service error: boom");
    // A null message still leaves the prefix, with its trailing space.
    EXPECT_STREQ(OpenAIError::apiError(QString()).what(), "AI service error: ");
    EXPECT_STREQ(OpenAIError::apiKeyNotFound().what(), "AI service not configured. Please check settings.");
}

TEST_F(AIServiceTest, TokenFetchReadsTheSessionOrFailsWithFourLines)
{
    EXPECT_EQ(runTask(ai.fetchAPIKey()), u"access-secret-1"_s);

    runTask(client.auth().signOut());
    // Starts after the sign-out, so that only lines from the failing fetch are captured.
    LogCapture log;
    const auto error = errorOf<OpenAIError>(ai.fetchAPIKey());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIErrorKind::apiKeyNotFound);
    const QStringList lines = log.lines();
    // The four lines are counted from the end because others may come before them; without this
    // check a short log would give a negative index.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(u"❌ Failed to fetch OpenAI API key from Supabase: "_s));
    EXPECT_TRUE(lines[lines.size() - 3].startsWith(u"   Error domain: BackendError"_s));
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(u"   Error code: "_s));
    EXPECT_TRUE(lines[lines.size() - 1].startsWith(u"   Description: "_s));
    // Goes through every captured line, not just the last four: the token "access-secret-1" must
    // not leak into the log.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(u"secret"_s)) << line.toStdString();
}

// The session read is held open by a gate until the test releases it.
QCoro::Task<QString> hangingSession(Gate gate)
{
    // The gate is taken by value, so the suspended coroutine owns its copy and does not depend on
    // the caller's variable. Copies share their state: releasing the original resumes this one.
    co_await gate;
    co_return AIServiceTest::sessionToken;
}

TEST_F(AIServiceTest, ASessionReadHangingPastFifteenSecondsSendsNothing)
{
    Gate gate;
    OpenAIService hanging(OpenAIService::Collaborators{service, clock, uuids, [gate] { return hangingSession(gate); }});
    // A good answer stands ready, so a request sent by mistake would succeed and be seen in
    // chatRequests().
    backend.on("POST", chatPath, chatAnswer("never"));
    // The spy has to exist before copyEdit is called, because the flag already goes up inside that
    // call. One rise and one fall make the two signals expected below.
    QSignalSpy processing(&hanging, &OpenAIService::isProcessingChanged);
    auto task = hanging.copyEdit(u"text"_s);
    EXPECT_TRUE(hanging.isProcessing());
    clock.advance(std::chrono::milliseconds(14999));
    EXPECT_TRUE(hanging.isProcessing());
    clock.advance(std::chrono::milliseconds(1));
    const auto error = errorOf<OpenAIError>(std::move(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIErrorKind::apiKeyNotFound) << "the timer's networkError is replaced";
    EXPECT_FALSE(hanging.isProcessing());
    EXPECT_EQ(processing.size(), 2);
    EXPECT_TRUE(chatRequests().isEmpty());
}

TEST_F(AIServiceTest, ProcessingFlagIsAPlainFlagTheFirstFinisherClears)
{
    // Makes two separate gates; filling the list with copies of one gate would release both calls
    // at once. `reads` hands gates[0] to the first call and gates[1] to the second.
    QList<Gate> gates(2);
    int reads = 0;
    backend.on("POST", chatPath, chatAnswer("done"));
    OpenAIService slow(OpenAIService::Collaborators{service, clock, uuids, [&gates, &reads] { return hangingSession(gates[reads++]); }});
    auto first = slow.complete(u"a"_s, 10);
    auto second = slow.complete(u"b"_s, 10);
    EXPECT_TRUE(slow.isProcessing());
    gates[0].release();
    EXPECT_EQ(runTask(std::move(first)), u"done"_s);
    EXPECT_FALSE(slow.isProcessing()) << "one flag, not a counter: the second still runs";
    gates[1].release();
    EXPECT_EQ(runTask(std::move(second)), u"done"_s);
    EXPECT_EQ(chatRequests().last().json()["max_completion_tokens"], 10);
}

TEST_F(AIServiceTest, VisionBodyAndReplies)
{
    // The length is explicit: 4 escaped bytes and 11 characters make 15. The space after \xe0 also
    // ends that escape.
    const QByteArray jpeg("\xff\xd8\xff\xe0 jpeg bytes", 15);
    backend.on("POST", chatPath, chatAnswer("- [ ] Buy milk"));
    EXPECT_EQ(runTask(ai.extractImageText(jpeg)), u"- [ ] Buy milk"_s);
    const Json body = chatRequests().last().json();
    EXPECT_EQ(body["model"], "gpt-5-mini");
    EXPECT_EQ(body["reasoning_effort"], "low");
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_TRUE(QString::fromStdString(body["messages"][0]["content"].get<std::string>())
                    .startsWith(u"You are an expert at extracting and organizing information from images.\n\n"_s));
    // The raw string is split around the Base64 text, so the expected data URL is built from the
    // same bytes that were passed in.
    EXPECT_EQ(body["messages"][1],
              Json::parse(R"({"role":"user","content":[{"type":"text","text":"Please extract and organize all the content from this image:"},
                   {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,)" + jpeg.toBase64().toStdString()
                          + R"(","detail":"high"}}]})"));
    EXPECT_FALSE(body.contains("stream"));

    struct Case
    {
        ScriptedReply reply;
        OpenAIErrorKind kind;
        QString message;
    };
    // Image replies map differently from chat replies: an empty choices array is invalidJSON here,
    // not emptyCompletion. An empty 503 body gives an empty message; only bytes that are not UTF-8
    // give "Unknown error".
    for (const Case &c : {Case{ScriptedReply::json(200, {{"choices", Json::array()}}), OpenAIErrorKind::invalidJSON, {}},
                          Case{ScriptedReply::json(200, {{"choices", Json::array({{{"message", {{"role", "assistant"}}}}})}}),
                               OpenAIErrorKind::invalidJSON, {}},
                          Case{ScriptedReply{503, {}, {}}, OpenAIErrorKind::apiError, u""_s},
                          Case{ScriptedReply{503, QByteArray("\xc3\x28", 2), {}}, OpenAIErrorKind::apiError, u"Unknown error"_s},
                          Case{ScriptedReply::json(429, Json::object()), OpenAIErrorKind::rateLimitExceeded, {}},
                          Case{ScriptedReply::json(401, Json::object()), OpenAIErrorKind::apiKeyNotFound, {}}}) {
        backend.on("POST", chatPath, c.reply);
        const auto error = errorOf<OpenAIError>(ai.extractImageText(jpeg));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_FALSE(ai.isProcessing());
    }
}

} // namespace
} // namespace quorvel::test
