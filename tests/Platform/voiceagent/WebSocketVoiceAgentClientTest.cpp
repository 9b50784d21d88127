#include "VoiceAgentDouble.h"

#include "AudioSignals.h"
#include "EventLoopStall.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "PulseServer.h"
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "calls/CallLevelTap.h"
#include "voiceagent/VoiceAgentAddress.h"
#include "voiceagent/VoiceAgentError.h"
#include "voiceagent/VoiceCallLiveness.h"
#include "voiceagent/WebSocketVoiceAgentClient.h"
#include "EventWait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

constexpr int callCeilingMs = 30000;

// The level of 16 kHz mono s16le PCM, as the call's meters measure it.
float pcmLevel(const QByteArray &pcm)
{
    return CallLevelTap::levelOf({pcm.constData(), pcm.size() / 2, 1, PcmSampleFormat::int16}).value_or(0);
}

QByteArray agentTone(int milliseconds)
{
    QByteArray pcm;
    const int frames = 16 * milliseconds;
    for (int i = 0; i < frames; ++i) {
        const auto sample = std::int16_t(16000 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
        pcm.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return pcm;
}

// The share of a 100 ms block's power at 440 Hz (Goertzel): about 0.5 for a clean tone (|X|²/N² = A²/4 against
// a mean square of A²/2), near nothing for samples shifted by a byte, which turn the tone into noise.
double toneShare(const QByteArray &pcm)
{
    QList<float> samples;
    const auto *raw = reinterpret_cast<const std::int16_t *>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        samples.append(float(raw[i]) / 32768.0F);
    double meanSquare = 0;
    for (const float sample : samples)
        meanSquare += double(sample) * sample;
    meanSquare /= double(std::max<qsizetype>(samples.size(), 1));
    return meanSquare > 0 ? tonePower(samples, 16000, 440) / meanSquare : 0;
}

class CallCountingRenderer final : public AudioRenderer
{
public:
    void render(const PcmBufferView &) override { ++buffers; }
    std::atomic<int> buffers{0};
};

class WebSocketVoiceAgentClientTest : public PulseServerTest
{
protected:
    // A live microphone of its own, so the call's buffers come every few milliseconds instead of in the sine
    // source's blocks of 2 s, and a sink kept running, so the agent's voice reaches the monitor at once; the
    // sink the call plays into carries only the call.
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::liveOwnSink, PulseServer::Sink::running); }

    std::shared_ptr<VoiceConversation> startCall()
    {
        VoiceConversationConfig config;
        config.dynamicVariables = {{u"secret__tuvo_token"_s, u"voice-secret-42"_s}};
        config.firstMessage = u"Hi"_s;
        return runTask(client.startConversation(u"conv-secret-17"_s, config));
    }

    // The streams this call holds open on the private server: those of clients (the server's own modules,
    // which play the microphone's tone and keep the sinks running, have none).
    int openStreams() const
    {
        int streams = 0;
        for (const QString &kind : {u"source-outputs"_s, u"sink-inputs"_s}) {
            const std::optional<QString> listing = server->control({u"list"_s, u"short"_s, kind});
            if (!listing)
                return -1;
            for (const QString &line : listing->split(u'\n', Qt::SkipEmptyParts))
                streams += line.section(u'\t', 2, 2) != u"-"_s ? 1 : 0;
        }
        return streams;
    }

    // The agent speaks a 440 Hz tone into the call while the test sink's monitor records, until `heardEnough`
    // holds for what the monitor heard (false at the ceiling). It speaks about as fast as its voice plays,
    // 200 ms ahead, as a real one streams it: 100 ms at every turn of the loop (each message wakes the loop for
    // the next) queued tens of thousands of messages on the socket before the monitor heard the first of them.
    bool heardWhileAgentSpeaks(const std::function<bool(const QByteArray &)> &heardEnough, QByteArray *heard)
    {
        QProcess monitor;
        monitor.start(u"parec"_s, {u"--device=testsink.monitor"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=16000"_s,
                                   u"--channels=1"_s, u"--latency-msec=20"_s});
        if (!monitor.waitForStarted(callCeilingMs))
            return false;
        QElapsedTimer speaking;
        speaking.start();
        qint64 spokenMs = 0;
        const bool enough = test::waitUntil(
            [&] {
                for (; spokenMs < speaking.elapsed() + 200; spokenMs += 100)
                    agent.speak(agentTone(100));
                *heard += monitor.readAllStandardOutput();
                return heardEnough(*heard);
            },
            callCeilingMs);
        monitor.kill();
        monitor.waitForFinished(callCeilingMs);
        return enough;
    }

    VoiceAgentDouble agent;
    ManualClock clock;
    WebSocketVoiceAgentClient client{[this] { return agent.address(); }, clock};
};

