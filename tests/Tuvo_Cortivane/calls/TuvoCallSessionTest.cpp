/*
 * Walks a call session from start to end and checks its phase, what it asks of its services and
 * what it passes to the conversation. A start goes through the microphone permission, the
 * voice-session request, an intro lookup if the answer's mode asks for one, and the client's own
 * start; the call is live once the conversation reports active. Some tests end the call or make it
 * fail at one of those waits. The later ones drive a live call through the conversation's setters,
 * the config's tool callbacks and the manual clock.
 */
#include "TuvoCallSessionFixture.h"

#include "assistant/TuvoCallIntro.h"
#include "claudecode/ClaudeCodeError.h"
#include "voiceagent/VoiceAgentError.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Kind = TuvoCallPhase::Kind;

TEST_F(TuvoCallSessionTest, AFirstNonIntroCallGreetsSendsTheBoardOnceAndMarksTheGreetingHeard)
{
    auto call = makeSession();
    begin(*call);
    EXPECT_EQ(call->phase(), TuvoCallPhase::connecting());
    // No mode makes this an ordinary call, and the false bridge flag is what selects
    // greeting(false) below.
    answerVoice(voice(u"2 waiting on you"_s, std::nullopt, false));

    EXPECT_EQ(client.lastToken(), u"conv-token"_s);
    const QMap<QString, QString> onlyToken{{u"secret__tuvo_token"_s, u"voice-token"_s}};
    EXPECT_EQ(client.lastConfig().dynamicVariables, onlyToken);
    EXPECT_EQ(client.lastConfig().firstMessage, TuvoCallIntro::greeting(false));
    // The answer alone does not make the call live, nor does it use up the greeting: both wait for
    // the conversation to become active, so a call that never connects leaves the greeting for the
    // next one.
    EXPECT_EQ(call->phase().kind, Kind::connecting);
    EXPECT_TRUE(TuvoCallIntro::needsGreeting(userId, preferences));

    ScriptedVoiceConversation &conversation = *client.latest();
    conversation.setState(VoiceConversation::State::active);
    turn();
    EXPECT_EQ(call->phase(), TuvoCallPhase::live());
    EXPECT_EQ(call->connectedAt(), clock.now());
    EXPECT_EQ(callsMarked, 1);
    EXPECT_EQ(conversation.contextualUpdates(), QStringList{u"2 waiting on you"_s});
    // Heard as soon as the call is live, not when it has been spoken.
    EXPECT_FALSE(TuvoCallIntro::needsGreeting(userId, preferences));

    // Going live again (after a reconnect) sends no second board.
    conversation.setState(VoiceConversation::State::connecting);
    conversation.setState(VoiceConversation::State::active);
    turn();
    EXPECT_EQ(conversation.contextualUpdates().size(), 1);

    // The same user's next call gets no greeting.
    auto next = makeSession();
    begin(*next);
    answerVoice(voice());
    EXPECT_EQ(client.lastConfig().firstMessage, std::nullopt);
}

TEST_F(TuvoCallSessionTest, AnAbsentBridgeFlagGreetsAsWithABridge)
{
    auto call = makeSession();
    begin(*call);
    answerVoice(voice());
    EXPECT_EQ(client.lastConfig().firstMessage, TuvoCallIntro::greeting(true));
}

TEST_F(TuvoCallSessionTest, WithoutAUserNoGreetingIsGiven)
{
    // Whether a greeting is due is looked up by user id, so without one the first message stays
    // empty.
    user.reset();
    auto call = makeSession();
    begin(*call);
    answerVoice(voice());
    EXPECT_EQ(client.lastConfig().firstMessage, std::nullopt);
}

