/*
 * Pins down the requests, limits and errors of two speech services, then exercises in-memory
 * providers through their interfaces. A test scripts replies with backend.on(), runs the coroutine
 * through runTask() or errorOf(), and reads the recorded requests back. Replies for one path are
 * used in the order they were scripted, and clearRequests() between steps makes the next count
 * start from zero. Time-outs run on the fixture's virtual clock, so no test waits them out.
 */
#include "AIServiceFixture.h"
#include "Gate.h"

#include "ai/ElevenLabsTTSError.h"
#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAIError.h"
#include "ai/OpenAISpeechService.h"
#include "EventWait.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class OpenAISpeechTest : public AIServiceTest
{
protected:
    static inline const QByteArray speechPath = "/functions/v1/ai-proxy/audio/speech";
    QList<RecordedRequest> speechRequests() const { return backend.requestsTo("POST", speechPath); }

    OpenAISpeechService speech{ai, service, clock};
};

TEST_F(OpenAISpeechTest, RequestWireForm)
{
    backend.on("POST", speechPath, ScriptedReply{200, "ID3-mp3-bytes", {{"Content-Type", "audio/mpeg"}}});
    // A voice missing from voices() is sent unchanged; the service does not check it against the
    // list.
    EXPECT_EQ(runTask(speech.synthesize(u"Hello"_s, u"not-a-listed-voice"_s, OpenAISpeechService::readingInstructions())),
              "ID3-mp3-bytes");
    const RecordedRequest request = speechRequests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-1");
    EXPECT_EQ(request.header("apikey"), anonKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The JSON type keeps insertion order and compares it, so the order of the keys is checked
    // along with their values.
    EXPECT_EQ(request.json(), (Json{{"model", "gpt-4o-mini-tts"},
                                    {"input", "Hello"},
                                    {"voice", "not-a-listed-voice"},
                                    {"response_format", "mp3"},
                                    {"instructions", OpenAISpeechService::readingInstructions().toStdString()}}));
    // Pins the length in UTF-16 units, so an accidental edit of the wording shows up here.
    EXPECT_EQ(OpenAISpeechService::readingInstructions().size(), 294);
    EXPECT_EQ(OpenAISpeechService::voices().size(), 10);
    EXPECT_EQ(OpenAISpeechService::voices().first(), (OpenAISpeechVoice{u"nova"_s, u"Nova — warm, clear (recommended)"_s}));
    EXPECT_EQ(OpenAISpeechService::defaultVoiceID, u"nova"_s);
}

TEST_F(OpenAISpeechTest, ABadRequestWithInstructionsIsSentOnceMoreWithout)
{
    // The first reply answers the request with instructions, the second the repeat. The error must
    // therefore say "still bad", while the log line quotes "instructions not supported". The two
    // bodies also cover both places a message can stand: under "error" and at the top level.
    backend.on("POST", speechPath, ScriptedReply::json(400, {{"error", {{"message", "instructions not supported"}}}}));
    backend.on("POST", speechPath, ScriptedReply::json(400, {{"message", "still bad"}}));
    LogCapture log;
    const auto error = errorOf<OpenAISpeechError>(speech.synthesize(u"Hi"_s, u"nova"_s, u"Read slowly"_s));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 400);
    EXPECT_STREQ(error->what(), "Speech request failed (400): still bad");
    ASSERT_EQ(speechRequests().size(), 2);
    EXPECT_TRUE(speechRequests()[0].json().contains("instructions"));
    EXPECT_FALSE(speechRequests()[1].json().contains("instructions"));
    EXPECT_TRUE(log.lines().contains(
        u"🔈 [OpenAISpeech] 400 with instructions (instructions not supported); retrying without them"_s));

    backend.clearRequests();
    backend.on("POST", speechPath, ScriptedReply::json(400, {{"message", "bad"}}));
    // The error itself does not matter here; errorOf() just runs the call to its end so that the
    // requests can be counted.
    errorOf<OpenAISpeechError>(speech.synthesize(u"Hi"_s, u"nova"_s, std::nullopt));
    EXPECT_EQ(speechRequests().size(), 1) << "without instructions there is nothing to drop";
    backend.clearRequests();
    // This call does carry instructions, so the status alone decides that nothing is repeated.
    backend.on("POST", speechPath, ScriptedReply::json(500, {{"message", "down"}}));
    errorOf<OpenAISpeechError>(speech.synthesize(u"Hi"_s, u"nova"_s, u"Read"_s));
    EXPECT_EQ(speechRequests().size(), 1) << "only a 400 is repeated";
}

