/*
 * Puts a coordinator through live meetings on a virtual clock and checks what ends a meeting
 * without a user's stop: the recording limit, and a wait for system audio that never comes. A test
 * starts a meeting, moves time with recordSeconds or runFor, then reads the phase, the
 * notifications, the alert count and the store. The stop note and the demo switches are driven by
 * direct calls on the coordinator. The wait depends on a stored preference, so a test that sets
 * it, or whose meeting hears audio, changes how long later waits last.
 */
#include "VoiceCaptureCoordinatorFixture.h"

#include "meetings/MeetingRecordingLimit.h"

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using PhaseState = VoiceCaptureCoordinator::PhaseState;

namespace {

using MeetingSafeguardsTest = VoiceCaptureCoordinatorTest;

// A meeting that receives audio every second of virtual time.
class MeetingLimitTest : public VoiceCaptureCoordinatorTest
{
protected:
    // Advances whole seconds with a second of audio before each.
    void recordSeconds(int seconds)
    {
        // The phase is tested before each second, so a count that runs past the limit doesn't feed
        // audio into a meeting that has already stopped. Events are processed after the clock
        // moves, so work queued by that second is done before the next test of the phase.
        for (int second = 0; second < seconds && phase() == PhaseState::recording; ++second) {
            deliverMeetingSecond();
            clock.advance(1s);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(MeetingLimitTest, WarnsOnceBeforeTheLimitThenStopsQueuesAndNotes)
{
    // The rule's own numbers (14280 s, 14400 s) are checked where it lives; here a short limit runs through.
    notetaker.setMaxRecordingSeconds(125);
    startLiveMeeting();
    // The warning is due two minutes before the end, at 125 - 120 = 5 s. After 4 s there are 121 s
    // left and nothing is shown; after 6 s there are 119 s left.
    recordSeconds(4);
    EXPECT_TRUE(notificationCenter.added.isEmpty()) << "not yet inside the last two minutes";
    recordSeconds(2);
    settle();
    ASSERT_EQ(notificationCenter.added.size(), 1);
    const NotificationRequest &warning = notificationCenter.added.first();
    EXPECT_EQ(warning.identifier, QStringLiteral("notetaker.recording-limit"));
    EXPECT_EQ(warning.content.title, QStringLiteral("Meeting recording stops in 2 minutes"));
    EXPECT_EQ(warning.content.body, MeetingRecordingLimit::warningBody(125));
    EXPECT_TRUE(warning.content.playsSound);
    EXPECT_EQ(warning.trigger, std::nullopt) << "shown at once";

    // 6 + 118 = 124 s, one second short of the limit; the single second after that reaches it.
    recordSeconds(118);
    EXPECT_EQ(phase(), PhaseState::recording) << "just under the limit";
    recordSeconds(1);
    EXPECT_EQ(phase(), PhaseState::uploading) << "stopped like a user's stop";
    // The note counts whole hours rounded down, so 125 s reads as 0, 5400 s as 1 and 14400 s as 4.
    EXPECT_EQ(coordinator->lastStopNote(), QStringLiteral("Stopped at the 0-hour limit — saved"));
    ASSERT_TRUE(runUntil([this] { return phase() == PhaseState::idle; }));
    EXPECT_EQ(notificationCenter.added.size(), 1) << "one warning only";
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_NEAR(store->all().first().durationSeconds, 125, 0.1);

    // The note stays six seconds after the phase returned to idle.
    EXPECT_TRUE(coordinator->lastStopNote());
    clock.advance(5900ms);
    EXPECT_TRUE(coordinator->lastStopNote());
    // 5.9 s and 150 ms make 6.05 s, just past the life of the note.
    clock.advance(150ms);
    EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);
}

TEST_F(MeetingLimitTest, NoLimitOrARefusedNotificationChangesNothingButTheWarning)
{
    // Zero means no limit: 30 s of recording bring neither a stop nor a warning.
    notetaker.setMaxRecordingSeconds(0);
    startLiveMeeting();
    recordSeconds(30);
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_TRUE(notificationCenter.added.isEmpty());

    // The limit is read every tick; without permission the stop still comes.
    notificationCenter.status = NotificationAuthorizationStatus::denied;
    notificationCenter.grants = false;
    notetaker.setMaxRecordingSeconds(40);
    // The 30 s already recorded count: 30 + 9 = 39 s is under the limit of 40, and the next two
    // seconds cross it. With 40 s the whole meeting lies inside the last two minutes, so a warning
    // would be due if permission allowed it.
    recordSeconds(9);
    EXPECT_EQ(phase(), PhaseState::recording);
    recordSeconds(2);
    settle();
    EXPECT_NE(phase(), PhaseState::recording);
    EXPECT_TRUE(notificationCenter.added.isEmpty());
}

TEST_F(MeetingSafeguardsTest, TheStopNoteLivesUntilSixSecondsAfterIdleOrTheNextCapture)
{
    QSignalSpy notes(coordinator.get(), &VoiceCaptureCoordinator::lastStopNoteChanged);
    coordinator->limitReachedStop(5400);
    EXPECT_EQ(coordinator->lastStopNote(), QStringLiteral("Stopped at the 1-hour limit — saved"));
    // The phase is already idle here, so the six seconds run from the moment the note is set.
    clock.advance(6s);
    EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);
    // One change for setting the note and one for clearing it.
    EXPECT_EQ(notes.count(), 2);

    // Shown while a stop runs: cleared six seconds after the queueing ends.
    coordinator->setPhase(VoiceCaptureCoordinator::Phase::uploading());
    coordinator->limitReachedStop(14400);
    // Longer than six seconds on purpose: while the phase is uploading the countdown hasn't begun,
    // so the note must still be there.
    clock.advance(10s);
    EXPECT_EQ(coordinator->lastStopNote(), QStringLiteral("Stopped at the 4-hour limit — saved"));
    coordinator->setPhase(VoiceCaptureCoordinator::Phase::idle());
    clock.advance(5s);
    EXPECT_TRUE(coordinator->lastStopNote());
    // A new note restarts the six seconds.
    coordinator->limitReachedStop(14400);
    // Ten seconds have passed since idle, so the first countdown would have cleared the note by
    // now. Only the restarted one keeps it, and it ends one second later.
    clock.advance(5s);
    EXPECT_TRUE(coordinator->lastStopNote());
    clock.advance(1s);
    EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);

