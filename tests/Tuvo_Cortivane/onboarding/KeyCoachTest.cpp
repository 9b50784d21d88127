/*
 * Feeds hand-made key events to KeyCoach and checks how its state, hints and counters answer. Each
 * press goes straight to a plain window, and timeouts pass only when the manual clock is advanced,
 * so no test depends on keyboard focus or on real hold times. Most cases use the fixture's coach,
 * which is told that a trigger service is armed and therefore just watches. The last one builds
 * its own coach without such a service and follows a practice dictation from key press to inserted
 * words.
 */
#include "EventWait.h"
#include "ManualClock.h"
#include "ScriptedDictation.h"

#include "dictation/DictationCoordinator.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/island/KeyCoach.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The coach over keys given to one of our windows (as X delivers them: a modifier key's own press carries
// the modifiers held before it), in virtual time.
class KeyCoachTest : public ::testing::Test
{
protected:
    // sendEvent() delivers synchronously and needs no focus, so the window is never shown. The
    // keysym travels as the native virtual key, which tells right-hand keys from left-hand ones.
    // The modifiers are those held before the event: a release of Super still carries Meta.
    void key(QEvent::Type type, int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, qtKey, modifiers, 0, keysym, 0);
        QCoreApplication::sendEvent(&window, &event);
        QCoreApplication::processEvents();
    }

    // The coach is declared last and so destroyed first, before the trial, clock and preferences
    // it refers to.
    ManualClock clock;
    InMemoryPreferences preferences;
    DictationCoordinator dictation;
    DictationTrial trial{dictation, clock};
    QWindow window;
    KeyCoach coach{KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, nullptr}};
};

TEST_F(KeyCoachTest, TheQuickNoteChordIsOnePressAndATimeOutSaysNothingHappened)
{
    coach.start(OnboardingBeat::quickNote, FirstRunTrials{}, true);
    key(QEvent::KeyPress, Qt::Key_Control, 0xffe3, Qt::NoModifier);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::waiting());
    key(QEvent::KeyPress, Qt::Key_Super_L, 0xffeb, Qt::ControlModifier);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::pressed());
    EXPECT_EQ(coach.state().attempts, 1);
    // The keys are still held when the time runs out: the stage falls back to waiting, while
    // keyIsDown is cleared by the release that follows.
    clock.advance(KeyCoachReducer::pressTimeout);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::waiting());
    EXPECT_EQ(coach.state().hint, KeyCoachHint::nothingHappened);
    key(QEvent::KeyRelease, Qt::Key_Super_L, 0xffeb, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(coach.state().keyIsDown);
    key(QEvent::KeyRelease, Qt::Key_Control, 0xffe3, Qt::ControlModifier);

    // Shift joins: Super+Ctrl+Shift is not the chord.
    key(QEvent::KeyPress, Qt::Key_Shift, 0xffe1, Qt::NoModifier);
    key(QEvent::KeyPress, Qt::Key_Control, 0xffe3, Qt::ShiftModifier);
    key(QEvent::KeyPress, Qt::Key_Super_L, 0xffeb, Qt::ShiftModifier | Qt::ControlModifier);
    // The 1 is left from the first chord. Ctrl and Super went down again in the same order, and
    // Shift alone kept the press from counting as a second attempt.
    EXPECT_EQ(coach.state().attempts, 1);
}

TEST_F(KeyCoachTest, AStopEndsThePressTimerAndTheMeetingBeatWatchesNoKeys)
{
    preferences.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    coach.start(OnboardingBeat::dictate, FirstRunTrials{&trial, nullptr, nullptr}, true);
    key(QEvent::KeyPress, Qt::Key_Alt, 0xffea, Qt::NoModifier);
    EXPECT_TRUE(coach.triggerKeyIsDown()) << "Right Alt is the trigger";
    // Stopping forgets the held key but leaves the stage as it was, so a stage still at pressed
    // after the clock moves shows that no timeout ran.
    coach.stop();
    clock.advance(2s);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::pressed()) << "a stopped coach's timer never fires";
    EXPECT_FALSE(coach.triggerKeyIsDown());

    coach.start(OnboardingBeat::meeting, FirstRunTrials{}, true);
    EXPECT_FALSE(coach.isWatchingKeys());
    key(QEvent::KeyPress, Qt::Key_Alt, 0xffea, Qt::NoModifier);
    // Comparing the whole state with a fresh one shows that the start discarded the old pressed
    // stage and that the Alt press left no trace.
    EXPECT_EQ(coach.state(), KeyCoachState(KeyCoachBeat::meeting()));
}

TEST_F(KeyCoachTest, AReactionWithoutASeenPressPulsesOnceAndFrozenIgnoresEverything)
{
    DictationTrial demo(dictation, clock, QStringLiteral("listening"));
    coach.start(OnboardingBeat::dictate, FirstRunTrials{&demo, nullptr, nullptr}, false);
    EXPECT_FALSE(coach.pulse());
    // No key event is sent in this half. The coach learns of the reaction from the trial alone,
    // whose preset state is "listening".
    demo.activate();
    EXPECT_EQ(coach.state().stage, KeyCoachStage::reacting(3));
    EXPECT_TRUE(coach.pulse()) << "the app reacted to a press the coach did not see";
    clock.advance(KeyCoach::pulseLength);
    EXPECT_FALSE(coach.pulse());

    coach.start(OnboardingBeat::dictate, FirstRunTrials{&trial, nullptr, nullptr}, true);
    coach.setFrozen(true);
    preferences.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightCommand"));
    // Super_R is the key that rightCommand stands for, so the press matches the preference and the
    // freeze is what keeps it from counting.
    key(QEvent::KeyPress, Qt::Key_Super_R, 0xffec, Qt::NoModifier);
    EXPECT_EQ(coach.state().attempts, 0);
    EXPECT_FALSE(coach.triggerKeyIsDown());
    coach.stop();
}