TEST_F(TuvoCallSessionTest, AnIntroCallUsesTheFirstNoteAndNeverSendsTheBoard)
{
    auto call = makeSession();
    begin(*call);
    answerVoice(voice(u"board"_s, u"intro"_s));
    ASSERT_TRUE(introPending);
    // In intro mode the start waits for the lookup before it touches the client, because the
    // greeting and the dynamic variables both come from the context.
    EXPECT_EQ(client.startCount(), 0);
    const TuvoCallIntroContext context{u"Ada"_s, u"Launch"_s, {u"Book venue"_s}, std::nullopt};
    introPending->succeed(context);
    turn();
    EXPECT_EQ(client.lastConfig().dynamicVariables, context.dynamicVariables(u"voice-token"_s));
    EXPECT_EQ(client.lastConfig().firstMessage, context.greeting());

    client.latest()->setState(VoiceConversation::State::active);
    turn();
    EXPECT_TRUE(client.latest()->contextualUpdates().isEmpty());
    // An intro call does not record the greeting as heard.
    EXPECT_TRUE(TuvoCallIntro::needsGreeting(userId, preferences));
}

TEST_F(TuvoCallSessionTest, StartWhileConnectingOrLiveChangesNothing)
{
    auto call = makeSession();
    begin(*call);
    // This second start, and the one inside goLive, both arrive while the call is connecting. The
    // request count stays at 1, and goLive then answers the first request.
    begin(*call);
    EXPECT_EQ(voiceRequests, 1);
    goLive(*call);
    EXPECT_EQ(voiceRequests, 1);
}

TEST_F(TuvoCallSessionTest, ADeniedMicrophoneFailsBeforeAnyRequest)
{
    // The permission is checked ahead of the voice-session request, so a refusal leaves
    // voiceRequests at 0.
    client.microphoneAllowed = false;
    auto call = makeSession();
    begin(*call);
    EXPECT_EQ(call->phase(), TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied()));
    EXPECT_EQ(voiceRequests, 0);
}

// end() at each await of the start: the call never goes on unseen.
TEST_F(TuvoCallSessionTest, EndWhileTheVoiceSessionIsAskedForStartsNoConversation)
{
    auto call = makeSession();
    begin(*call);
    fireAndForget(call->end(), u"test"_s);
    turn();
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
    // The answer arrives after end(). The start resumes with a valid voice session, finds the call
    // ended and stops before it reaches the client.
    answerVoice(voice());
    EXPECT_EQ(client.startCount(), 0);
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
}

// A late success is dropped, as in the test above, but a late failure is not: it moves the phase
// from ended to failed.
TEST_F(TuvoCallSessionTest, AFailureArrivingAfterEndStillSetsTheFailedPhase)
{
    auto call = makeSession();
    begin(*call);
    fireAndForget(call->end(), u"test"_s);
    turn();
    failVoice(std::make_exception_ptr(ClaudeCodeError::noBridge()));
    EXPECT_EQ(call->phase(), TuvoCallPhase::failed(TuvoCallFailure::noBridge()));
}

TEST_F(TuvoCallSessionTest, EndWhileTheIntroIsLookedUpStartsNoConversation)
{
    auto call = makeSession();
    begin(*call);
    answerVoice(voice(std::nullopt, u"intro"_s));
    fireAndForget(call->end(), u"test"_s);
    turn();
    // Settling the lookup resumes the suspended start, which has to notice the end() that came in
    // between; otherwise startCount would become 1.
    introPending->succeed(TuvoCallIntroContext{});
    turn();
    EXPECT_EQ(client.startCount(), 0);
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
}

TEST_F(TuvoCallSessionTest, AConversationThatStartsAfterEndIsEndedAtOnce)
{
    // With starts held, the client counts the start but withholds its result until releaseStart().
    // end() therefore runs while the session has no conversation to close, and the session must
    // close it on arrival, which the single end request shows.
    client.holdStarts = true;
    auto call = makeSession();
    begin(*call);
    answerVoice(voice());
    ASSERT_EQ(client.startCount(), 1);
    fireAndForget(call->end(), u"test"_s);
    turn();
    client.releaseStart();
    turn();
    EXPECT_EQ(client.latest()->endRequests(), 1);
    EXPECT_EQ(call->conversation(), nullptr);
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
}

// One way for a start to fail, and the phase the user should then see.
struct CallErrorCase
{
    const char *name;
    // A factory rather than a stored exception, so the error is made inside the test that uses it.
    std::function<std::exception_ptr()> error;
    // True when the voice session is granted and the client's start fails; false when the
    // voice-session request itself fails.
    bool atConversationStart;
    TuvoCallPhase phase;
};