TEST_F(OpenAISpeechTest, ItsOwnSessionGivesUpAfterTwentyFiveSeconds)
{
    // The backend never answers this request, so only the clock can end it.
    backend.on("POST", speechPath, ScriptedReply{.silent = true});
    auto task = speech.synthesize(u"Hi"_s, u"nova"_s, std::nullopt);
    // The task runs from the moment of the call, without being awaited. The clock may move only
    // once the request is out; otherwise the 25 s could pass before the limit starts to count.
    ASSERT_TRUE(test::waitUntil([&] { return !speechRequests().isEmpty(); }, 5000));
    clock.advance(std::chrono::seconds(25));
    // The time-out arrives as a BackendError, not wrapped in an OpenAISpeechError.
    const auto error = errorOf<BackendError>(std::move(task));
    ASSERT_TRUE(error) << "a transport failure passes unchanged";
    EXPECT_EQ(error->kind(), BackendErrorKind::timeout);
}

TEST_F(OpenAISpeechTest, ErrorBodiesAndEmptyAudio)
{
    struct Case
    {
        QByteArray body;
        QString message;
    };
    // A top-level message wins over the one under "error", and a body that is not JSON is used as
    // it stands. Bytes that are not valid UTF-8 give the fallback sentence, but an empty body
    // gives an empty message, not the fallback.
    for (const Case &c : {Case{R"({"message":"top","error":{"message":"inner"}})", u"top"_s},
                          Case{R"({"error":{"message":"inner"}})", u"inner"_s},
                          Case{"plain words", u"plain words"_s},
                          Case{QByteArray("\xff\xfe", 2), u"Unknown error"_s},
                          Case{{}, QString()}}) {
        EXPECT_EQ(OpenAISpeechService::errorMessage(c.body), c.message) << c.body.toStdString();
    }
    // With an empty message the text still ends in a colon and a space.
    EXPECT_STREQ(OpenAISpeechError::requestFailed(502, QString()).what(), "Speech request failed (502): ");

    // A 200 without a body counts as a failure, so callers never get empty audio as a result.
    backend.on("POST", speechPath, ScriptedReply{200, {}, {}});
    EXPECT_EQ(errorOf<OpenAISpeechError>(speech.synthesize(u""_s, u"nova"_s, std::nullopt))->kind(),
              OpenAISpeechErrorKind::emptyAudio);
    EXPECT_EQ(speechRequests().first().json()["input"], "") << "an empty text is sent as it is";

    // Without a session the call is refused before a request goes out, and with an OpenAIError
    // instead of the speech service's own type. The earlier requests are cleared so that the empty
    // list proves it.
    runTask(client.auth().signOut());
    backend.clearRequests();
    EXPECT_EQ(errorOf<OpenAIError>(speech.synthesize(u"x"_s, u"nova"_s, std::nullopt))->kind(), OpenAIErrorKind::apiKeyNotFound);
    EXPECT_TRUE(speechRequests().isEmpty());
}

class ElevenLabsTest : public AIServiceTest
{
protected:
    static inline const QByteArray ttsPath = "/functions/v1/ai-proxy/tts/21m00Tcm4TlvDq8ikWAM";
    QList<RecordedRequest> ttsRequests() const { return backend.requestsTo("POST", ttsPath); }

    ElevenLabsTTSService tts{service, clock};
};

