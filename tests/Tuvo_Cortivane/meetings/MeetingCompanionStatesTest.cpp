#include "ReadyTask.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "CompanionCaptureReading.h"
#include "MeetingCompanionPanelState.h"
#include "MeetingCompanionPillState.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;
using Phase = quorvel::test::StandInCaptureCoordinator::Phase;

namespace {

class MeetingCompanionStatesTest : public ::testing::Test
{
protected:
    MeetingCompanionStatesTest() { coordinator.isMeeting = true; }

    // Phase and pause are both set before the one publish, so a listener does not see the new
    // phase with the old pause flag.
    void set(Phase phase, bool paused = false)
    {
        coordinator.phase = phase;
        coordinator.isPaused = paused;
        coordinator.publish();
    }
    // The setup carries no session, and its clipboard reader answers at once with empty text. The
    // state keeps using the fixture's coordinator, so it must not outlive the fixture.
    std::unique_ptr<MeetingCompanionPanelState> panel()
    {
        MeetingCompanionPanelState::Setup setup;
        setup.coordinator = &coordinator;
        setup.readClipboardText = [] { return test::readyText({}); };
        return std::make_unique<MeetingCompanionPanelState>(std::move(setup));
    }

    test::StandInCaptureCoordinator coordinator;
};

} // namespace