// Joins the fixture with WithParamInterface, because TestWithParam would bring in a second
// testing::Test base.
class TuvoCallSessionErrors : public TuvoCallSessionTest, public testing::WithParamInterface<CallErrorCase>
{
};

TEST_P(TuvoCallSessionErrors, EachSetUpFailureHasItsPhase)
{
    const CallErrorCase &c = GetParam();
    auto call = makeSession();
    begin(*call);
    if (c.atConversationStart) {
        // Must be set before answerVoice, whose turn() already carries the call on into the
        // client's start.
        client.failNextStart(c.error());
        answerVoice(voice());
    } else {
        failVoice(c.error());
    }
    EXPECT_EQ(call->phase(), c.phase);
    EXPECT_EQ(call->conversation(), nullptr);
}

// The raw error text stays out of the phase: "http_500", "offline" and "x" appear in no expected
// message. Errors that are not a ClaudeCodeError, here a runtime_error and a VoiceAgentError,
// share callFailedText. The lambda at the end turns each case name into a test name, so names must
// be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, TuvoCallSessionErrors,
    testing::Values(
        CallErrorCase{"NoBridge", [] { return std::make_exception_ptr(ClaudeCodeError::noBridge()); }, false,
                  TuvoCallPhase::failed(TuvoCallFailure::noBridge())},
        CallErrorCase{"SignedOut", [] { return std::make_exception_ptr(ClaudeCodeError::signedOut()); }, false,
                  TuvoCallPhase::failed(TuvoCallFailure::signedOut())},
        CallErrorCase{"Busy", [] { return std::make_exception_ptr(ClaudeCodeError::busy()); }, false,
                  TuvoCallPhase::failed(TuvoCallFailure::busy(u"Tuvo is busy right now. Try again in a minute."_s))},
        CallErrorCase{"ServerCodeIsDropped", [] { return std::make_exception_ptr(ClaudeCodeError::server(u"http_500"_s)); }, false,
                  TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't start the call. Try again in a moment."_s))},
        CallErrorCase{"Network", [] { return std::make_exception_ptr(std::runtime_error("offline")); }, false,
                  TuvoCallPhase::failed(TuvoCallFailure::other(TuvoCallIntro::callFailedText))},
        CallErrorCase{"AgentUnreachable",
                  [] { return std::make_exception_ptr(VoiceAgentError(VoiceAgentErrorKind::connectionFailed, u"x"_s)); }, true,
                  TuvoCallPhase::failed(TuvoCallFailure::other(TuvoCallIntro::callFailedText))}),
    [](const testing::TestParamInfo<CallErrorCase> &info) { return std::string(info.param.name); });

TEST_F(TuvoCallSessionTest, TheConversationsStatesMoveThePhase)
{
    auto call = makeSession();
    ScriptedVoiceConversation &conversation = goLive(*call);
    // No turn() is needed here: the phase changes inside setState itself.
    conversation.setState(VoiceConversation::State::error, u"socket"_s);
    EXPECT_EQ(call->phase(), TuvoCallPhase::failed(TuvoCallFailure::other(u"The call dropped. Check your connection and call again."_s)));
    // Ended after a failure still reads as ended.
    conversation.setState(VoiceConversation::State::ended);
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
    // After end() nothing the conversation says arrives.
    fireAndForget(call->end(), u"test"_s);
    turn();
    conversation.setState(VoiceConversation::State::active);
    EXPECT_EQ(call->phase(), TuvoCallPhase::ended());
}

TEST_F(TuvoCallSessionTest, EndOfAnIdleSessionKeepsItIdle)
{
    auto call = makeSession();
    // A session that was never started has no call to end, so it must not move to ended.
    fireAndForget(call->end(), u"test"_s);
    turn();
    EXPECT_EQ(call->phase(), TuvoCallPhase::idle());
}