TEST_F(KeyCoachTest, WithoutAnArmedTriggerServiceTheCoachDrivesThePracticeDictation)
{
    using Phase = DictationCoordinator::Phase;
    ScriptedDictation scripted(clock);
    DictationTrial practice(scripted.coordinator, clock);
    practice.activate();
    bool armed = false;
    // The lambda reads armed by reference, so the test can switch the service on later without a
    // new coach. The fixture's own coach is never started here and does not compete for the keys.
    KeyCoach fallback{KeyCoach::Services{clock, preferences, nullptr, [&] { return armed; }, nullptr}};
    preferences.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightCommand"));
    fallback.start(OnboardingBeat::dictate, FirstRunTrials{&practice, nullptr, nullptr}, true);
    const auto superR = [&](QEvent::Type type, Qt::KeyboardModifiers modifiers) { key(type, Qt::Key_Super_R, 0xffec, modifiers); };
    // The clock is virtual, but the dictation starts over turns of the event loop, so this has to
    // poll in real time up to a limit.
    const auto listening = [&] { return waitUntil([&] { return scripted.coordinator.phase() == Phase::listening; }, 5000); };

    // Hold to talk: the press starts the dictation, the release ends it and the words fill the try-out.
    superR(QEvent::KeyPress, Qt::NoModifier);
    ASSERT_TRUE(listening());
    EXPECT_EQ(scripted.coordinator.listeningHint(), QStringLiteral("release to insert"));
    scripted.recorder.duration = 2;
    // A hold of one virtual second, long enough to count as hold to talk instead of a press
    // released too soon.
    clock.advance(1s);
    superR(QEvent::KeyRelease, Qt::MetaModifier);
    ASSERT_TRUE(waitUntil([&] { return practice.phase().isInserted(); }, 5000));
    EXPECT_EQ(practice.phase(), DictationTrialPhase::inserted(scripted.spoken));
    EXPECT_TRUE(scripted.inserts.isEmpty()) << "nothing typed into the window in front";
    ASSERT_TRUE(waitUntil([&] { return fallback.state().stage == KeyCoachStage::delivered(); }, 5000));
    // The coordinator is still busy for a while after the words arrive. The next press has to wait
    // for it, or it would fall into the previous dictation.
    ASSERT_TRUE(waitUntil([&] { return !DictationCoordinator::isBusy(scripted.coordinator.phase()); }, 5000));

    // Another key joins the held trigger: a chord, so the dictation is dropped unheard.
    superR(QEvent::KeyPress, Qt::NoModifier);
    ASSERT_TRUE(listening());
    key(QEvent::KeyPress, Qt::Key_L, 0x6c, Qt::MetaModifier);
    // Checked without waiting: the drop happens while the L press is being delivered. The release
    // of Super that follows finds the trigger already let go.
    EXPECT_NE(scripted.coordinator.phase(), Phase::listening);
    EXPECT_FALSE(fallback.triggerKeyIsDown());
    superR(QEvent::KeyRelease, Qt::MetaModifier);
    ASSERT_TRUE(waitUntil([&] { return !DictationCoordinator::isBusy(scripted.coordinator.phase()); }, 5000));
    EXPECT_TRUE(scripted.inserts.isEmpty());

    // A stop while the key is held ends the dictation the coach began.
    superR(QEvent::KeyPress, Qt::NoModifier);
    ASSERT_TRUE(listening());
    // No release is sent after this stop, yet the later start() accepts a new press, so the held
    // key does not outlive a stop.
    fallback.stop();
    EXPECT_NE(scripted.coordinator.phase(), Phase::listening);
    ASSERT_TRUE(waitUntil([&] { return !DictationCoordinator::isBusy(scripted.coordinator.phase()); }, 5000));

    // With the trigger service armed, the service dictates; the coach only watches.
    armed = true;
    fallback.start(OnboardingBeat::dictate, FirstRunTrials{&practice, nullptr, nullptr}, true);
    // The phase is remembered instead of assumed to be idle, because a finished dictation may rest
    // in another phase that is not busy.
    const Phase settled = scripted.coordinator.phase();
    superR(QEvent::KeyPress, Qt::NoModifier);
    EXPECT_TRUE(fallback.triggerKeyIsDown());
    EXPECT_EQ(fallback.state().stage, KeyCoachStage::pressed());
    QCoreApplication::processEvents();
    EXPECT_EQ(scripted.coordinator.phase(), settled) << "no dictation of the coach's own";
    // The coach lets go of the practice trial before the trial is deactivated, so it does not
    // react to that change.
    fallback.stop();
    practice.deactivate();
}

} // namespace
} // namespace quorvel::test