TEST(CompanionElapsedText, CutsTowardZeroAndNeverFoldsIntoHours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Minutes keep growing past 59: 4503 s is 75 × 60 + 3, shown as 75:03, and 36000 s is 600:00.
    // Fractions are dropped, so 59.9 stays 0:59. Negative, infinite and not-a-number input gives
    // 0:00.
    const std::pair<double, const char *> cases[] = {
        {0, "0:00"},      {0.99, "0:00"},     {59.9, "0:59"}, {60, "1:00"},        {4503, "75:03"},
        {4503.999, "75:03"}, {36000, "600:00"}, {nan, "0:00"},  {infinity, "0:00"}, {-infinity, "0:00"}, {-5, "0:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(companionElapsedText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST_F(MeetingCompanionStatesTest, ThePanelFollowsThePhaseForItsDotControlsAndButtons)
{
    struct Case
    {
        Phase phase;
        bool paused;
        bool dotRed;
        bool controls;
        bool canDiscard;
        const char *pause;
        const char *stop;
    };
    // Pausing turns the dot off and changes the pause label, yet the meeting still counts as
    // recording. Discard is also allowed after an error, when neither the dot nor the recording
    // controls are on.
    const Case cases[] = {
        {Phase::recording, false, true, true, true, "Pause", "Stop & save"},
        {Phase::recording, true, false, true, true, "Resume", "Stop & save"},
        {Phase::uploading, false, false, false, false, "Pause", "Saving…"},
        {Phase::idle, false, false, false, false, "Pause", "Stop & save"},
        {Phase::error, false, false, false, true, "Pause", "Stop & save"},
    };
    const std::unique_ptr<MeetingCompanionPanelState> state = panel();
    for (const Case &c : cases) {
        set(c.phase, c.paused);
        SCOPED_TRACE(int(c.phase));
        EXPECT_EQ(state->dotRed(), c.dotRed);
        EXPECT_EQ(state->recording(), c.controls);
        EXPECT_EQ(state->canDiscard(), c.canDiscard) << "a meeting being saved cannot be discarded";
        // The expected labels are read as UTF-8 because "Saving…" holds a character outside
        // Latin-1.
        EXPECT_EQ(state->pauseLabel(), QString::fromUtf8(c.pause));
        EXPECT_EQ(state->stopLabel(), QString::fromUtf8(c.stop));
    }
}

TEST_F(MeetingCompanionStatesTest, TheTitleIsTheMeetingsOrMeeting)
{
    const std::unique_ptr<MeetingCompanionPanelState> state = panel();
    EXPECT_EQ(state->title(), QStringLiteral("Meeting"));
    coordinator.meetingTitle = QStringLiteral("Design sync");
    coordinator.publish();
    EXPECT_EQ(state->title(), QStringLiteral("Design sync"));
    // The coordinator still holds "Design sync" here, so the fallback comes from the meeting flag
    // and not from an empty title.
    coordinator.isMeeting = false;
    coordinator.publish();
    EXPECT_EQ(state->title(), QStringLiteral("Meeting")) << "a voice note has no meeting title";
}

TEST_F(MeetingCompanionStatesTest, TheWarningShowsOnlyWhileRecordingAndReconnectingComesFirst)
{
    struct Case
    {
        Phase phase;
        bool reconnecting;
        bool silent;
        const char *warning;
    };
    // Reconnecting wins when both flags are set. Outside the recording phase the flags are
    // ignored, even though the engine still reports them.
    const Case cases[] = {
        {Phase::recording, false, false, ""},
        {Phase::recording, false, true, "No audio for 2 min — check your mic"},
        {Phase::recording, true, false, "Reconnecting audio…"},
        {Phase::recording, true, true, "Reconnecting audio…"},
        {Phase::uploading, true, true, ""},
        {Phase::idle, true, true, ""},
        {Phase::error, false, true, ""},
    };
    const std::unique_ptr<MeetingCompanionPanelState> state = panel();
    int changes = 0;
    QObject::connect(state.get(), &MeetingCompanionPanelState::changed, [&] { ++changes; });
    for (const Case &c : cases) {
        set(c.phase);
        // Taken after set() has published, so the rise checked below can come only from the
        // engine's own publish. It is expected even in the cases where the warning stays empty.
        const int before = changes;
        coordinator.engine.isReconnecting = c.reconnecting;
        coordinator.engine.isSilent = c.silent;
        coordinator.engine.publish();
        EXPECT_GT(changes, before) << "the engine's changes are followed";
        EXPECT_EQ(state->warning(), QString::fromUtf8(c.warning)) << int(c.phase) << c.reconnecting << c.silent;
    }
}

TEST_F(MeetingCompanionStatesTest, PauseFlipsTheEnginesFlagOnlyWhileAMeetingRecords)
{
    const std::unique_ptr<MeetingCompanionPanelState> state = panel();
    set(Phase::uploading);
    state->togglePause();
    set(Phase::recording);
    // No publish follows this change, so togglePause() has to read the meeting flag when it is
    // called rather than rely on a remembered value.
    coordinator.isMeeting = false;
    state->togglePause();
    EXPECT_TRUE(coordinator.engine.pauseCalls.isEmpty()) << "not while saving, not for a voice note";

    coordinator.isMeeting = true;
    state->togglePause();
    coordinator.engine.isPaused = true;
    state->togglePause();
    EXPECT_EQ(coordinator.engine.pauseCalls, (QList<bool>{true, false}));
}

TEST_F(MeetingCompanionStatesTest, StopAndDiscardReachTheCoordinatorOnlyWhenAllowed)
{
    const std::unique_ptr<MeetingCompanionPanelState> state = panel();
    set(Phase::uploading);
    state->stop();
    state->discard();
    EXPECT_EQ(coordinator.toggles, 0);
    EXPECT_EQ(coordinator.cancels, 0) << "a discard while saving would save and upload the meeting anyway";
    set(Phase::recording);
    state->stop();
    state->discard();
    set(Phase::error);
    state->discard();
    EXPECT_EQ(coordinator.toggles, 1);
    // One discard came while recording and one after the error; the one tried while uploading is
    // not among them.
    EXPECT_EQ(coordinator.cancels, 2);
}

TEST_F(MeetingCompanionStatesTest, ThePillFollowsThePhaseAndThePause)
{
    struct Case
    {
        Phase phase;
        bool paused;
        bool dotRed;
        const char *word;
        bool canStop;
    };
    // The phase is looked at before the pause: a paused upload still says "Saving…" and a paused
    // error says "Meeting". Stop is offered in both recording cases, paused or not.
    const Case cases[] = {
        {Phase::recording, false, true, "Recording", true},  {Phase::recording, true, false, "Paused", true},
        {Phase::uploading, false, false, "Saving…", false}, {Phase::uploading, true, false, "Saving…", false},
        {Phase::idle, false, false, "Meeting", false},      {Phase::error, true, false, "Meeting", false},
    };
    MeetingCompanionPillState pill(&coordinator);
    for (const Case &c : cases) {
        set(c.phase, c.paused);
        SCOPED_TRACE(int(c.phase));
        EXPECT_EQ(pill.dotRed(), c.dotRed);
        EXPECT_EQ(pill.stateWord(), QString::fromUtf8(c.word));
        EXPECT_EQ(pill.canStop(), c.canStop);
    }
    int changes = 0;
    // Connected after the table has run, so the count covers only the duration updates below.
    QObject::connect(&pill, &MeetingCompanionPillState::changed, [&] { ++changes; });
    for (const auto &[seconds, text] : {std::pair{59.9, "0:59"}, std::pair{4503.0, "75:03"}}) {
        coordinator.recordingDuration = seconds;
        coordinator.publish();
        EXPECT_EQ(pill.elapsedText(), QString::fromLatin1(text));
    }
    EXPECT_GT(changes, 0);
    set(Phase::recording);
    // The phase was set back to recording just before, because the table ended in the error phase,
    // where the pill does not offer stop.
    pill.stop();
    EXPECT_EQ(coordinator.toggles, 1);
}