TEST_F(TuvoCallSessionTest, ModesMessagesAndMute)
{
    auto call = makeSession();
    ScriptedVoiceConversation &conversation = goLive(*call);
    conversation.setMode(u"speaking"_s);
    EXPECT_TRUE(call->agentSpeaking());
    conversation.setMode(u"thinking"_s);
    EXPECT_FALSE(call->agentSpeaking());
    EXPECT_TRUE(call->agentThinking());
    conversation.setMessages({{u"agent"_s, u"[warmly] Hi!"_s}, {u"user"_s, u"Hey"_s}});
    // Each line carries the message's index, whether the user said it, and the text with the
    // bracketed cue removed: "[warmly] Hi!" becomes "Hi!".
    const QList<TuvoCallLine> lines{{0, false, u"Hi!"_s}, {1, true, u"Hey"_s}};
    EXPECT_EQ(call->lines(), lines);

    call->toggleMute();
    turn();
    EXPECT_EQ(conversation.muteRequests(), QList<bool>{true});
    EXPECT_TRUE(call->isMuted());
}

TEST_F(TuvoCallSessionTest, TypedTextGoesOutOnlyWhileLive)
{
    auto call = makeSession();
    begin(*call);
    // The call is still connecting, so the text is refused rather than kept for later;
    // userMessages below holds only the text sent once live.
    EXPECT_FALSE(runTask(call->sendText(u"hello"_s)));
    answerVoice(voice());
    client.latest()->setState(VoiceConversation::State::active);
    // Blank text is refused even in a live call, because nothing is left after trimming.
    EXPECT_FALSE(runTask(call->sendText(u"   \n"_s)));
    EXPECT_TRUE(runTask(call->sendText(u"  find my notes  "_s)));
    EXPECT_EQ(client.latest()->userMessages(), QStringList{u"find my notes"_s});
    EXPECT_EQ(call->lines().last().text, u"find my notes"_s);
    client.latest()->setSendsFail(true);
    EXPECT_FALSE(runTask(call->sendText(u"again"_s)));
}

TEST_F(TuvoCallSessionTest, TypingReachesTheAgentAtMostEveryThreeSecondsAndNeverWhileItSpeaks)
{
    auto call = makeSession();
    ScriptedVoiceConversation &conversation = goLive(*call);
    call->userTyping();
    // Falls within three seconds of the first signal and is swallowed, so the count stays at 1.
    call->userTyping();
    turn();
    EXPECT_EQ(conversation.userActivitySignals(), 1);
    // 3.1 s after the first signal the limit has passed, and the next keystroke counts again.
    clock.advance(3100ms);
    call->userTyping();
    turn();
    EXPECT_EQ(conversation.userActivitySignals(), 2);
    // Five seconds open the time limit again, so only the speaking mode can be what holds the next
    // signal back.
    clock.advance(5s);
    conversation.setMode(u"speaking"_s);
    call->userTyping();
    turn();
    EXPECT_EQ(conversation.userActivitySignals(), 2);
}

TEST_F(TuvoCallSessionTest, SearchesShowUntilAnsweredOrTwentySeconds)
{
    auto call = makeSession();
    goLive(*call);
    // The session put its callbacks into this config when it started the conversation; calling
    // them here stands for the agent using its tools.
    const VoiceConversationConfig &config = client.lastConfig();
    config.onToolRequest(u"dodor_search"_s, u"a"_s);
    config.onToolRequest(u"DODOR_TASKS"_s, u"b"_s);
    config.onToolRequest(u"dodor_add_task"_s, u"c"_s);
    turn();
    EXPECT_TRUE(call->agentSearching());
    config.onToolAnswer(u"dodor_search"_s, u"a"_s, false);
    // An answer whose id matches no open request must change nothing. Only "a" has been answered
    // so far, so the agent still counts as searching.
    config.onToolAnswer(u"dodor_search"_s, u"unknown"_s, false);
    turn();
    EXPECT_TRUE(call->agentSearching());
    // The one that never answers is dropped by its guard.
    clock.advance(19900ms);
    EXPECT_TRUE(call->agentSearching());
    // 19.9 s plus 0.2 s makes 20.1 s since the requests, just past the twenty-second guard.
    clock.advance(200ms);
    turn();
    EXPECT_FALSE(call->agentSearching());
}

