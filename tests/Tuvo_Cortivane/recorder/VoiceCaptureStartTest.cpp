/*
 * Starts voice notes and meetings on a VoiceCaptureCoordinator over fake microphones, a fake sound
 * system and recorded surfaces, and checks phase, error sentence, panel, beeps and held activity.
 * The usual path is to call the coordinator, check what must already be true when the call
 * returns, then let the pending start run with settle or runUntil and check how it ended. Failures
 * are scripted on the fakes before the start that should meet them, and a fault set on the
 * microphone stays until the test puts it right. Beep and panel counts add up over a whole test,
 * so later checks build on earlier ones.
 */
#include "VoiceCaptureCoordinatorFixture.h"

#include "EngineError.h"
#include "audio/AudioInput.h"
#include "audio/CaptureGraphHost.h"

#include <QtCore/QFile>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using PhaseState = VoiceCaptureCoordinator::PhaseState;

namespace {

using VoiceCaptureStartTest = VoiceCaptureCoordinatorTest;

TEST_F(VoiceCaptureStartTest, AVoiceNoteStartsRecordingAndGoesLiveOnceTheRecorderRuns)
{
    // The spy has to be in place before the toggle, because the change to recording is signalled
    // inside that call and counted before any waiting.
    QSignalSpy phases(coordinator.get(), &VoiceCaptureCoordinator::phaseChanged);
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    EXPECT_EQ(phase(), PhaseState::recording) << "recording at once, before the recorder answers";
    EXPECT_FALSE(coordinator->engineLive());
    EXPECT_EQ(phases.count(), 1);
    EXPECT_FALSE(coordinator->isMeeting());
    EXPECT_EQ(coordinator->captureFilesState().state, CaptureUploadQueue::CaptureFilesState::Case::recording);
    EXPECT_TRUE(coordinator->captureFilesState().files.isEmpty()) << "no file is known yet";
    EXPECT_EQ(surfaces.panelShows, 1);
    EXPECT_EQ(activityReasons, QStringList{QStringLiteral("Tuvo Cortivane recording in progress")});
    EXPECT_TRUE(activityHeld());

    // The recorder starts asynchronously, so engineLive turns true some time after the phase does.
    // An ASSERT is used because the lines below read the last recorder and its file.
    ASSERT_TRUE(runUntil([this] { return coordinator->engineLive(); }));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(coordinator->captureFilesState().files, QSet<QString>{recorder->currentURL()});
    EXPECT_EQ(surfaces.beeps, 0);
    EXPECT_EQ(activityReasons.size(), 1) << "one activity for one capture";

    // The derived values follow the recorder for a voice note.
    microphone.recorders.last()->power = -20;
    // The level set above reaches the coordinator only as time runs. The test pins no exact
    // mapping, only that a power of -20 gives a level above zero.
    runFor(1s);
    EXPECT_DOUBLE_EQ(coordinator->recordingDuration(), recorder->recordingDuration());
    EXPECT_GT(coordinator->audioLevel(), 0.0f);
    EXPECT_FALSE(coordinator->isPaused());
}

TEST_F(VoiceCaptureStartTest, AToggleBeforeTheRecorderRunsDiscardsSilentlyAndTheLateStartIsCancelled)
{
    // Nothing is awaited between the two calls, so the second one meets a capture in the recording
    // phase whose engine is not live. In that state a toggle discards; once the engine is live the
    // same toggle stops and queues the note.
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_TRUE(coordinator->errorMessage().isEmpty());
    EXPECT_FALSE(activityHeld());
    EXPECT_EQ(surfaces.panelHides, 1);

    // Up to here only the coordinator's own state was checked. The start still in flight has to
    // finish before it can be seen that its recorder was cancelled.
    settle();
    // Proves that a recorder was really made. Without it the check that nothing records would also
    // pass if the start had never reached the microphone.
    ASSERT_EQ(microphone.recorders.size(), 1) << "the start was under way";
    EXPECT_FALSE(recorder->isRecording()) << "the recorder that started late was cancelled";
    EXPECT_FALSE(QFile::exists(recorder->currentURL())) << "and its file deleted";
    EXPECT_FALSE(coordinator->engineLive());
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_TRUE(store->all().isEmpty()) << "nothing queued";
}

TEST_F(VoiceCaptureStartTest, AMeetingCancelledBeforeItsEngineRunsEndsTheEngineThatStartsLate)
{
    // A meeting start is also left in flight here, but it is ended by cancelCapture, which returns
    // to idle and clears the kind without waiting for the engine.
    coordinator->startMeeting(std::nullopt);
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_TRUE(coordinator->isMeeting());
    coordinator->cancelCapture();
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_FALSE(coordinator->isMeeting());

    settle();
    EXPECT_FALSE(engine->isRecording());
    // Counts graphs in the sound system as well as asking the engine, since an engine that lost
    // track of its graph could say it is not recording while the graph still ran.
    EXPECT_EQ(soundSystem.runningGraphCount(), 0) << "no orphan graph keeps recording";

    // A newer start after a stale one records normally.
    startLiveMeeting();
    // Whatever marks the first start as stale must not strike the second one. Exactly one running
    // graph also shows that the cancelled one did not come back.
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(soundSystem.runningGraphCount(), 1);
}

TEST_F(VoiceCaptureStartTest, BusyCapturesAndDictationsRefuseStartsWithOneBeep)
{
    startLiveVoiceNote();
    coordinator->startMeeting(std::nullopt);
    EXPECT_EQ(surfaces.beeps, 1);
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_FALSE(coordinator->isMeeting()) << "the voice note continues";
    EXPECT_TRUE(recorder->isRecording());
    // Leaves idle for the table below. The beep made above stays in the count, which is why the
    // loop compares with beepsBefore instead of with fixed totals.
    coordinator->cancelCapture();

    using Dictation = DictationCoordinator::Phase;
    // Dictation blocks a capture only while it is at work: listening, transcribing or inserting.
    // The finished phases, error included, let a start through just as idle does.
    const struct
    {
        Dictation dictation;
        bool blocks;
    } cases[] = {
        {Dictation::idle, false},        {Dictation::success, false},      {Dictation::copiedFallback, false},
        {Dictation::error, false},       {Dictation::listening, true},     {Dictation::transcribing, true},
        {Dictation::inserting, true},
    };
    for (const auto &c : cases) {
        // Both ways of starting are tried in each dictation phase. With transcribing, either one
        // must add one beep and stay idle; with success, either must add none and reach recording.
        for (const bool meeting : {false, true}) {
            dictation.setPhase(c.dictation);
            const int beepsBefore = surfaces.beeps;
            if (meeting)
                coordinator->startMeeting(std::nullopt);
            else
                coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
            settle();
            EXPECT_EQ(surfaces.beeps - beepsBefore, c.blocks ? 1 : 0) << int(c.dictation) << " meeting " << meeting;
            EXPECT_EQ(phase(), c.blocks ? PhaseState::idle : PhaseState::recording) << int(c.dictation);
            // A running capture is stopped whatever the dictation does.
            dictation.setPhase(Dictation::listening);
            // Dictation is listening by now, which would refuse a start but must not hinder a
            // cancel. In the blocked rows nothing runs, and the call has to leave idle as it is.
            coordinator->cancelCapture();
            EXPECT_EQ(phase(), PhaseState::idle);
        }
    }
}

// No sound server is not a refused microphone: the sentence says what to start.
TEST_F(VoiceCaptureStartTest, NoSoundServerSaysSoInsteadOfMicrophoneAccess)
{
    microphone.serverRunning = false;
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(phase(), PhaseState::error);
    // The sentence is spelled out here, while other tests take it from RecorderError, so a change
    // of its wording shows up in this test.
    EXPECT_EQ(coordinator->errorMessage(),
              QStringLiteral("Couldn't reach the sound server. Check that PulseAudio or PipeWire is running."));
    EXPECT_FALSE(activityHeld());

    // A server that answers but refuses the microphone keeps the microphone's sentence.
    microphone.serverRunning = true;
    // No cancel is needed in between: the phase is still error from the first attempt, and a
    // toggle from error begins a new start.
    microphone.available = false;
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(coordinator->errorMessage(), RecorderError::permissionDenied().sentence());
}

// A start that failed on the sound server or the microphone: its row goes once that answers again, without a new
// start; a failure of another cause stays for the user.
TEST_F(VoiceCaptureStartTest, AnErrorGoesOnceTheSoundServerOrMicrophoneAnswersAgain)
{
    // Each row breaks one thing and mends the same thing, so the microphone works again when the
    // next row, or the full-disk case after the loop, begins.
    const struct
    {
        const char *story;
        std::function<void(InMemoryAudioInput &)> fail;
        std::function<void(InMemoryAudioInput &)> mend;
        QString sentence;
    } cases[] = {
        {"no sound server", [](InMemoryAudioInput &m) { m.serverRunning = false; },
         [](InMemoryAudioInput &m) { m.serverRunning = true; }, RecorderError::soundServerUnavailable().sentence()},
        {"no microphone", [](InMemoryAudioInput &m) { m.available = false; },
         [](InMemoryAudioInput &m) { m.available = true; }, RecorderError::permissionDenied().sentence()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.story);
        c.fail(microphone);
        coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
        settle();
        ASSERT_EQ(phase(), PhaseState::error);
        ASSERT_EQ(coordinator->errorMessage(), c.sentence);
        // Three recheck intervals give the coordinator several chances to clear the message too
        // early while the cause is still there.
        runFor(VoiceCaptureCoordinator::errorCauseRecheck * 3, std::chrono::milliseconds(500));
        EXPECT_EQ(coordinator->errorMessage(), c.sentence) << "said while it still holds";

        c.mend(microphone);
        // The cause may be mended just after a recheck, which puts the next one almost a full
        // interval away, so two intervals are allowed. No toggle is made: the coordinator must
        // leave the error by itself.
        EXPECT_TRUE(runUntil([this] { return phase() == PhaseState::idle; }, VoiceCaptureCoordinator::errorCauseRecheck * 2))
            << "the notice outlived its cause";
        EXPECT_EQ(coordinator->errorMessage(), QString());
        EXPECT_FALSE(surfaces.panelVisible);
    }

    // Server and microphone both answer here, so a recheck that asked only about them would
    // wrongly clear this error. It comes last because it leaves the coordinator in the error
    // phase.
    microphone.createError = AudioError(AudioErrorKind::fileFailed, QStringLiteral("The disk is full."));
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    settle();
    ASSERT_EQ(coordinator->errorMessage(), QStringLiteral("The disk is full."));
    runFor(VoiceCaptureCoordinator::errorCauseRecheck * 3, std::chrono::milliseconds(500));
    EXPECT_EQ(phase(), PhaseState::error);
}

TEST_F(VoiceCaptureStartTest, StartFailuresShowTheirSentenceAndKeepThePanel)
{
    const QString microphoneSentence = RecorderError::permissionDenied().sentence();
    EXPECT_TRUE(microphoneSentence.startsWith(QStringLiteral("Microphone access denied.")));

    microphone.available = false;
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(phase(), PhaseState::error);
    EXPECT_EQ(coordinator->errorMessage(), microphoneSentence);
    EXPECT_FALSE(activityHeld());
    EXPECT_TRUE(surfaces.panelVisible) << "the panel shows the message";

    // From the error a toggle starts a new capture.
    microphone.available = true;
    microphone.createError = AudioError(AudioErrorKind::fileFailed, QStringLiteral("The disk is full."));
    // The recorder's failure may come back before the toggle returns (its worker can finish first), so the
    // phases are collected rather than read once.
    QList<PhaseState> phasesSeen;
    // The lambda writes to a local list, while the coordinator belongs to the fixture and outlives
    // the test body. It is therefore disconnected below, which also keeps the meeting starts out
    // of the list.
    const QMetaObject::Connection watch = QObject::connect(coordinator.get(), &VoiceCaptureCoordinator::phaseChanged,
                                                           coordinator.get(), [&] { phasesSeen << phase(); });
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    settle();
    QObject::disconnect(watch);
    // value(0) gives a default on an empty list, where first() would need an element. Recording
    // must come first even if the failure arrived inside the toggle.
    EXPECT_EQ(phasesSeen.value(0), PhaseState::recording);
    EXPECT_EQ(phase(), PhaseState::error);
    EXPECT_EQ(coordinator->errorMessage(), QStringLiteral("The disk is full."));

    // Meetings: a refused microphone reads like the recorder's; any other failure is the engine's sentence.
    microphone.createError.reset();
    // The same refusal has to read alike for both kinds of capture, so the first row reuses the
    // recorder's sentence. The second expects the text EngineError builds from the same graph
    // failure.
    const struct
    {
        CaptureGraphFailure failure;
        QString message;
    } meetingCases[] = {
        {CaptureGraphFailure::microphoneRefused, microphoneSentence},
        {CaptureGraphFailure::noOutputDevice,
         QString::fromUtf8(EngineError::fromGraphFailure(CaptureGraphError(CaptureGraphFailure::noOutputDevice, 0)).what())},
    };
    for (const auto &c : meetingCases) {
        // Set before the start, since the graph is built in the course of it. The second row
        // starts from the error the first one left, so startMeeting has to work from there too.
        soundSystem.setBuildFailure(CaptureGraphError(c.failure, 0));
        coordinator->startMeeting(std::nullopt);
        settle();
        EXPECT_EQ(phase(), PhaseState::error);
        EXPECT_EQ(coordinator->errorMessage(), c.message);
        EXPECT_TRUE(coordinator->isMeeting()) << "the kind stays with the error";
        EXPECT_FALSE(activityHeld());
    }

    // cancelCapture leaves an error without touching an engine.
    coordinator->cancelCapture();
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_FALSE(coordinator->isMeeting());
    EXPECT_FALSE(surfaces.panelVisible);
}

TEST_F(VoiceCaptureStartTest, RefusedSystemAudioDropsTheMeetingAndExplains)
{
    // Unlike the graph failures in the test above, this one must not end in the error phase: the
    // meeting is dropped to idle and the explanation goes out as an alert.
    soundSystem.setBuildFailure(CaptureGraphError(CaptureGraphFailure::systemAudioRefused, 1));
    coordinator->startMeeting(std::nullopt);
    settle();
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_TRUE(coordinator->errorMessage().isEmpty());
    EXPECT_FALSE(coordinator->isMeeting());
    EXPECT_FALSE(surfaces.panelVisible);
    EXPECT_EQ(surfaces.noAudioAlerts, 1);
    EXPECT_FALSE(activityHeld());
}

TEST_F(VoiceCaptureStartTest, TheCaptureIslandOrComposerShowingTheStateMeansNoPanel)
{
    // Either flag alone is enough to keep the panel away. The flag is set before the start, and
    // panelShows is never reset, so it stays 0 through two captures and reaches 1 only when both
    // flags are off.
    coordinator->setWidgetIsHandlingRecordingUI(true);
    startLiveVoiceNote();
    EXPECT_EQ(surfaces.panelShows, 0);
    coordinator->cancelCapture();

    coordinator->setWidgetIsHandlingRecordingUI(false);
    coordinator->setInlineWindowIsHandlingRecordingUI(true);
    startLiveVoiceNote();
    EXPECT_EQ(surfaces.panelShows, 0);
    coordinator->cancelCapture();

    coordinator->setInlineWindowIsHandlingRecordingUI(false);
    startLiveVoiceNote();
    EXPECT_EQ(surfaces.panelShows, 1);
}

// The island covered or the card's window minimised while a capture runs: the panel says it still records.
TEST_F(VoiceCaptureStartTest, TheSurfaceShowingARecordingGoingOutOfSightBringsThePanel)
{
    const struct
    {
        const char *name;
        bool island;
        bool card;
    } surfacesInSight[] = {{"island", true, false}, {"card", false, true}, {"both", true, true}};
    for (const auto &in : surfacesInSight) {
        SCOPED_TRACE(in.name);
        coordinator->setWidgetIsHandlingRecordingUI(in.island);
        coordinator->setInlineWindowIsHandlingRecordingUI(in.card);
        startLiveVoiceNote();
        // Taken after the start, so only the hiding steps count. For "both", losing the island
        // adds 0 and losing the card adds 1. For "island" the first step adds 1 and the second,
        // which changes nothing, must not add another.
        const int shows = surfaces.panelShows;
        coordinator->setWidgetIsHandlingRecordingUI(false);
        EXPECT_EQ(surfaces.panelShows - shows, in.card ? 0 : 1) << "the other surface still shows it";
        coordinator->setInlineWindowIsHandlingRecordingUI(false);
        EXPECT_EQ(surfaces.panelShows - shows, 1);
        EXPECT_TRUE(surfaces.panelVisible);
        coordinator->cancelCapture();
        settle();
        EXPECT_FALSE(surfaces.panelVisible);
    }
    // Idle: nothing records, nothing comes up.
    const int shows = surfaces.panelShows;
    coordinator->setWidgetIsHandlingRecordingUI(true);
    coordinator->setWidgetIsHandlingRecordingUI(false);
    EXPECT_EQ(surfaces.panelShows, shows);
}

TEST_F(VoiceCaptureStartTest, TheMeetingKeyWaitsForConsentAndThePrimerShowsOnce)
{
    // Makes this a first run: without these two keys neither the consent nor the primer counts as
    // done.
    preferences.remove(RecordingConsentGate::acknowledgedKey);
    preferences.remove(VoiceCaptureCoordinator::seenPrimerKey);
    coordinator->toggleCapture(false);
    settle();
    EXPECT_EQ(phase(), PhaseState::idle) << "nothing records before consent";
    EXPECT_TRUE(consent.isPresenting());

    // The waiting request goes on from here without a second key press, passing through the
    // primer, which is stored as seen, before the meeting records.
    consent.acknowledge();
    settle();
    EXPECT_EQ(surfaces.primers, 1);
    EXPECT_EQ(preferences.boolValue(VoiceCaptureCoordinator::seenPrimerKey), true);
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_TRUE(coordinator->isMeeting());
    EXPECT_EQ(coordinator->captureKind().context, std::nullopt) << "a hot-key meeting has no context";
    coordinator->cancelCapture();

    // Consent and primer are both on record now, so the same key leads straight to a meeting.
    coordinator->toggleCapture(false);
    settle();
    EXPECT_EQ(phase(), PhaseState::recording);
    EXPECT_EQ(surfaces.primers, 1) << "never shown twice";
}

TEST_F(VoiceCaptureStartTest, ACaptureStartedWhileThePrimerIsOpenWins)
{
    // Consent is left in place, so the start gets as far as the primer. The settlement has to
    // exist before startMeeting, because the primer waits on it until the test settles it.
    preferences.remove(VoiceCaptureCoordinator::seenPrimerKey);
    surfaces.holdPrimer = std::make_shared<Settlement<bool>>();
    coordinator->startMeeting(std::nullopt);
    settle();
    EXPECT_EQ(surfaces.primers, 1);
    EXPECT_EQ(phase(), PhaseState::idle) << "the meeting waits for the primer";

    startLiveVoiceNote();
    // Lets the waiting meeting go on after a voice note has begun. It must look at the phase again
    // after the wait, and it is then refused with a beep. A build count of 0 shows that no graph
    // was made, not even briefly.
    surfaces.holdPrimer->succeed(true);
    settle();
    EXPECT_FALSE(coordinator->isMeeting()) << "the voice note keeps recording";
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(surfaces.beeps, 1);
    EXPECT_EQ(soundSystem.buildCount(), 0);
}

} // namespace