    // A failed queueing or a new capture replaces it at once.
    for (const auto &next : {VoiceCaptureCoordinator::Phase::error(QStringLiteral("Couldn't queue the recording: disk")),
                             VoiceCaptureCoordinator::Phase::recording()}) {
        coordinator->setPhase(VoiceCaptureCoordinator::Phase::uploading());
        coordinator->limitReachedStop(14400);
        coordinator->setPhase(next);
        EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);
        coordinator->setPhase(VoiceCaptureCoordinator::Phase::idle());
        // Going idle again must not bring the replaced note back, nor may a leftover countdown do
        // so.
        clock.advance(10s);
        EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);
    }
}

TEST_F(MeetingSafeguardsTest, TheFirstMeetingWaitsNinetySecondsForSystemAudioThenGivesUp)
{
    startLiveMeeting();
    // With no value stored, no meeting is known to have received system audio, which selects the
    // long wait of 90 s.
    EXPECT_EQ(preferences.boolValue(VoiceCaptureCoordinator::capturedSystemAudioKey), std::nullopt);
    // One half-second step short of 90 s; the next step completes the wait.
    runFor(89500ms, 500ms);
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_EQ(surfaces.noAudioAlerts, 0);
    runFor(500ms, 500ms);
    EXPECT_EQ(phase(), PhaseState::idle);
    // Giving up has to undo all that the start took: the engine, the held activity and the panel.
    // The idle phase alone would not show that one of them was left behind.
    EXPECT_FALSE(coordinator->isMeeting());
    EXPECT_FALSE(engine->isRecording());
    EXPECT_FALSE(coordinator->engineLive());
    EXPECT_FALSE(activityHeld());
    EXPECT_FALSE(surfaces.panelVisible);
    EXPECT_EQ(surfaces.noAudioAlerts, 1);
    EXPECT_TRUE(store->all().isEmpty()) << "nothing is queued";
}