TEST_F(TuvoCallSessionTest, ASuccessfulSaveFlashesForTwoSecondsAfterTheLastOne)
{
    auto call = makeSession();
    goLive(*call);
    const VoiceConversationConfig &config = client.lastConfig();
    // The last argument marks the answer as an error, so this save does not flash; the same tool
    // without an error does.
    config.onToolAnswer(u"dodor_add_note"_s, u"x"_s, true);
    turn();
    EXPECT_FALSE(call->justSaved());
    config.onToolAnswer(u"dodor_add_note"_s, u"y"_s, false);
    turn();
    EXPECT_TRUE(call->justSaved());
    clock.advance(2s);
    // The first save came at 0 s and this one at 2 s, which starts a new two-second flash ending
    // at 4 s. It is therefore still on at 3 s and off at 4.3 s.
    config.onToolAnswer(u"code_confirm"_s, u"z"_s, false);
    turn();
    clock.advance(1s);
    EXPECT_TRUE(call->justSaved());
    clock.advance(1300ms);
    EXPECT_FALSE(call->justSaved());
}

TEST_F(TuvoCallSessionTest, MetersFollowBothTracksAndComeOffAtTheEnd)
{
    auto call = makeSession();
    begin(*call);
    answerVoice(voice());
    ScriptedVoiceConversation &conversation = *client.latest();
    conversation.setState(VoiceConversation::State::active);
    turn();
    // Live, but without tracks there is nothing to tap yet.
    EXPECT_FALSE(call->hasLevelTaps());
    // The media connection comes up a moment after the call went live.
    auto agent = std::make_shared<VoiceAudioTrack>();
    auto microphone = std::make_shared<VoiceAudioTrack>();
    conversation.setTracks(agent, microphone);
    // The session goes on looking for tracks after going live, and 600 ms of virtual time is
    // enough for it to find these.
    clock.advance(600ms);
    EXPECT_EQ(agent->rendererCount(), 1);
    EXPECT_EQ(microphone->rendererCount(), 1);

    // For a constant buffer the rms is the sample value itself: 3277 / 32768 is about 0.1, or -20
    // dB, and 328 / 32768 about 0.01, or -40 dB. The two are 20 dB and 0.5 of a level apart, so a
    // mix-up of the tracks shows clearly.
    const std::vector<std::int16_t> loud(320, 3277);   // rms 0.1: level 0.75
    const std::vector<std::int16_t> quiet(320, 328);   // rms 0.01: level 0.25
    agent->deliver({loud.data(), 320, 1, PcmSampleFormat::int16});
    microphone->deliver({quiet.data(), 320, 1, PcmSampleFormat::int16});
    // While the agent is not speaking, the level shown is the microphone's, 0.25, though the
    // agent's track is louder.
    EXPECT_NEAR(call->currentLevel(), 0.25F, 0.01F);
    conversation.setMutedFlag(true);
    EXPECT_EQ(call->currentLevel(), 0.0F);
    // Speaking switches the meter to the agent's track, which muting the user does not silence.
    conversation.setMode(u"speaking"_s);
    EXPECT_NEAR(call->currentLevel(), 0.75F, 0.01F);
    // A mode change never taps a track twice.
    EXPECT_EQ(agent->rendererCount(), 1);

    fireAndForget(call->end(), u"test"_s);
    turn();
    EXPECT_EQ(agent->rendererCount(), 0);
    EXPECT_EQ(microphone->rendererCount(), 0);
    // The levels go back to zero along with the taps; otherwise the meter would stand at the last
    // value it heard.
    EXPECT_EQ(call->levels().agent(), 0.0F);
    EXPECT_EQ(call->levels().user(), 0.0F);
}

TEST_F(TuvoCallSessionTest, TracksThatComeLateAreTappedAtTheNextModeChange)
{
    auto call = makeSession();
    ScriptedVoiceConversation &conversation = goLive(*call);
    // By 11 s the session has given up looking for tracks by itself, so the further second below
    // taps nothing and only a mode change makes it look again.
    clock.advance(11s);
    auto agent = std::make_shared<VoiceAudioTrack>();
    auto microphone = std::make_shared<VoiceAudioTrack>();
    conversation.setTracks(agent, microphone);
    clock.advance(1s);
    EXPECT_EQ(agent->rendererCount(), 0);
    conversation.setMode(u"speaking"_s);
    EXPECT_EQ(agent->rendererCount(), 1);
    EXPECT_EQ(microphone->rendererCount(), 1);
}

} // namespace
} // namespace quorvel::test