TEST_F(WebSocketVoiceAgentClientTest, ACallCarriesAudioBothWaysMutesAndClosesEverything)
{
    LogCapture log;
    EXPECT_TRUE(runTask(client.microphoneAvailable()));
    const std::shared_ptr<VoiceConversation> conversation = startCall();
    ASSERT_TRUE(test::waitUntil([&] { return !agent.frames().isEmpty(); }, callCeilingMs));
    const Json &first = agent.frames().first();
    EXPECT_EQ(first.value("type", ""), "start");
    EXPECT_EQ(first.value("conversation_token", ""), "conv-secret-17");
    EXPECT_EQ(first["dynamic_variables"].value("secret__tuvo_token", ""), "voice-secret-42");
    EXPECT_EQ(first.value("first_message", ""), "Hi");

    agent.send({{"type", "state"}, {"state", "active"}});
    agent.send({{"type", "mode"}, {"mode", "speaking"}});
    agent.send({{"type", "message"}, {"role", "agent"}, {"text", "Hello there"}});
    ASSERT_TRUE(test::waitUntil([&] { return conversation->messages().size() == 1; }, callCeilingMs));
    EXPECT_EQ(conversation->state(), VoiceConversation::State::active);
    EXPECT_EQ(conversation->mode(), u"speaking"_s);

    // The private server's 440 Hz microphone reaches the agent as PCM.
    ASSERT_TRUE(test::waitUntil([&] { return agent.pcm().size() >= 3200 && pcmLevel(agent.pcm().right(3200)) > 0.25F; }, callCeilingMs))
        << "level " << pcmLevel(agent.pcm());

    // The agent's voice plays into the null sink: its monitor carries it.
    auto played = std::make_shared<CallCountingRenderer>();
    conversation->agentAudioTrack()->addRenderer(played);
    QByteArray heard;
    const bool loud = heardWhileAgentSpeaks(
        [](const QByteArray &monitor) { return monitor.size() >= 3200 && pcmLevel(monitor.right(3200)) > 0.25F; }, &heard);
    EXPECT_TRUE(loud) << "monitor level " << pcmLevel(heard.right(3200));
    EXPECT_GT(played->buffers.load(), 0);

    // Muted, the microphone keeps metering but no frame leaves.
    auto microphone = std::make_shared<CallCountingRenderer>();
    conversation->localMicrophoneTrack()->addRenderer(microphone);
    runTask(conversation->setMuted(true));
    EXPECT_TRUE(conversation->isMuted());
    int seen = microphone->buffers.load();
    ASSERT_TRUE(test::waitUntil([&] { return microphone->buffers.load() >= seen + 5; }, callCeilingMs));
    const int framesWhileMuted = agent.binaryFrames();
    seen = microphone->buffers.load();
    ASSERT_TRUE(test::waitUntil([&] { return microphone->buffers.load() >= seen + 10; }, callCeilingMs));
    EXPECT_EQ(agent.binaryFrames(), framesWhileMuted);
    runTask(conversation->setMuted(false));
    ASSERT_TRUE(test::waitUntil([&] { return agent.binaryFrames() > framesWhileMuted; }, callCeilingMs));

    // The end closes the socket and both streams.
    runTask(conversation->endSession());
    EXPECT_EQ(conversation->state(), VoiceConversation::State::ended);
    EXPECT_TRUE(test::waitUntil([&] { return agent.disconnects() == 1; }, callCeilingMs));
    EXPECT_TRUE(test::waitUntil([&] { return openStreams() == 0; }, callCeilingMs));

    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(u"conv-secret-17"_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"voice-secret-42"_s)) << line.toStdString();
    }
}

