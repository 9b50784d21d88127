#include "ManualClock.h"

#include "dictation/DictationCoordinator.h"
#include "onboarding/DictationTrial.h"
#include "onboarding/KeyCoach.h"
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
    void key(QEvent::Type type, int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, qtKey, modifiers, 0, keysym, 0);
        QCoreApplication::sendEvent(&window, &event);
        QCoreApplication::processEvents();
    }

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
    clock.advance(KeyCoachReducer::pressTimeout);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::waiting());
    EXPECT_EQ(coach.state().hint, KeyCoachHint::nothingHappened);
    key(QEvent::KeyRelease, Qt::Key_Super_L, 0xffeb, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(coach.state().keyIsDown);
    key(QEvent::KeyRelease, Qt::Key_Control, 0xffe3, Qt::ControlModifier);

    // Shift joins: Ctrl+Super+Shift is not the chord.
    key(QEvent::KeyPress, Qt::Key_Shift, 0xffe1, Qt::NoModifier);
    key(QEvent::KeyPress, Qt::Key_Control, 0xffe3, Qt::ShiftModifier);
    key(QEvent::KeyPress, Qt::Key_Super_L, 0xffeb, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(coach.state().attempts, 1);
}

TEST_F(KeyCoachTest, AStopEndsThePressTimerAndTheMeetingBeatWatchesNoKeys)
{
    preferences.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightOption"));
    coach.start(OnboardingBeat::dictate, FirstRunTrials{&trial, nullptr, nullptr}, true);
    key(QEvent::KeyPress, Qt::Key_Alt, 0xffea, Qt::NoModifier);
    EXPECT_TRUE(coach.triggerKeyIsDown()) << "Right Alt is the trigger";
    coach.stop();
    clock.advance(2s);
    EXPECT_EQ(coach.state().stage, KeyCoachStage::pressed()) << "a stopped coach's timer never fires";
    EXPECT_FALSE(coach.triggerKeyIsDown());

    coach.start(OnboardingBeat::meeting, FirstRunTrials{}, true);
    EXPECT_FALSE(coach.isWatchingKeys());
    key(QEvent::KeyPress, Qt::Key_Alt, 0xffea, Qt::NoModifier);
    EXPECT_EQ(coach.state(), KeyCoachState(KeyCoachBeat::meeting()));
}

TEST_F(KeyCoachTest, AReactionWithoutASeenPressPulsesOnceAndFrozenIgnoresEverything)
{
    DictationTrial demo(dictation, clock, QStringLiteral("listening"));
    coach.start(OnboardingBeat::dictate, FirstRunTrials{&demo, nullptr, nullptr}, false);
    EXPECT_FALSE(coach.pulse());
    demo.activate();
    EXPECT_EQ(coach.state().stage, KeyCoachStage::reacting(3));
    EXPECT_TRUE(coach.pulse()) << "the app reacted to a press the coach did not see";
    clock.advance(KeyCoach::pulseLength);
    EXPECT_FALSE(coach.pulse());

    coach.start(OnboardingBeat::dictate, FirstRunTrials{&trial, nullptr, nullptr}, true);
    coach.setFrozen(true);
    preferences.setString(QStringLiteral("dictation.triggerKey"), QStringLiteral("rightCommand"));
    key(QEvent::KeyPress, Qt::Key_Super_R, 0xffec, Qt::NoModifier);
    EXPECT_EQ(coach.state().attempts, 0);
    EXPECT_FALSE(coach.triggerKeyIsDown());
    coach.stop();
}

} // namespace
} // namespace quorvel::test
