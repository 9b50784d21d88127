/*
 * Runs DodorChatService against a scripted backend that holds its event stream open, so a test
 * decides when each piece arrives. runDodorStream awaits one call and records its callbacks, reply
 * or exception in a shared DodorCallLog. The tests push chunks, wait until the log shows them, and
 * then end, cut or starve the stream. The log must outlive both the test's scope and the suspended
 * coroutine, so the two share its ownership.
 */
#include "SignedInGatewayFixture.h"

#include "assistant/DodorChatError.h"
#include "assistant/DodorChatService.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray dodorPath = "/functions/v1/dodor-agent";

// dump without an indent puts the JSON on one line, so one data line is enough. The two line feeds
// at the end close the block.
QByteArray sseBlock(const char *event, const nlohmann::ordered_json &data)
{
    return QByteArray("event: ") + event + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

// What one call of stream saw: the callbacks in order, and how it ended.
struct DodorCallLog
{
    QStringList calls;
    // Set only when stream returns normally; a failed call leaves it empty and fills error
    // instead.
    std::optional<DodorChatReply> reply;
    std::exception_ptr error;
    bool done = false;
};

// Strings, history, log and owner are taken by value, because the coroutine goes on after its
// caller has returned and references to temporaries would dangle. The service is a plain pointer
// and has to outlive the call.
QCoro::Task<> runDodorStream(DodorChatService *service, QString question, QList<ChatMessage> history,
                             std::shared_ptr<DodorCallLog> log, QPointer<QObject> owner)
{
    try {
        log->reply = co_await service->stream(
            question, history, QUuid::fromString(QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000f")),
            QStringLiteral("Atlas"), std::nullopt,
            [log](const std::optional<DodorChatStatus> &status) {
                // An empty status tells the caller to clear the step being shown. It is logged as
                // status:none, so the tests can check when that happens.
                log->calls.append(status ? QStringLiteral("status:") + status->tool : QStringLiteral("status:none"));
            },
            [log](const QString &text) { log->calls.append(QStringLiteral("delta:") + text); }, owner);
    } catch (...) {
        log->error = std::current_exception();
    }
    // Set last on both paths, so a test that has waited for done can read reply or error.
    log->done = true;
}

class DodorChatServiceTest : public SignedInGatewayTest
{
protected:
    // The time zone name is supplied by a function, which makes the value in the request body
    // independent of the machine.
    DodorChatServiceTest()
        : dodor(service, [] { return QStringLiteral("Europe/Berlin"); })
    {
    }

    void SetUp() override
    {
        signIn();
    }
    // Has to be called before the request starts. The stream flag leaves the response open after
    // its headers, so that chunks can follow.
    void expectStream()
    {
        backend.on("POST", dodorPath, ScriptedReply{.status = 200, .headers = {{"Content-Type", "text/event-stream"}}, .stream = true});
    }

    static bool waitFor(const std::function<bool()> &condition) { return test::waitUntil(condition, 10000); }

    // The task is kept in m_running, so it lives on while the test drives the event loop. The
    // returned log is the test's view of the call.
    std::shared_ptr<DodorCallLog> start(QList<ChatMessage> history = {}, QObject *owner = nullptr)
    {
        auto log = std::make_shared<DodorCallLog>();
        m_running.push_back(runDodorStream(&dodor, QStringLiteral("What did I decide?"), std::move(history), log, owner));
        return log;
    }
    std::shared_ptr<DodorCallLog> startStreaming()
    {
        expectStream();
        auto log = start();
        // A chunk can only be delivered once the request has reached the backend and its stream is
        // open.
        EXPECT_TRUE(waitFor([&] { return backend.openStreamCount() == 1; }));
        return log;
    }
    // Sends a chunk and waits until the client has handled `calls` callbacks in all.
    void send(const QByteArray &chunk, const std::shared_ptr<DodorCallLog> &log, qsizetype calls)
    {
        backend.sendStreamChunk(chunk);
        // The count covers the whole call, not just this chunk. Waiting also stops when the call
        // has ended, so an early failure shows up at once instead of running into the time limit.
        EXPECT_TRUE(waitFor([&] { return log->calls.size() >= calls || log->done; })) << chunk.toStdString();
    }
    // Returns a value even when the call gave no DodorChatError. The failure is recorded first,
    // and the substitute error merely lets the caller carry on.
    static DodorChatError failureOf(const DodorCallLog &log)
    {
        try {
            if (log.error)
                std::rethrow_exception(log.error);
        } catch (const DodorChatError &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "other error: " << other.what();
        }
        ADD_FAILURE() << "no DodorChatError";
        return DodorChatError::server({}, false);
    }

    DodorChatService dodor;
    // Declared after dodor and therefore destroyed before it, as the tasks hold a pointer to that
    // service.
    std::vector<QCoro::Task<>> m_running;
};

TEST_F(DodorChatServiceTest, SendsTheExactRequestAndStreamsTheAnswerAsItArrives)
{
    QList<ChatMessage> history;
    // 22 messages and the question make 23, of which the last 20 are sent: messages 3 to 21, then
    // the question.
    for (int i = 0; i < 22; ++i)
        history.append({QUuid::createUuid(), i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"), QString::number(i), {}, std::nullopt});
    expectStream();
    auto log = start(history);
    ASSERT_TRUE(waitFor([&] { return backend.openStreamCount() == 1; }));

    const QList<RecordedRequest> sent = backend.requestsTo("POST", dodorPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-secret-1");
    EXPECT_EQ(sent[0].header("apikey"), "anon-key-h6b");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].header("Accept"), "text/event-stream");
    const nlohmann::ordered_json body = sent[0].json();
    ASSERT_EQ(body["messages"].size(), 20u);
    EXPECT_EQ(body["messages"][19]["content"], "What did I decide?");
    EXPECT_EQ(body["scope"], (nlohmann::ordered_json{{"project_id", "AAAAAAAA-0000-4000-8000-00000000000F"}}));
    EXPECT_EQ(body["project_name"], "Atlas");
    EXPECT_EQ(body["timezone"], "Europe/Berlin");

    // A status gives one callback. The delta that follows gives two, because the status is cleared
    // before the text is passed on, so three are expected in all.
    send(sseBlock("status", {{"name", "search_notes"}, {"label", "Reading"}}), log, 1);
    // The first piece reaches the caller while the rest is still held by the server.
    send(sseBlock("delta", {{"text", "Keep "}}), log, 3);
    EXPECT_FALSE(log->done);
    EXPECT_EQ(log->calls, (QStringList{u"status:search_notes"_s, u"status:none"_s, u"delta:Keep "_s}));

    const nlohmann::ordered_json first{{"id", "2B5A1C9E-0000-4000-8000-000000000003"}, {"title", "Old"}};
    const nlohmann::ordered_json second{{"id", "2B5A1C9E-0000-4000-8000-000000000004"}, {"title", "Pricing call"}};
    // Sources cause no callback. The list sent later replaces this one, and the reply holds only
    // the second source.
    backend.sendStreamChunk(sseBlock("sources", {{"entries", {first}}}));
    backend.sendStreamChunk(sseBlock("delta", {{"text", "pricing."}}) + sseBlock("sources", {{"entries", {second}}}) + sseBlock("done", nlohmann::ordered_json::object()));
    ASSERT_TRUE(waitFor([&] { return log->done; }));
    ASSERT_FALSE(log->error);
    // The second delta clears the status again although none is shown, and the end of the call
    // clears it once more.
    EXPECT_EQ(log->calls.mid(3), (QStringList{u"status:none"_s, u"delta:pricing."_s, u"status:none"_s}));
    ASSERT_EQ(log->reply->sources.size(), 1);
    EXPECT_EQ(log->reply->sources[0].title, u"Pricing call"_s);
}

// A stream counts as complete only with both some text and a done event. What the failure says
// depends on whether a writing step was seen: without one the answer is lost and may be retried,
// with one a retry is refused because it could create the entry twice.
TEST_F(DodorChatServiceTest, AnUnfinishedAnswerFailsAndSaysWhetherATaskMayExist)
{
    struct Case
    {
        const char *name;
        QByteArray events;
        bool cut; // the connection drops instead of ending the body
        QString sentence;
        bool retryable;
    };
    const QByteArray delta = sseBlock("delta", {{"text", "Partly"}});
    const QByteArray writes = sseBlock("status", {{"name", "create_text_entry"}});
    const QByteArray writesLike = sseBlock("status", {{"name", "create_task_list"}});
    const QByteArray done = sseBlock("done", nlohmann::ordered_json::object());
    // create_task_list shares its beginning with a writing step but counts as harmless, so names
    // are compared whole. In the last row the error event does not say whether it is retryable,
    // and the writing step still makes it final and replaces its message.
    const QList<Case> cases{
        {"closed after deltas", delta, false, DodorChatError::lostAnswerSentence, true},
        {"done before any delta", sseBlock("status", {{"name", "search"}}) + done, false, DodorChatError::lostAnswerSentence, true},
        {"closed after a writing step", writes + delta, false, DodorChatError::interruptedSentence, false},
        {"a name that only begins like a writing step", writesLike + delta, false, DodorChatError::lostAnswerSentence, true},
        {"cut after a writing step", writes + delta, true, DodorChatError::interruptedSentence, false},
        {"error event", delta + sseBlock("error", {{"message", "Agent overloaded"}, {"retryable", false}}), false, u"Agent overloaded"_s, false},
        {"error after a writing step", writes + sseBlock("error", {{"message", "x"}}), false, DodorChatError::interruptedSentence, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto log = startStreaming();
        backend.sendStreamChunk(c.events);
        if (c.cut) {
            // Waits for the text before the connection is dropped, as bytes still under way could
            // be lost with it. The status comes earlier in the same chunk and has been handled by
            // then.
            ASSERT_TRUE(waitFor([&] { return log->calls.contains(QStringLiteral("delta:Partly")); }));
            backend.cutStreams();
        } else
            backend.endStreams();
        ASSERT_TRUE(waitFor([&] { return log->done; }));
        const DodorChatError error = failureOf(*log);
        EXPECT_EQ(error.sentence(), c.sentence);
        EXPECT_EQ(error.isRetryable(), c.retryable);
        EXPECT_EQ(log->calls.last(), u"status:none"_s);
    }
}

// A readable body becomes the sentence. An empty body, or one that is not valid UTF-8, falls back
// to "HTTP" and the status number. The 5xx rows may be retried, the 400 may not, and a 401 gives
// the sign-in sentence whatever its body says.
TEST_F(DodorChatServiceTest, ErrorStatusesBecomeSentences)
{
    struct Case
    {
        int status;
        QByteArray body;
        QString sentence;
        bool retryable;
        DodorChatError::Kind kind;
    };
    const QList<Case> cases{
        {401, "{\"message\":\"jwt expired\"}", DodorChatError::signInSentence, false, DodorChatError::Kind::userNotAuthenticated},
        {503, "", u"HTTP 503"_s, true, DodorChatError::Kind::server},
        {400, "question too long", u"question too long"_s, false, DodorChatError::Kind::server},
        {502, "\xFF\xFE", u"HTTP 502"_s, true, DodorChatError::Kind::server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        backend.on("POST", dodorPath, ScriptedReply{.status = c.status, .body = c.body, .headers = {}});
        auto log = start();
        ASSERT_TRUE(waitFor([&] { return log->done; }));
        const DodorChatError error = failureOf(*log);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.sentence(), c.sentence);
        EXPECT_EQ(error.isRetryable(), c.retryable);
        // A call that fails before its first event still clears the status once.
        EXPECT_EQ(log->calls, QStringList{u"status:none"_s});
    }
}

// Time is moved by hand on the fixture's clock. The two steps of 89 seconds add up to 178, but the
// delta between them restarts the count, so only the added second completes 90 silent ones.
TEST_F(DodorChatServiceTest, NinetySilentSecondsEndTheRequestAsATimeout)
{
    auto log = startStreaming();
    send(sseBlock("delta", {{"text", "Hel"}}), log, 2);
    clock.advance(std::chrono::seconds(89));
    send(sseBlock("delta", {{"text", "lo"}}), log, 4);
    clock.advance(std::chrono::seconds(89));
    // Gives a timeout that is already due the chance to run, so the check below cannot pass merely
    // because the event loop was idle.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log->done) << "every byte restarts the limit";
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([&] { return log->done; }));
    // The timeout arrives as a BackendError and not as a DodorChatError, so failureOf would report
    // it as the wrong type.
    try {
        std::rethrow_exception(log->error);
    } catch (const BackendError &error) {
        EXPECT_EQ(error.kind(), BackendErrorKind::timeout);
    } catch (...) {
        ADD_FAILURE() << "not a transport error";
    }
    EXPECT_EQ(log->calls.last(), u"status:none"_s);
}

// The call tracks its owner through a QPointer, which turns null once the object is destroyed. The
// request then has to be dropped on both sides: the call ends with an error and the backend sees
// its stream closed.
TEST_F(DodorChatServiceTest, ADroppedOwnerClosesTheConnection)
{
    auto owner = std::make_unique<QObject>();
    expectStream();
    auto log = start({}, owner.get());
    ASSERT_TRUE(waitFor([&] { return backend.openStreamCount() == 1; }));
    send(sseBlock("delta", {{"text", "Hel"}}), log, 2);
    owner.reset();
    ASSERT_TRUE(waitFor([&] { return log->done && backend.openStreamCount() == 0; }));
    EXPECT_TRUE(log->error);
}

TEST_F(DodorChatServiceTest, SignedOutSendsNothingAndFullAnswerJoinsThePieces)
{
    service.publishSignedOut();
    auto log = start();
    ASSERT_TRUE(waitFor([&] { return log->done; }));
    EXPECT_EQ(failureOf(*log).kind(), DodorChatError::Kind::userNotAuthenticated);
    // Without a session the call stops before it sends anything, and unlike a failed request it
    // does not report an empty status.
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_TRUE(backend.requestsTo("POST", dodorPath).isEmpty());

    signIn();
    expectStream();
    auto outcome = std::make_shared<TaskOutcome>();
    auto answer = std::make_shared<QString>();
    // The lambda captures nothing and takes what it needs as parameters. The lambda object is gone
    // after this statement, so captures would dangle at the first resume, while parameters are
    // kept in the coroutine's frame.
    m_running.push_back([](DodorChatService *service, std::shared_ptr<QString> text, std::shared_ptr<TaskOutcome> end) -> QCoro::Task<> {
        try {
            *text = co_await service->fullAnswer(QStringLiteral("q"), {}, std::nullopt, std::nullopt, std::nullopt);
        } catch (...) {
            end->error = std::current_exception();
        }
        end->done = true;
    }(&dodor, answer, outcome));
    ASSERT_TRUE(waitFor([&] { return backend.openStreamCount() == 1; }));
    // Three deltas and done travel in one chunk, and fullAnswer must still join the pieces in
    // order into "abc".
    backend.sendStreamChunk(sseBlock("delta", {{"text", "a"}}) + sseBlock("delta", {{"text", "b"}}) + sseBlock("delta", {{"text", "c"}}) +
                            sseBlock("done", nlohmann::ordered_json::object()));
    ASSERT_TRUE(waitFor([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(*answer, u"abc"_s);
}

} // namespace
} // namespace quorvel::test