TEST_F(WebSocketVoiceAgentClientTest, ToolCallsAndADroppedLine)
{
    QStringList tools;
    VoiceConversationConfig config;
    config.onToolRequest = [&](QString name, QString id) { tools.append(u"start "_s + name + u" "_s + id); };
    config.onToolAnswer = [&](QString name, QString id, bool failed) {
        tools.append(u"answer "_s + name + u" "_s + id + (failed ? u" failed"_s : QString()));
    };
    const std::shared_ptr<VoiceConversation> conversation = runTask(client.startConversation(u"t"_s, config));
    agent.send({{"type", "state"}, {"state", "active"}});
    agent.send({{"type", "tool_request"}, {"tool_name", "dodor_search"}, {"tool_call_id", "c1"}});
    agent.send({{"type", "tool_answer"}, {"tool_name", "dodor_search"}, {"tool_call_id", "c1"}, {"is_error", true}});
    agent.send({{"type", "not json at all"}});
    ASSERT_TRUE(test::waitUntil([&] { return tools.size() == 2; }, callCeilingMs));
    EXPECT_EQ(tools, QStringList({u"start dodor_search c1"_s, u"answer dodor_search c1 failed"_s}));

    runTask(conversation->sendUserMessage(u"typed"_s));
    ASSERT_TRUE(test::waitUntil([&] { return agent.frames().size() == 2; }, callCeilingMs));
    EXPECT_EQ(agent.frames().last().value("text", ""), "typed");
    EXPECT_EQ(conversation->messages().last().role, u"user"_s);

    // The line goes without a goodbye: the call dropped, and its streams are closed.
    agent.hangUp();
    ASSERT_TRUE(test::waitUntil([&] { return conversation->state() == VoiceConversation::State::error; }, callCeilingMs));
    EXPECT_TRUE(test::waitUntil([&] { return openStreams() == 0; }, callCeilingMs));
    EXPECT_THROW(runTask(conversation->sendUserMessage(u"late"_s)), VoiceAgentError);
}

TEST_F(WebSocketVoiceAgentClientTest, AnOddLengthFrameLosesItsLastByteAndTheVoiceStaysClean)
{
    LogCapture log;
    const std::shared_ptr<VoiceConversation> conversation = startCall();
    agent.send({{"type", "state"}, {"state", "active"}});
    ASSERT_TRUE(test::waitUntil([&] { return conversation->state() == VoiceConversation::State::active; }, callCeilingMs));
    // Half a sample at the end of one frame would shift every later sample by a byte.
    agent.speak(agentTone(10).left(319));
    QByteArray heard;
    const bool steady = heardWhileAgentSpeaks(
        [](const QByteArray &monitor) {
            if (monitor.size() < 9600)
                return false;
            for (int block = 1; block <= 3; ++block)
                if (pcmLevel(monitor.mid(monitor.size() - 3200 * block, 3200)) <= 0.25F)
                    return false;
            return true;
        },
        &heard);
    ASSERT_TRUE(steady) << "monitor level " << pcmLevel(heard.right(3200));
    EXPECT_GT(toneShare(heard.right(3200)), 0.4);
    EXPECT_EQ(log.lines().filter(u"odd length"_s).size(), 1);
    runTask(conversation->endSession());
}