TEST_F(ElevenLabsTest, TrimsMeasuresInGraphemesAndSends)
{
    backend.on("POST", ttsPath, ScriptedReply{200, "mp3!", {{"Content-Type", "audio/mpeg"}}});
    // 4000 characters after trimming, each an emoji with a skin-tone modifier (two code points, four UTF-16 units).
    const QString limit = QString(u"👋🏽"_s).repeated(4000);
    // The white space around the text is neither counted nor sent. The text has 4000 graphemes but
    // 4000 × 4 = 16000 UTF-16 units, so a limit measured with QString::size() would refuse it.
    EXPECT_EQ(runTask(tts.synthesize(u"  \n"_s + limit + u" \n"_s, ElevenLabsTTSService::defaultVoiceID)), "mp3!");
    const RecordedRequest request = ttsRequests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-1");
    EXPECT_EQ(request.header("Accept"), "audio/mpeg");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.json(), (Json{{"text", limit.toStdString()},
                                    {"model_id", "eleven_multilingual_v2"},
                                    {"voice_settings", {{"stability", 0.5}, {"similarity_boost", 0.75}}}}));
    EXPECT_FALSE(tts.isProcessing());

    // One more letter makes 4001 graphemes, the smallest text that is refused; the message names
    // the measured count.
    const auto tooLong = errorOf<ElevenLabsTTSError>(tts.synthesize(limit + u"a"_s, ElevenLabsTTSService::defaultVoiceID));
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->kind(), ElevenLabsTTSErrorKind::textTooLong);
    EXPECT_STREQ(tooLong->what(), "The summary is 4001 characters, too long for one audio file. The limit is 4000.");
    // White space alone is trimmed to nothing and refused as empty.
    EXPECT_EQ(errorOf<ElevenLabsTTSError>(tts.synthesize(u" \n\t"_s, u"v"_s))->kind(), ElevenLabsTTSErrorKind::emptyText);
    // The one request is the accepted text from the start of the test.
    EXPECT_EQ(ttsRequests().size(), 1) << "refused texts send nothing";
}

TEST_F(ElevenLabsTest, StatusAndDetailTable)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        ElevenLabsTTSErrorKind kind;
        QString sentence;
        // Zero means that the row does not check the status code.
        int status;
    };
    // 401 and 429 have kinds of their own. Other failures are apiError, with the sentence taken
    // from detail.message, from detail as text, or from a plain text body. JSON without a detail
    // gives a fallback: a fixed sentence for 422, otherwise one naming the status. A body that is
    // not UTF-8 also gets the status sentence, while an empty 500 body gives an empty sentence.
    const QList<Case> cases = {
        {"200 empty", ScriptedReply{200, {}, {}}, ElevenLabsTTSErrorKind::invalidResponse, u"Unexpected response from ElevenLabs."_s, 0},
        {"401", ScriptedReply::json(401, Json::object()), ElevenLabsTTSErrorKind::unauthorized,
         u"ElevenLabs rejected the API key. Check that it's valid and has TTS credits."_s, 0},
        {"429", ScriptedReply::json(429, Json::object()), ElevenLabsTTSErrorKind::rateLimitExceeded,
         u"ElevenLabs is busy. Try again in a moment."_s, 0},
        {"422 detail object", ScriptedReply::json(422, {{"detail", {{"status", "x"}, {"message", "Voice not found"}}}}),
         ElevenLabsTTSErrorKind::apiError, u"Voice not found"_s, 422},
        {"422 detail text", ScriptedReply::json(422, {{"detail", "Text too odd"}}), ElevenLabsTTSErrorKind::apiError,
         u"Text too odd"_s, 422},
        {"422 no detail", ScriptedReply::json(422, {{"error", "x"}}), ElevenLabsTTSErrorKind::apiError,
         u"Invalid request to ElevenLabs."_s, 422},
        {"500 no detail", ScriptedReply::json(500, {{"error", "x"}}), ElevenLabsTTSErrorKind::apiError,
         u"Status 500 from ElevenLabs."_s, 500},
        {"500 plain text", ScriptedReply{500, "proxy fell over", {{"Content-Type", "text/plain"}}},
         ElevenLabsTTSErrorKind::apiError, u"proxy fell over"_s, 500},
        {"500 empty", ScriptedReply{500, {}, {}}, ElevenLabsTTSErrorKind::apiError, QString(), 500},
        {"503 not UTF-8", ScriptedReply{503, QByteArray("\xff", 1), {}}, ElevenLabsTTSErrorKind::apiError,
         u"Status 503 from ElevenLabs."_s, 503},
    };
    for (const Case &c : cases) {
        // Scripted row by row, so each call meets the reply of its own row.
        backend.on("POST", ttsPath, c.reply);
        const auto error = errorOf<ElevenLabsTTSError>(tts.synthesize(u"Read me"_s, ElevenLabsTTSService::defaultVoiceID));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind(), c.kind) << c.name;
        EXPECT_EQ(QString::fromUtf8(error->what()), c.sentence) << c.name;
        if (c.status) {
            EXPECT_EQ(error->statusCode(), c.status) << c.name;
        }
        // Each way of failing must also clear the busy flag, or the service would look occupied
        // after the error.
        EXPECT_FALSE(tts.isProcessing()) << c.name;
    }
}