TEST_F(MeetingSafeguardsTest, PausedAndRebuildingTimeDoNotCountTowardsTheWait)
{
    // Selects the short wait of 5 s, so the 60 s of pause and 20 s of rebuilding below would each
    // end the meeting if they counted.
    preferences.setBool(VoiceCaptureCoordinator::capturedSystemAudioKey, true);
    startLiveMeeting();
    runFor(2s, 500ms);
    engine->setPaused(true);
    EXPECT_TRUE(coordinator->isPaused());
    runFor(60s, 500ms);
    engine->setPaused(false);
    EXPECT_EQ(phase(), PhaseState::recording) << "2 s counted so far";

    // A rebuild that keeps failing is retried every 3 s: none of that counts.
    soundSystem.setBuildFailure(CaptureGraphError(CaptureGraphFailure::noOutputDevice));
    engine->scheduleGraphRebuild(true);
    // Lets the scheduled rebuild run and fail, so that the engine is in its retry state when the
    // time is moved on.
    settle();
    ASSERT_TRUE(engine->isRebuilding());
    runFor(20s, 500ms);
    EXPECT_EQ(phase(), PhaseState::recording);
    soundSystem.setBuildFailure(std::nullopt);
    ASSERT_TRUE(runUntil([this] { return !engine->isRebuilding(); }, 5s));
    // The wait resumes when the rebuild succeeds: 2 of the 5 s were used before the pause, which
    // leaves at most 3.
    const QDateTime rebuilt = clock.now();
    ASSERT_TRUE(runUntil([this] { return phase() != PhaseState::recording; }, 5s));
    const qint64 waited = rebuilt.msecsTo(clock.now());
    EXPECT_LE(waited, 3000) << "the last 3 of the 5 s";
    EXPECT_EQ(surfaces.noAudioAlerts, 1);
}

TEST_F(MeetingSafeguardsTest, AudioArrivingEndsTheWatchAndShortensLaterWaits)
{
    startLiveMeeting();
    runFor(30s, 500ms);
    deliverMeetingSecond();
    runFor(1s, 250ms);
    EXPECT_EQ(preferences.boolValue(VoiceCaptureCoordinator::capturedSystemAudioKey), true);
    // Well past the 90 s that applied when this meeting began, so a watch still running would have
    // ended it.
    runFor(120s, 1s);
    EXPECT_EQ(phase(), PhaseState::recording) << "audio came: the watch ended";
    stopAndSettle();
    ASSERT_EQ(phase(), PhaseState::idle);

    startLiveMeeting();
    runFor(4500ms, 500ms);
    EXPECT_EQ(phase(), PhaseState::recording);
    runFor(500ms, 500ms);
    EXPECT_EQ(phase(), PhaseState::idle) << "5 s once a meeting has received audio";
    EXPECT_EQ(surfaces.noAudioAlerts, 1);
}

TEST_F(MeetingSafeguardsTest, AnEarlierMeetingsWatchesLeaveTheNextMeetingAlone)
{
    notetaker.setMaxRecordingSeconds(200);
    startLiveMeeting();
    // Cancelled 5 s before its wait is over. Were its watch to survive, it would fire 5 s into the
    // second meeting, long before the 80 s checked below.
    runFor(85s, 500ms);
    coordinator->cancelCapture();
    startLiveMeeting();
    runFor(80s, 500ms);
    EXPECT_EQ(phase(), PhaseState::recording) << "the second meeting has its own 90 s";
    EXPECT_EQ(surfaces.noAudioAlerts, 0);
    EXPECT_TRUE(notificationCenter.added.isEmpty());
    // 80 + 10 = 90 s of the second meeting's own time, and the single alert belongs to it.
    runFor(10s, 500ms);
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_EQ(surfaces.noAudioAlerts, 1);
}

TEST_F(MeetingSafeguardsTest, DemoSwitchesShowTheirStatesWithoutRecording)
{
    // The first entry takes the place of the program name, as in a real argument list.
    coordinator->runDemoSwitches({QStringLiteral("tuvo-cortivane"), QStringLiteral("--demo-silence-warning")});
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_TRUE(coordinator->isMeeting());
    EXPECT_EQ(coordinator->meetingTitle(), QStringLiteral("Design sync — silence demo"));
    EXPECT_TRUE(coordinator->isSilent());
    EXPECT_TRUE(recorder->isSilent());
    // The demo sets only what is displayed: the phase says recording while the engine stays off,
    // no panel is shown and no activity is held.
    EXPECT_FALSE(engine->isRecording());
    EXPECT_EQ(surfaces.panelShows, 0);
    EXPECT_FALSE(activityHeld());
    coordinator->cancelCapture();

    coordinator->runDemoSwitches({QStringLiteral("tuvo-cortivane"), QStringLiteral("--demo-stop-note")});
    EXPECT_EQ(coordinator->lastStopNote(), QStringLiteral("Stopped at the 4-hour limit — saved"));
    // The demo's note follows the same six-second rule as a real one.
    clock.advance(6s);
    EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);

    // Not a whole argument: nothing.
    coordinator->runDemoSwitches({QStringLiteral("tuvo-cortivane"), QStringLiteral("--demo-stop-note=1")});
    EXPECT_EQ(coordinator->lastStopNote(), std::nullopt);
}

} // namespace
