// Every launch-switch entry of start-up is inert without its exact switch: no start, no timer, no file, nothing
// touched on the coordinators, the queue or the account.
#include "../recorder/VoiceCaptureCoordinatorFixture.h"
#include "gateway/BackendServiceFixture.h"

#include "ActionsDemo.h"
#include "AppAppearance.h"
#include "AudioProcessListSpike.h"
#include "CaptureIslandLaunch.h"
#include "CaptureStartProbe.h"
#include "ClaudeCodeProbe.h"
#include "DictationStartProbe.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "EntryAddProbe.h"
#include "EntryPageDemo.h"
#include "MeetingRateProbe.h"
#include "MeetingStartProbe.h"
#include "NotePageClicksProbe.h"
#include "PendingCapturesDemo.h"
#include "RetainedDictationProbe.h"
#include "SearchPaletteDemo.h"
#include "SystemAudioTapSpike.h"
#include "UploadQueueProbe.h"
#include "WindowSnapshot.h"

#include <QtCore/QDirIterator>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Adds a temporary data folder and a backend account to the voice capture fixture, so that one
// test can hand every launch entry real objects and afterwards look for traces on them.
class LaunchSwitchEntriesTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the variable is redirected and the base tear-down after it
        // is restored, so the redirect lies wholly inside the base fixture's life.
        VoiceCaptureCoordinatorTest::SetUp();
        // An unset variable reads as an empty array and is put back as an empty value, which the
        // XDG rules treat like an unset one.
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        // A report written to the user's data folder now lands in the temporary folder, where the
        // last check of the test can find it and where it cannot mix with real user data.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_previousDataHome);
        VoiceCaptureCoordinatorTest::TearDown();
    }

    // Created empty for the test and removed with the fixture, which happens after TearDown has
    // stopped pointing the environment at it.
    QTemporaryDir dataHome;
    BackendServiceRig account{u"anon-key"_s};

private:
    QByteArray m_previousDataHome;
};

