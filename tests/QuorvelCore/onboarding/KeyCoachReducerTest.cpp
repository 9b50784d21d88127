/*
 * Feeds short lists of key, hover, timeout and trial events through the coach reducer and checks
 * the state that comes out. run() starts from a fresh state for a beat and hands each result to
 * the next step, so the order of events matters, and expectState() compares the outcome with a
 * table row. A second test checks how the practice phases turn into the signals that the first one
 * feeds in.
 */
#include "onboarding/KeyCoachReducer.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using E = KeyCoachEvent;
using Sig = KeyCoachSignal;

KeyCoachState run(KeyCoachBeat beat, const QList<KeyCoachEvent> &events)
{
    KeyCoachState state(beat);
    for (const KeyCoachEvent &event : events)
        state = KeyCoachReducer::reduce(state, event);
    return state;
}

struct Expect
{
    KeyCoachStage stage;
    // Follows the key itself, not the stage: after a timeout the stage is waiting again, but this
    // stays true until a key up arrives. The island and meeting beats ignore keys and leave it
    // false.
    bool keyIsDown;
    std::optional<KeyCoachHint> hint;
    // Counts presses that start a try. A press from waiting, failed or delivered adds one; a press
    // during reacting does not, so pressing again to stop is not a second attempt.
    int attempts;
};

void expectState(const KeyCoachState &state, const Expect &expected, const char *name)
{
    // The checks sit in a shared helper, so a failure would point here whichever row caused it;
    // the trace adds the row's name to each message.
    SCOPED_TRACE(name);
    EXPECT_EQ(state.stage, expected.stage);
    EXPECT_EQ(state.keyIsDown, expected.keyIsDown);
    EXPECT_EQ(state.hint, expected.hint);
    EXPECT_EQ(state.attempts, expected.attempts);
}

TEST(KeyCoachReducerTest, TransitionsPerBeat)
{
    const auto hold = KeyCoachBeat::dictate(true);
    const auto toggle = KeyCoachBeat::dictate(false);
    struct Case
    {
        const char *name;
        KeyCoachBeat beat;
        QList<KeyCoachEvent> events;
        Expect expected;
    };
    // The hold threshold of 0.7 s is inclusive: a key up after 0.3 s goes back to waiting with
    // holdLonger, one after exactly 0.7 s stays pressed. A toggle beat has no such limit and stays
    // pressed after 0.1 s. An idle signal is ignored while pressed, before anything has engaged,
    // but takes a reacting or working state back to waiting.
    const QList<Case> cases{
        {"short hold", hold, {E::keyDown(), E::keyUp(0.3)}, {KeyCoachStage::waiting(), false, KeyCoachHint::holdLonger, 1}},
        {"exactly the threshold", hold, {E::keyDown(), E::keyUp(0.7)}, {KeyCoachStage::pressed(), false, std::nullopt, 1}},
        {"key held", hold, {E::keyDown()}, {KeyCoachStage::pressed(), true, std::nullopt, 1}},
        {"toggle short press", toggle, {E::keyDown(), E::keyUp(0.1)}, {KeyCoachStage::pressed(), false, std::nullopt, 1}},
        {"toggle engaged", toggle, {E::keyDown(), E::keyUp(0.1), E::signal(Sig::engaged(0))},
         {KeyCoachStage::reacting(0), false, std::nullopt, 1}},
        {"quick note engaged then pressed again", KeyCoachBeat::quickNote(),
         {E::keyDown(), E::keyUp(0.1), E::signal(Sig::engaged(3))}, {KeyCoachStage::reacting(3), false, KeyCoachHint::pressAgainToStop, 1}},
        {"another key down while reacting", KeyCoachBeat::quickNote(),
         {E::keyDown(), E::keyUp(0.1), E::signal(Sig::engaged(3)), E::keyDown()}, {KeyCoachStage::reacting(3), true, std::nullopt, 1}},
        {"timed out while reacting", hold, {E::keyDown(), E::signal(Sig::engaged(1)), E::pressTimedOut()},
         {KeyCoachStage::reacting(1), true, std::nullopt, 1}},
        {"timed out while pressed", hold, {E::keyDown(), E::pressTimedOut()},
         {KeyCoachStage::waiting(), true, KeyCoachHint::nothingHappened, 1}},
        {"idle while pressed", hold, {E::keyDown(), E::signal(Sig::idle())}, {KeyCoachStage::pressed(), true, std::nullopt, 1}},
        {"idle after hold-to-talk", hold, {E::keyDown(), E::signal(Sig::engaged(2)), E::keyUp(2.0), E::signal(Sig::idle())},
         {KeyCoachStage::waiting(), false, KeyCoachHint::holdLonger, 1}},
        {"idle after toggle", toggle, {E::keyDown(), E::signal(Sig::working()), E::signal(Sig::idle())},
         {KeyCoachStage::waiting(), true, std::nullopt, 1}},
        {"idle after quick note", KeyCoachBeat::quickNote(), {E::keyDown(), E::signal(Sig::engaged(1)), E::signal(Sig::idle())},
         {KeyCoachStage::waiting(), true, std::nullopt, 1}},
        {"island ignores keys", KeyCoachBeat::island(), {E::keyDown(), E::keyUp(0.1), E::keyDown()},
         {KeyCoachStage::waiting(), false, std::nullopt, 0}},
        {"island hovered", KeyCoachBeat::island(), {E::hovered()}, {KeyCoachStage::delivered(), false, std::nullopt, 0}},
        {"meeting ignores hover", KeyCoachBeat::meeting(), {E::hovered(), E::keyDown()}, {KeyCoachStage::waiting(), false, std::nullopt, 0}},
        {"retry after failure", hold, {E::keyDown(), E::signal(Sig::failed(QStringLiteral("no"))), E::keyUp(1.0), E::keyDown()},
         {KeyCoachStage::pressed(), true, std::nullopt, 2}},
        {"again after delivery", toggle, {E::keyDown(), E::signal(Sig::delivered()), E::keyUp(0.1), E::keyDown()},
         {KeyCoachStage::pressed(), true, std::nullopt, 2}},
        {"failure keeps its message", toggle, {E::signal(Sig::failed(QStringLiteral("m")))},
         {KeyCoachStage::failed(QStringLiteral("m")), false, std::nullopt, 0}},
    };
    for (const Case &c : cases)
        expectState(run(c.beat, c.events), c.expected, c.name);
    EXPECT_TRUE(run(KeyCoachBeat::island(), {E::hovered()}).isDelivered());
}

