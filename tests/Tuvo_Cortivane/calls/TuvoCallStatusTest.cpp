/*
 * Feeds hand-built call signals to TuvoCallStatus and compares the mood, the status line and the
 * closing actions it returns; no session, clock or event loop takes part. For a live call the rows
 * fix an order: saved wins over searching, searching over speaking, speaking over thinking and
 * thinking over muted, while typing also wins over muted. An ended call ignores its flags, and a
 * failed one shows the text of its failure.
 */
#include "TuvoCallStatus.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Action = TuvoCallEndAction;

TuvoCallSignals live()
{
    // Only the phase is given, so the flags keep their defaults; the Listening row relies on all
    // of them being off.
    return {TuvoCallPhase::live()};
}

struct StatusCase
{
    const char *name;
    TuvoCallSignals call;
    bool typing;
    EchoSphereMood mood;
    QString status;
};

// Takes the signals by value and returns the changed copy, so a row can set flags by name inside
// its initializer. The plain function pointer accepts only lambdas without captures.
TuvoCallSignals with(TuvoCallSignals call, void (*change)(TuvoCallSignals &))
{
    change(call);
    return call;
}

class TuvoCallStatusTest : public testing::TestWithParam<StatusCase>
{
};

TEST_P(TuvoCallStatusTest, MoodAndStatusLine)
{
    // Mood and status line are checked on the same input, so a row also shows that the sphere and
    // the text agree.
    const StatusCase &c = GetParam();
    EXPECT_EQ(TuvoCallStatus::sphereMood(c.call, c.typing), c.mood);
    EXPECT_EQ(TuvoCallStatus::statusLine(c.call, c.typing), c.status);
}

// Connecting is tried with typing on and still reads as calling, because the typing text belongs
// to a live call. Busy and other failures pass their own message through unchanged, while
// noBridge, signedOut and microphoneDenied have fixed texts. The calling text ends in the single
// character U+2026, so three dots would not match.
INSTANTIATE_TEST_SUITE_P(
    Phases, TuvoCallStatusTest,
    testing::Values(
        StatusCase{"Idle", {TuvoCallPhase::idle()}, false, EchoSphereMood::thinking, u"Calling\u2026"_s},
        StatusCase{"Connecting", {TuvoCallPhase::connecting()}, true, EchoSphereMood::thinking, u"Calling\u2026"_s},
        StatusCase{"Ended", {TuvoCallPhase::ended()}, false, EchoSphereMood::resting, u"Call ended"_s},
        StatusCase{"Listening", live(), false, EchoSphereMood::listening, u"Listening"_s},
        StatusCase{"Typing", live(), true, EchoSphereMood::resting, u"Your mic is off while you type"_s},
        StatusCase{"Muted", with(live(), [](TuvoCallSignals &c) { c.isMuted = true; }), false, EchoSphereMood::resting,
                   u"Muted"_s},
        // Typing is told before muting: the muted flag is what typing itself set.
        StatusCase{"TypingWhileMuted", with(live(), [](TuvoCallSignals &c) { c.isMuted = true; }), true,
                   EchoSphereMood::resting, u"Your mic is off while you type"_s},
        StatusCase{"SearchingBeatsSpeaking",
                   with(live(), [](TuvoCallSignals &c) { c.agentSearching = c.agentSpeaking = c.agentThinking = true; }),
                   true, EchoSphereMood::searching, u"Searching"_s},
        StatusCase{"SavedBeatsAll",
                   with(live(), [](TuvoCallSignals &c) { c.justSaved = c.agentSearching = c.agentSpeaking = true; }),
                   false, EchoSphereMood::saved, u"Saved"_s},
        StatusCase{"SpeakingBeatsThinking", with(live(), [](TuvoCallSignals &c) { c.agentSpeaking = c.agentThinking = true; }),
                   false, EchoSphereMood::speaking, u"Speaking"_s},
        StatusCase{"ThinkingWhileMuted", with(live(), [](TuvoCallSignals &c) { c.agentThinking = c.isMuted = true; }),
                   false, EchoSphereMood::thinking, u"Thinking"_s},
        // Agent flags left over from a live call do not reach an ended one.
        StatusCase{"EndedIgnoresFlags", {TuvoCallPhase::ended(), true, true, true, true, true}, true, EchoSphereMood::resting,
                   u"Call ended"_s},
        StatusCase{"Busy", {TuvoCallPhase::failed(TuvoCallFailure::busy(u"Finish the recording first, then call Tuvo."_s))},
                   false, EchoSphereMood::resting, u"Finish the recording first, then call Tuvo."_s},
        StatusCase{"Other", {TuvoCallPhase::failed(TuvoCallFailure::other(u"Tuvo couldn't connect."_s)), false, true},
                   false, EchoSphereMood::resting, u"Tuvo couldn't connect."_s},
        StatusCase{"NoBridge", {TuvoCallPhase::failed(TuvoCallFailure::noBridge())}, false, EchoSphereMood::resting,
                   u"Turn on Claude Code in Settings first, so Tuvo can reach your chats."_s},
        StatusCase{"SignedOut", {TuvoCallPhase::failed(TuvoCallFailure::signedOut())}, false, EchoSphereMood::resting,
                   u"You're signed out. Sign in to Tuvo again."_s},
        StatusCase{"MicrophoneDenied", {TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied())}, false,
                   EchoSphereMood::resting,
                   u"Tuvo can't hear you. Allow the microphone for Tuvo Cortivane in your sound settings."_s}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

TEST(TuvoCallEndActionsTest, EachPhaseOffersItsActions)
{
    const struct
    {
        TuvoCallPhase phase;
        // Order counts, since QList compares item by item: close comes first wherever there are
        // actions. Only busy and other failures, and an ended call, offer callAgain; noBridge and
        // microphoneDenied lead to what has to be changed first, and signedOut offers close alone.
        QList<Action> actions;
    } cases[] = {
        {TuvoCallPhase::idle(), {}},
        {TuvoCallPhase::connecting(), {}},
        {TuvoCallPhase::live(), {}},
        {TuvoCallPhase::ended(), {Action::close, Action::callAgain}},
        {TuvoCallPhase::failed(TuvoCallFailure::busy(u"busy"_s)), {Action::close, Action::callAgain}},
        {TuvoCallPhase::failed(TuvoCallFailure::other(u"other"_s)), {Action::close, Action::callAgain}},
        {TuvoCallPhase::failed(TuvoCallFailure::noBridge()), {Action::close, Action::settings}},
        {TuvoCallPhase::failed(TuvoCallFailure::signedOut()), {Action::close}},
        {TuvoCallPhase::failed(TuvoCallFailure::microphoneDenied()), {Action::close, Action::allowMicrophone}},
    };
    // The rows have no names, so the phase kind is printed on a mismatch. EXPECT lets the
    // remaining rows run after one fails.
    for (const auto &c : cases)
        EXPECT_EQ(TuvoCallStatus::endActions(c.phase), c.actions) << toString(c.phase.kind).toStdString();
}

} // namespace
} // namespace quorvel