TEST_F(WebSocketVoiceAgentClientTest, AnAgentThatFallsSilentDropsTheCallWithinTheDeadline)
{
    LogCapture log;
    const std::shared_ptr<VoiceConversation> conversation = startCall();
    agent.send({{"type", "state"}, {"state", "active"}});
    agent.send({{"type", "mode"}, {"mode", "thinking"}});
    ASSERT_TRUE(test::waitUntil([&] { return conversation->mode() == u"thinking"_s; }, callCeilingMs));
    const auto active = [&] { return conversation->state() == VoiceConversation::State::active; };

    // A thinking agent may say nothing for a minute; its socket still answers the pings. Virtual time moves
    // half a second per turn of the loop, so each pong has many turns to come back.
    const auto thinkingSince = clock.monotonic();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.advance(std::chrono::milliseconds(500));
        return clock.monotonic() - thinkingSince >= std::chrono::seconds(60) || !active();
    }, callCeilingMs));
    EXPECT_TRUE(active()) << log.lines().join(u'\n').toStdString();

    agent.send({{"type", "mode"}, {"mode", "listening"}});
    ASSERT_TRUE(test::waitUntil([&] { return conversation->mode() == u"listening"_s; }, callCeilingMs));
    const auto lastFrame = clock.monotonic();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.advance(std::chrono::milliseconds(500));
        return !active();
    }, callCeilingMs));
    EXPECT_EQ(conversation->state(), VoiceConversation::State::error);
    const auto silent = clock.monotonic() - lastFrame;
    EXPECT_GE(silent, VoiceCallLiveness::silenceDeadline);
    EXPECT_LE(silent, VoiceCallLiveness::silenceDeadline + VoiceCallLiveness::checkInterval);
    EXPECT_EQ(log.lines().filter(u"sent nothing while the call was live"_s).size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return agent.disconnects() == 1; }, callCeilingMs));
    EXPECT_TRUE(test::waitUntil([&] { return openStreams() == 0; }, callCeilingMs));
}

// A sound server that has stopped (SIGSTOP) still takes connections and answers nothing: the call's streams
// open off the window's thread, and the call fails with the microphone's sentence once the connect timeout
// passes. The watchdog lets the server go on should the window be held, so a waiting open fails the test.
TEST_F(WebSocketVoiceAgentClientTest, ASoundServerThatStoppedAnsweringHoldsNeitherTheWindowNorTheCall)
{
    ASSERT_TRUE(server->pause());
    auto goOn = qScopeGuard([] { server->continueRunning(); });
    auto outcome = std::make_shared<TaskOutcome>();
    qint64 longestStall = 0;
    bool released = false;
    {
        EventLoopStall stall([] { server->continueRunning(); });
        QCoro::Task<> call = trackOutcome(client.startConversation(u"conv-secret-17"_s, {}), outcome);
        // The agent has the first frame: the streams are opening and their bound is armed.
        ASSERT_TRUE(test::waitUntil([&] { return !agent.frames().isEmpty() || outcome->done; }, callCeilingMs));
        ASSERT_TRUE(test::waitUntil([&] { return clock.nextDueIn().has_value() || outcome->done; }, callCeilingMs));
        clock.advance(WebSocketVoiceAgentClient::connectTimeout);
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, callCeilingMs));
        longestStall = stall.longestMs();
        released = stall.released();
    }
    EXPECT_FALSE(released) << "the window's thread waited on the stopped sound server until the test let it go on";
    // The loop turns every millisecond or so on a quiet machine: far under this ceiling for a busy one.
    EXPECT_LT(longestStall, 250) << "ms without a turn of the event loop";
    try {
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        ADD_FAILURE() << "the call opened over a server that answered nothing";
    } catch (const VoiceAgentError &error) {
        EXPECT_EQ(error.kind(), VoiceAgentErrorKind::microphoneUnavailable);
        EXPECT_STREQ(error.what(), "The microphone could not be opened.");
    }
    EXPECT_TRUE(test::waitUntil([&] { return agent.disconnects() == 1; }, callCeilingMs));

    // Once the server answers again, a call opens as before.
    goOn.dismiss();
    ASSERT_TRUE(server->continueRunning());
    const std::shared_ptr<VoiceConversation> conversation = startCall();
    ASSERT_TRUE(test::waitUntil([&] { return agent.pcm().size() >= 3200; }, callCeilingMs));
    runTask(conversation->endSession());
}