// Runs all the launches against the same objects and checks state once at the end. Entries that
// return a result are judged row by row; those that return nothing are judged only by the traces
// they would leave.
TEST_F(LaunchSwitchEntriesTest, EveryEntryIsInertWithoutItsExactSwitch)
{
    // Each row lacks every switch as it must be written: other letter cases, longer names, a switch as the
    // program's own path, a value-taking switch that is last or has the wrong value.
    const std::vector<std::pair<const char *, QStringList>> launches = {
        {"no switch at all", {u"tuvo-cortivane"_s}},
        {"other letter cases",
         {u"tuvo-cortivane"_s, u"--Probe-dictation-retained"_s, u"--PROBE-CAPTURE-START"_s, u"memo"_s,
          u"--probe-Dictation-start"_s, u"--Demo-pending-captures"_s, u"--Snapshot"_s, u"shot"_s,
          u"--Demo-search-palette"_s, u"--Demo-entry-page"_s, u"page"_s, u"--Probe-capture-paste"_s,
          u"--Probe-entry-add"_s, u"--Probe-note-page-clicks"_s, u"--Probe-upload-queue"_s,
          u"--Probe-claude-code"_s, u"--Probe-meeting-start"_s, u"--PROBE-MEETING-RATE"_s, u"--Probe-keepalive-restart"_s,
          u"--Spike-system-audio"_s, u"--SPIKE-AUDIO-PROCESS-LIST"_s, u"--Probe-dodor-inspector"_s,
          u"--Probe-dodor-flight"_s, u"--PROBE-DODOR-ACTIONS"_s, u"--Probe-dodor-loading"_s, u"--Demo-actions"_s}},
        {"longer names",
         {u"tuvo-cortivane"_s, u"--probe-dictation-retained-now"_s, u"--probe-capture-start-x"_s, u"memo"_s,
          u"--probe-dictation-start=1"_s, u"--demo-pending-captures-all"_s, u"--snapshot-delay"_s, u"1"_s,
          u"--demo-search-palettes"_s, u"--demo-entry-pages"_s, u"page"_s, u"--probe-capture-paste2"_s,
          u"--probe-entry-add-now"_s, u"--probe-note-page-clicks-all"_s, u"--probe-upload-queues"_s,
          u"--probe-claude-code-x"_s, u"--probe-meeting-started"_s, u"--probe-meeting-rates"_s,
          u"--probe-keepalive-restart2"_s, u"--spike-system-audio-now"_s, u"--spike-audio-process-lists"_s,
          u"--probe-dodor-inspector-compact"_s, u"--probe-dodor-flights"_s, u"--probe-dodor-actions-all"_s,
          u"--probe-dodor-load"_s, u"--demo-actions-page"_s}},
        {"the program's own path", {u"--probe-dictation-retained"_s}},
        {"a spike as the program's own path", {u"--spike-system-audio"_s}},
        {"a map probe as the program's own path", {u"--probe-dodor-flight"_s}},
        {"the actions demo as the program's own path", {u"--demo-actions"_s, u"toggle"_s}},
        {"a kind of capture other than memo or meeting", {u"tuvo-cortivane"_s, u"--probe-capture-start"_s, u"Memo"_s}},
        {"value switches given last", {u"tuvo-cortivane"_s, u"--snapshot"_s}},
        {"the capture kind missing", {u"tuvo-cortivane"_s, u"--probe-capture-start"_s}},
    };
    // Shared by all rows, so an override applied by any one of them is still there for the
    // forced() check at the end.
    AppAppearance appearance(nullptr);
    // The baseline is taken before the first entry runs. A count is compared, not zero expected,
    // because the service may own children of its own.
    const int accountChildren = int(account.service.children().size());
    // EXPECT is used throughout the loop, so one entry that reacts does not hide the others; the
    // row's label in the message tells which launch did it.
    for (const auto &[why, arguments] : launches) {
        EXPECT_FALSE(runRetainedDictationProbeIfRequested(arguments, dictation)) << why;
        EXPECT_FALSE(runCaptureStartProbeIfRequested(arguments, *coordinator)) << why;
        EXPECT_FALSE(runDictationStartProbeIfRequested(arguments)) << why;
        // This call and the three after it give no result to check. A reaction here shows up only
        // in the account, clock and folder checks below, without the name of the row.
        runEntryAddProbeIfRequested(arguments);
        runNotePageClicksProbeIfRequested(arguments);
        UploadQueueProbe::runIfRequested(arguments);
        startClaudeCodeProbeIfRequested(arguments);
        EXPECT_FALSE(runMeetingStartProbeIfRequested(arguments)) << why;
        EXPECT_FALSE(runMeetingRateProbeIfRequested(arguments)) << why;
        EXPECT_FALSE(runKeepAliveRestartProbeIfRequested(arguments)) << why;
        EXPECT_FALSE(SystemAudioTapSpike::runIfRequested(arguments)) << why;
        EXPECT_FALSE(runAudioProcessListSpikeIfRequested(arguments)) << why;
        // An empty list means no probe was asked for. The list does not follow the launch order:
        // the check after the loop passes loading before flight and expects flight first.
        EXPECT_EQ(DodorMapViewState::requestedProbes(arguments), QStringList{}) << why;
        EXPECT_EQ(ActionsDemo::modeIn(arguments), std::nullopt) << why;
        PendingCapturesDemo::seedIfRequested(arguments, *queue, account.service);
        // There is no window in this test, so the answer has to come from the arguments alone. The
        // row where --snapshot is the last argument matters here: a switch without its value must
        // count as absent.
        EXPECT_FALSE(WindowSnapshot::scheduleIfRequested(nullptr, arguments, clock)) << why;
        WindowSnapshot::applyAppearanceOverride(arguments, appearance);
        // The kind is compared with its letter case: --probe-capture-start followed by "Memo"
        // gives no kind, and neither does the switch with nothing after it.
        EXPECT_EQ(CaptureStartProbe::requestedKind(arguments), std::nullopt) << why;
        EXPECT_EQ(SearchPaletteDemo::modeIn(arguments), std::nullopt) << why;
        EXPECT_EQ(EntryPageDemo::modeIn(arguments), std::nullopt) << why;
        EXPECT_FALSE(CaptureIslandLaunch::clicksThroughTheCard(arguments)) << why;
    }
    // The readers that start nothing themselves do see their exact switch.
    EXPECT_EQ(DodorMapViewState::requestedProbes({u"tuvo-cortivane"_s, u"--probe-dodor-loading"_s, u"--probe-dodor-flight"_s}),
              (QStringList{u"--probe-dodor-flight"_s, u"--probe-dodor-loading"_s}));
    // The bare switch, with no mode word behind it, selects the page mode.
    EXPECT_EQ(ActionsDemo::modeIn({u"tuvo-cortivane"_s, u"--demo-actions"_s}), ActionsDemo::Mode::page);
    // Checks on state come after this call, so that work an entry had merely queued gets its
    // chance to show.
    settle();
    EXPECT_EQ(phase(), VoiceCaptureCoordinator::PhaseState::idle);
    EXPECT_EQ(dictation.phase(), DictationCoordinator::Phase::idle);
    EXPECT_FALSE(dictation.retainedFailure().has_value());
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_EQ(int(account.service.children().size()), accountChildren) << "no sign-in subscription";
    EXPECT_EQ(appearance.forced(), std::nullopt);
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer in virtual time";
    // The walk goes into subfolders because a report may lie in a nested folder. The dot entries
    // are left out, as they exist in an empty folder too and would make the check fail at once.
    QDirIterator written(dataHome.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The message is evaluated only when the check fails, so next() moves the iterator just to
    // name the first entry found.
    EXPECT_FALSE(written.hasNext()) << "no report or picture: " << (written.hasNext() ? written.next().toStdString() : "");
}

} // namespace
} // namespace quorvel::test
