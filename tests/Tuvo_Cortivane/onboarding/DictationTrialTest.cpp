/*
 * Runs practice dictations through the real coordinator with a scripted recorder and a manual
 * clock. An active try-out installs itself as the coordinator's sink, so the recognised words end
 * in its phase and not in the list of inserts that stands for the front window. Only one try-out
 * can own the sink, the last one activated, and much of what is tested is what happens to sink and
 * take when one is deactivated.
 */
#include "ManualClock.h"
#include "EventWait.h"
#include "ScriptedDictation.h"

#include "dictation/DictationCoordinator.h"
#include "onboarding/trials/DictationTrial.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;

// The practice dictation over the app's dictation coordinator, in virtual time.
class DictationTrialTest : public ::testing::Test
{
protected:
    // Press, record for `seconds`, press again, and let the words arrive.
    void dictate(double seconds)
    {
        // The same toggle starts and stops a take. The second one must wait for the listening
        // phase, and the length is set in between because the recorder is still running then.
        coordinator.toggle();
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
        recorder.duration = seconds;
        coordinator.toggle();
        ASSERT_TRUE(waitUntil([&] { return !DictationCoordinator::isBusy(coordinator.phase()); }, 5000));
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    ScriptedDictation scripted{clock};
    // These are references into scripted, so it has to be declared before them, and the clock
    // before it.
    InstantRecorder &recorder = scripted.recorder;
    DictationCoordinator &coordinator = scripted.coordinator;
    QString &spoken = scripted.spoken;
    bool &nothingHeard = scripted.nothingHeard;
    QStringList &inserts = scripted.inserts;
};

TEST_F(DictationTrialTest, APracticeDictationFillsTheTrialNotTheFrontWindow)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    // A repeated activation must act like a single one: the one deactivate below still removes the
    // sink.
    trial.activate();
    int changes = 0;
    // Connected after activation, so only the changes of the dictation itself are counted.
    QObject::connect(&trial, &DictationTrial::phaseChanged, [&] { ++changes; });

    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    EXPECT_EQ(trial.phase(), DictationTrialPhase::listening(0));
    recorder.duration = 2.9;
    // The tick makes the trial read the recorder's length again, and the fraction is dropped.
    clock.advance(DictationTrial::secondsTick);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::listening(2)) << "2.9 s shows 2 seconds";
    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return trial.phase().isInserted(); }, 5000));

    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken));
    EXPECT_TRUE(inserts.isEmpty()) << "nothing typed into the window in front";
    coordinator.setPhase(Phase::idle);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken)) << "the result stays when the coordinator settles";
    EXPECT_EQ(changes, 4) << "listening(0), listening(2), transcribing, inserted: one signal per real change";

    trial.deactivate();
    EXPECT_FALSE(coordinator.trialSink);
    dictate(2);
    EXPECT_EQ(inserts, QStringList{spoken}) << "after the try-out, dictation types into the front window again";
    EXPECT_EQ(trial.phase(), DictationTrialPhase::inserted(spoken));
}

TEST_F(DictationTrialTest, FailuresShowTheirSentences)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    // The take runs as usual but yields no words, so the try-out has to end in its failed phase.
    nothingHeard = true;
    dictate(2);
    EXPECT_EQ(trial.phase(), DictationTrialPhase::failed(QStringLiteral("Nothing heard. Try once more, a little closer to the mic.")));

    nothingHeard = false;
    coordinator.setPhase(Phase::idle);
    EXPECT_EQ(trial.phase().kind(), DictationTrialPhase::Kind::failed) << "the failure stays when the coordinator settles";
}

TEST_F(DictationTrialTest, DeactivatingOneTryOutLeavesAnotherTryOutsSink)
{
    DictationTrial first(coordinator, clock);
    DictationTrial second(coordinator, clock);
    first.activate();
    second.activate();
    // The second activation took the sink over, so this must not clear it. If it did, the words
    // dictated next would go to the inserts.
    first.deactivate();
    ASSERT_TRUE(coordinator.trialSink) << "the second try-out still owns the sink";
    dictate(2);
    EXPECT_TRUE(inserts.isEmpty()) << "the practice words never reach another program";
    EXPECT_EQ(second.phase(), DictationTrialPhase::inserted(spoken));
    second.deactivate();
    EXPECT_FALSE(coordinator.trialSink);
}

// The beat is left (Next, Skip, another step) while its take still records: the take goes with it, since with the
// sink gone its words would be typed into whatever window is in front. A dictation the try-out does not own runs on.
TEST_F(DictationTrialTest, LeavingThePracticeEndsItsTakeRatherThanTypingIt)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    trial.startFromButton();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    recorder.duration = 3;
    trial.deactivate();
    EXPECT_EQ(coordinator.phase(), Phase::idle) << "the practice take ends with the practice";
    EXPECT_FALSE(coordinator.trialSink);
    // Moves past the automatic stop, the point at which a take still running would finish and
    // deliver its words.
    clock.advance(DictationCoordinator::autoStopAfter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inserts.isEmpty()) << "the practice take was typed into the front window";

    DictationTrial owner(coordinator, clock);
    DictationTrial other(coordinator, clock);
    // Activated first on purpose: the owner then takes the sink from it, and its own deactivation
    // below must leave the owner's take running.
    other.activate();
    owner.activate();
    owner.startFromButton();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    other.deactivate();
    EXPECT_EQ(coordinator.phase(), Phase::listening) << "a try-out that no longer owns the sink leaves the take alone";
    owner.deactivate();
    EXPECT_EQ(coordinator.phase(), Phase::idle);

    // No try-out attached: the user's own dictation is none of its business.
    coordinator.toggle();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    // This try-out was deactivated long before, and nobody holds the sink. Deactivating it once
    // more must not cancel a take that the user started.
    trial.deactivate();
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    // Ends the take so that the test leaves no dictation running.
    coordinator.cancel();
}

TEST_F(DictationTrialTest, StartFromButtonOnlyWhenNothingRunsAndDemoStatesStayPut)
{
    DictationTrial trial(coordinator, clock);
    trial.activate();
    trial.startFromButton();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == Phase::listening; }, 5000));
    // The hint is part of the coordinator's state for a take started with the button.
    EXPECT_EQ(coordinator.listeningHint(), QStringLiteral("release to insert"));
    trial.startFromButton();
    EXPECT_EQ(coordinator.phase(), Phase::listening) << "a second press of the button does not stop it";
    coordinator.cancel();

    // Naming a state pins the try-out to it: it shows the sample sentence without any dictation,
    // and the coordinator's phase changes below do not move it.
    DictationTrial demo(coordinator, clock, QStringLiteral("inserted"));
    demo.activate();
    EXPECT_EQ(demo.phase(), DictationTrialPhase::inserted(DictationTrial::sampleSentence));
    coordinator.setPhase(Phase::idle);
    coordinator.setPhase(Phase::transcribing);
    EXPECT_EQ(demo.phase(), DictationTrialPhase::inserted(DictationTrial::sampleSentence));
    trial.deactivate();
    demo.deactivate();
}

} // namespace
} // namespace quorvel::test