TEST(KeyCoachReducerTest, SignalsFromThePracticePhases)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(Sig::fromDictationPhase(DictationTrialPhase::listening(4)), Sig::engaged(4));
    EXPECT_EQ(Sig::fromDictationPhase(DictationTrialPhase::transcribing()), Sig::working());
    // The inserted text is dropped here, since delivered carries no payload, whereas failed keeps
    // its message.
    EXPECT_EQ(Sig::fromDictationPhase(DictationTrialPhase::inserted(QStringLiteral("x"))), Sig::delivered());
    EXPECT_EQ(Sig::fromDictationPhase(DictationTrialPhase::failed(QStringLiteral("m"))), Sig::failed(QStringLiteral("m")));
    EXPECT_EQ(Sig::fromDictationPhase(DictationTrialPhase::idle()), Sig::idle());
    EXPECT_EQ(Sig::fromQuickNotePhase(QuickNoteTrialPhase::recording(2)), Sig::engaged(2));
    EXPECT_EQ(Sig::fromQuickNotePhase(QuickNoteTrialPhase::saving()), Sig::working());
    // The quick note counts as delivered once processing begins, so processing and ready give the
    // same signal and the coach does not wait for the finished note.
    EXPECT_EQ(Sig::fromQuickNotePhase(QuickNoteTrialPhase::processing(id)), Sig::delivered());
    EXPECT_EQ(Sig::fromQuickNotePhase(QuickNoteTrialPhase::ready(id, {})), Sig::delivered());
    EXPECT_EQ(Sig::fromQuickNotePhase(QuickNoteTrialPhase::failed(QStringLiteral("m"))), Sig::failed(QStringLiteral("m")));
    // The flag selects hold or press for dictate; meeting has no such variant, so the true passed
    // for it must make no difference.
    EXPECT_EQ(KeyCoachBeat::from(OnboardingBeat::dictate, true), KeyCoachBeat::dictate(true));
    EXPECT_EQ(KeyCoachBeat::from(OnboardingBeat::meeting, true), KeyCoachBeat::meeting());
}

} // namespace
} // namespace quorvel::test