// The peer stops answering while the socket stays open: the unanswered ping ends the call, before the agent ever
// said it was live.
TEST_F(WebSocketVoiceAgentClientTest, AnAgentThatAnswersNoPingDropsTheCall)
{
    LogCapture log;
    DeafVoiceAgent deaf;
    WebSocketVoiceAgentClient deafClient{[&deaf] { return deaf.address(); }, clock};
    const std::shared_ptr<VoiceConversation> conversation = runTask(deafClient.startConversation(u"t"_s, {}));
    ASSERT_TRUE(deaf.answered());
    const auto openedAt = clock.monotonic();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.advance(std::chrono::milliseconds(500));
        return conversation->state() == VoiceConversation::State::error;
    }, callCeilingMs));
    EXPECT_LE(clock.monotonic() - openedAt, VoiceCallLiveness::checkInterval + VoiceCallLiveness::pongDeadline + VoiceCallLiveness::checkInterval);
    EXPECT_EQ(log.lines().filter(u"stopped answering pings"_s).size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return openStreams() == 0; }, callCeilingMs));
}

struct AgentAddressCase
{
    const char *name;
    QString text;
    bool accepted;
};

class VoiceAgentAddressTest : public testing::TestWithParam<AgentAddressCase>
{
};

TEST_P(VoiceAgentAddressTest, OnlyEncryptedOrLocalAddresses)
{
    EXPECT_EQ(VoiceAgentAddress::accepted(GetParam().text).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, VoiceAgentAddressTest,
    testing::Values(AgentAddressCase{"Wss", u"wss://agent.example.com/v1/convai"_s, true},
                    AgentAddressCase{"WsLoopback", u"ws://127.0.0.1:8080/agent"_s, true},
                    AgentAddressCase{"WsLocalhost", u"ws://localhost:9000"_s, true},
                    AgentAddressCase{"WsIpv6Loopback", u"ws://[::1]:9000"_s, true},
                    AgentAddressCase{"WsElsewhere", u"ws://agent.example.com/agent"_s, false},
                    AgentAddressCase{"WsPrivateRange", u"ws://192.168.1.5/agent"_s, false},
                    AgentAddressCase{"Https", u"https://agent.example.com"_s, false},
                    AgentAddressCase{"UserInfo", u"wss://user:pw@agent.example.com"_s, false},
                    AgentAddressCase{"Garbage", u"not an address"_s, false}),
    [](const testing::TestParamInfo<AgentAddressCase> &info) { return std::string(info.param.name); });

TEST(VoiceAgentAddressConfigTest, TheEnvironmentComesBeforeTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"backend.conf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[backend]\nvoiceAgentUrl=wss://from-file.example.com/agent\n");
    file.close();
    QProcessEnvironment environment;
    EXPECT_EQ(VoiceAgentAddress::configuredText(environment, path), u"wss://from-file.example.com/agent"_s);
    environment.insert(u"TUVO_VOICE_AGENT_URL"_s, u"wss://from-env.example.com"_s);
    EXPECT_EQ(VoiceAgentAddress::configuredText(environment, path), u"wss://from-env.example.com"_s);
    EXPECT_EQ(VoiceAgentAddress::configuredText({}, folder.filePath(u"missing.conf"_s)), QString());
}

TEST(WebSocketVoiceAgentClientRefusalTest, NoAddressOrAnUnsafeOneRefusesTheCallBeforeAnyConnection)
{
    ManualClock clock;
    QString address;
    WebSocketVoiceAgentClient client([&] { return address; }, clock);
    std::optional<VoiceAgentError> error = errorOf<VoiceAgentError>(client.startConversation(u"t"_s, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), VoiceAgentErrorKind::notConfigured);
    address = u"ws://agent.example.com/agent"_s;
    error = errorOf<VoiceAgentError>(client.startConversation(u"t"_s, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), VoiceAgentErrorKind::unsafeAddress);
}

} // namespace
} // namespace quorvel::test
