// Every request the app sends past the backend client with the session's token (the AI proxy, the assistant's
// stream) ends when its account signs out: held open by the double, it is aborted at sign-out, its operation
// fails, its late answer reaches nobody and nothing more of that account is sent. A new caller of the AI proxy
// gets its row here.
#include "AIServiceFixture.h"

#include "EventWait.h"

#include "ai/OpenAIError.h"
#include "notes/ChatMessage.h"
#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAISpeechService.h"
#include "assistant/DodorChatService.h"
#include "semantic/EmbeddingService.h"

#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class AIRequestsAtSignOutTest : public AIServiceTest
{
protected:
    // One caller: the path it sends to, whether the double answers it as a stream, and how to start it.
    struct Row
    {
        const char *name;
        QByteArray path;
        bool stream = false;
        std::function<QCoro::Task<>(AIRequestsAtSignOutTest &)> start;
    };

    template<typename T>
    static QCoro::Task<> discard(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }

    OpenAISpeechService speech{ai, service, clock};
    ElevenLabsTTSService elevenLabs{service, clock};
    EmbeddingService embeddings{service, clock, &uuids};
    DodorChatService dodor{service, [] { return u"Europe/Berlin"_s; }};

    const std::vector<Row> rows{
        {"chat", chatPath, false,
         [](AIRequestsAtSignOutTest &t) { return discard(t.ai.chat({ChatMessage{QUuid(), u"user"_s, u"Plan my week"_s, {}, {}}}, std::nullopt)); }},
        {"note analysis", chatPath, false,
         [](AIRequestsAtSignOutTest &t) { return discard(t.ai.processJournalEntry(u"Call the roofer"_s, QString(), false)); }},
        {"embeddings", "/functions/v1/ai-proxy/embeddings", false,
         [](AIRequestsAtSignOutTest &t) { return discard(t.embeddings.generateEmbedding(u"roof repairs"_s)); }},
        {"speech", "/functions/v1/ai-proxy/audio/speech", false,
         [](AIRequestsAtSignOutTest &t) { return discard(t.speech.synthesize(u"Hello"_s, u"nova"_s, u"Read slowly"_s)); }},
        {"ElevenLabs speech", "/functions/v1/ai-proxy/tts/21m00Tcm4TlvDq8ikWAM", false,
         [](AIRequestsAtSignOutTest &t) { return discard(t.elevenLabs.synthesize(u"Hello"_s, u"21m00Tcm4TlvDq8ikWAM"_s)); }},
        {"assistant stream", "/functions/v1/dodor-agent", true,
         [](AIRequestsAtSignOutTest &t) { return discard(t.dodor.fullAnswer(u"What is due?"_s, {}, std::nullopt, std::nullopt, std::nullopt)); }},
    };
};

TEST_F(AIRequestsAtSignOutTest, SignOutEndsEachRequestAndItsLateAnswerReachesNobody)
{
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}, {}});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        signIn();
        ScriptedReply held = row.stream ? ScriptedReply{} : ScriptedReply::heldUntilReleased(chatAnswer("{\"title\":\"Late\"}"));
        held.stream = row.stream;
        backend.on("POST", row.path, held);

        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> running = trackOutcome(row.start(*this), outcome);
        ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", row.path).size() == 1; }));
        EXPECT_FALSE(outcome->done) << "the answer is still on its way";

        runTask(service.signOut());
        ASSERT_TRUE(waitUntil([&] { return outcome->done; })) << "the request ended with its account";
        EXPECT_TRUE(outcome->error) << "no answer for an account that left";

        // The next user signs in; the old answer arrives late and nothing more of the old account is sent.
        signIn();
        backend.releaseHeldReplies();
        if (row.stream) {
            backend.sendStreamChunk("event: delta\ndata: {\"text\":\"late\"}\n\n");
            backend.endStreams();
        }
        ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 0 && backend.openStreamCount() == 0; }));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        EXPECT_TRUE(backend.requestsTo("POST", row.path).isEmpty()) << "nothing sent after sign-out";
        backend.clearRequests();
    }
}

// A token read just before its account left is sent nowhere, also once another account has signed in; the
// new account's own token is.
TEST_F(AIRequestsAtSignOutTest, ATokenOfAnAccountThatLeftIsSentNowhere)
{
    const QString oldToken = runTask(ai.fetchAPIKey());
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}, {}});
    runTask(service.signOut());
    nlohmann::ordered_json next = sessionJson(clock.now().toSecsSinceEpoch() + 3600);
    next["access_token"] = "access-secret-2";
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, next));
    runTask(client.auth().signInWithPassword(u"grace@example.com"_s, u"pw-secret"_s));
    backend.clearRequests();

    backend.on("POST", chatPath, chatAnswer("hello"));
    const ChatRequest request{u"gpt-5-mini"_s, {{u"user"_s, u"Hi"_s}}};
    EXPECT_TRUE(errorOf<OpenAIError>(ai.sendChatRequest(request, oldToken)).has_value());
    EXPECT_TRUE(chatRequests().isEmpty());

    const QString newToken = runTask(ai.fetchAPIKey());
    ASSERT_EQ(newToken, u"access-secret-2"_s);
    EXPECT_EQ(runTask(ai.sendChatRequest(request, newToken)), u"hello"_s);
    EXPECT_EQ(chatRequests().size(), 1);
}

} // namespace
} // namespace quorvel::test