TEST_F(ElevenLabsTest, NoSessionAndTransportFailures)
{
    runTask(client.auth().signOut());
    // No reply is scripted for this voice: the missing session ends the call with its own kind of
    // error.
    EXPECT_EQ(errorOf<ElevenLabsTTSError>(tts.synthesize(u"x"_s, u"v"_s))->kind(), ElevenLabsTTSErrorKind::apiKeyNotFound);
    EXPECT_FALSE(tts.isProcessing());
    // The remaining steps need a session again.
    signIn();

    // The status is 200 and audio has begun to arrive, yet the result is a network error: a
    // partial file is not handed out as a success.
    backend.on("POST", ttsPath, ScriptedReply{200, "partial", {{"Content-Type", "audio/mpeg"}}, true});
    const auto lost = errorOf<ElevenLabsTTSError>(tts.synthesize(u"x"_s, ElevenLabsTTSService::defaultVoiceID));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->kind(), ElevenLabsTTSErrorKind::networkError);
    // Only the start of the sentence is fixed; what follows the colon is left open.
    EXPECT_TRUE(QString::fromUtf8(lost->what()).startsWith(u"Network error talking to ElevenLabs: "_s));

    // A voice id is one path segment: it cannot address another proxy path.
    backend.on("POST", "/functions/v1/ai-proxy/tts/..%2Fchat%2Fcompletions", ScriptedReply{200, "ok", {}});
    // The slashes become %2F, so "../chat/completions" stays one segment after tts/. The reply is
    // scripted for that encoded path, so getting "ok" shows where the request went.
    EXPECT_EQ(runTask(tts.synthesize(u"x"_s, u"../chat/completions"_s)), "ok");
    EXPECT_TRUE(chatRequests().isEmpty());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The in-memory stand-ins the demonstrations use answer without any network and remember what they got.
TEST(InMemoryAITwinsTest, AnswerCannedTextsAndRemember)
{
    // Both references below point to this one object, so calls made through either interface end
    // up in the same list, in call order.
    InMemoryOpenAIChat chat;
    OpenAIChatProviding &provider = chat;
    CaptureImageTextExtracting &extractor = chat;
    EXPECT_EQ(runTask(provider.translateSummary(u"Hello"_s, u"German"_s)), u"[German] Hello"_s);
    EXPECT_TRUE(runTask(provider.generateEmailDraft(u"s"_s, u"r"_s)).startsWith(u"Subject: "_s));
    EXPECT_FALSE(runTask(provider.generateLinkedInPost(u"s"_s, u"r"_s)).isEmpty());
    // The picture's content plays no part: any bytes give the canned imageText.
    EXPECT_EQ(runTask(extractor.extractImageText(QByteArray(2048, 'j'))), chat.imageText);
    ASSERT_EQ(chat.calls().size(), 4);
    EXPECT_EQ(chat.calls()[0].operation, u"translate"_s);
    // For an image the record keeps the byte count as text, here 2048, instead of the bytes.
    EXPECT_EQ(chat.calls()[3].first, u"2048"_s);

    InMemoryTextToSpeech speech;
    TextToSpeechProviding &voice = speech;
    EXPECT_EQ(runTask(voice.synthesize(u"Read this"_s, ElevenLabsTTSService::defaultVoiceID)), speech.audio);
    // The text is remembered as it was passed in.
    EXPECT_EQ(speech.texts(), QList<QString>{u"Read this"_s});
}

} // namespace
} // namespace quorvel::test
