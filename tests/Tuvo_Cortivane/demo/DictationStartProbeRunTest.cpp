// The dictation start probe over the real coordinator: its recorder records from the private PulseAudio
// server's microphone in real time, signed in to the backend double; and the app itself, signed out.
#include "ProbeRunHelpers.h"
#include "PulseServer.h"
#include "SignedInGatewayFixture.h"
#include "BackendDouble.h"
#include "StoredSession.h"

#include "AppDictation.h"
#include "DictationStartProbe.h"
#include "ProbeFrame.h"
#include "audio/PulseAudioInput.h"
#include "recorder/voice/MacVoiceRecorder.h"
#include "EventWait.h"
#include "TaskRunner.h"

#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The same probe is exercised two ways: in-process, with runDictationStartProbe driving a
// coordinator and recorder built by the test, and from outside, by launching the app with
// --probe-dictation-start and reading its report file. Both signed-in runs must yield the same
// shape of report: the permission line, then three rounds that each begin listening, go live once
// and end cancelled. The signed-out launch must yield a single line. The recordings come from the
// PulseAudio server that PULSE_SERVER names, which the launched app has to be given explicitly.
class DictationStartProbeRunTest : public WithPulseServer<SignedInGatewayTest>
{
};

TEST_F(DictationStartProbeRunTest, ThreePressesGoLiveOnTheMicrophoneAndEachDictationIsCancelledWithItsRecording)
{
    // Has to come before the probe runs: the coordinator and the probe both ask `service` through
    // their own isAuthenticated callback.
    signIn();
    // Declaration order matters from here on: locals are destroyed in reverse, so the coordinator
    // goes before the recorder adapter it points to, and the folder is removed last, after the
    // recorder that writes into it.
    QTemporaryDir folder;
    PulseAudioInput microphone;
    MacVoiceRecorder recorder(u"dictations"_s, 48000, microphone, Clock::system(), folder.path());
    VoiceRecorderForDictation dictationRecorder(recorder);
    DictationCoordinator coordinator;
    DictationCoordinator::Services services;
    services.recorder = &dictationRecorder;
    services.isAuthenticated = [&] { return service.isAuthenticated(); };
    services.clock = &Clock::system();
    coordinator.configure(std::move(services));

    DictationStartProbeSetup setup;
    setup.coordinator = &coordinator;
    setup.isAuthenticated = [&] { return service.isAuthenticated(); };
    setup.recorderIsRecording = [&] { return recorder.isRecording(); };
    setup.recordingSeconds = [&] { return recorder.recordingDuration(); };
    // Without a microphone this answers 2, and the check of the report's first line, which expects
    // 3, fails.
    setup.microphonePermission = []() -> QCoro::Task<int> {
        PulseAudioInput source;
        co_return source.microphoneAvailable() ? 3 : 2;
    };
    StartProbeTiming timing = StartProbeTiming::system();
    // The app's start-up and a quiet coordinator are this test's own: no settle, a short pause.
    timing.settle = 0ms;
    timing.afterCancel = 200ms;
    ProbeReport report(u"🎛️ [dictation-probe] "_s);
    bool done = false;
    // The lambda must stay a named local: its captures live in the closure object, not in the
    // coroutine's frame, so a temporary closure would leave them dangling after the first
    // suspension.
    auto run = [&]() -> QCoro::Task<> {
        co_await runDictationStartProbe(report, setup, timing);
        done = true;
    };
    QCoro::Task<> task = run();
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000)) << report.lines().join(u'\n').toStdString();

    const QStringList lines = report.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"mic permission: 3 (3 = authorized)"_s);
    EXPECT_TRUE(lines.filter(u"FAILED"_s).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(u"NEVER"_s).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(u"first audio"_s).isEmpty());
    for (int round = 1; round <= 3; ++round) {
        // The prefix keeps its colon and space because filter() matches substrings; for round 2 it
        // is "round 2: ".
        const QString prefix = u"round %1: "_s.arg(round);
        const QStringList mine = lines.filter(prefix);
        // Guards first() and last() against an empty list. Four is also one more than the three
        // lines checked below, so each round must report something further.
        ASSERT_GE(mine.size(), 4) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(mine.first().startsWith(prefix + u"phase right after toggle() = listening at "_s)) << mine.first().toStdString();
        EXPECT_EQ(mine.filter(u"mic live (recorder.isRecording) at "_s).size(), 1) << round;
        EXPECT_EQ(mine.last(), prefix + u"cancelled, phase = idle"_s);
    }
    // The last cancelled dictation's file is removed on a worker.
    runTask(recorder.fileWorkSettled());
    EXPECT_TRUE(filesUnder(folder.path()).filter(u".m4a"_s).isEmpty()) << "every cancelled dictation's file is deleted";
}

TEST_F(DictationStartProbeRunTest, TheAppSignedInMeasuresThreePressesOfItsOwnDictation)
{
    const char *const userId = "4f1c2d3e-0000-4000-8000-00000000d1c7";
    BackendDouble signedIn;
    signedIn.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "probe@example.test"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    // Read from this process's environment, so the app records from the same server as the test.
    launch.setEnvironment(u"PULSE_SERVER"_s, QString::fromUtf8(qgetenv("PULSE_SERVER")));
    launch.useBackend(signedIn.url(), storedSession(userId));
    // Seeded before the start and compared only after the app has quit, so a change made during
    // shutdown is caught too.
    seedUsersPreferences(launch, userId);
    ASSERT_TRUE(launch.start({u"--probe-dictation-start"_s})) << launch.problem().toStdString();
    // The test sends no quit of its own; the report is read only once the run has ended.
    ASSERT_TRUE(ranToItsQuit(launch));
    expectUsersPreferencesUntouched(launch, userId);
    const QStringList lines = reportLines(launch, u"dictation-start.txt"_s);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"mic permission: 3 (3 = authorized)"_s) << launch.output().toStdString();
    EXPECT_TRUE(lines.filter(u"FAILED"_s).isEmpty()) << lines.join(u'\n').toStdString();
    for (int round = 1; round <= 3; ++round) {
        const QString prefix = u"round %1: "_s.arg(round);
        const QStringList mine = lines.filter(prefix);
        ASSERT_GE(mine.size(), 4) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(mine.first().startsWith(prefix + u"phase right after toggle() = listening at "_s)) << mine.first().toStdString();
        EXPECT_EQ(mine.filter(u"mic live (recorder.isRecording) at "_s).size(), 1) << round;
        EXPECT_EQ(mine.last(), prefix + u"cancelled, phase = idle"_s);
    }
    // Report lines are stored bare, while the app's output carries them behind the probe's tag.
    EXPECT_TRUE(launch.output().contains(u"🎛️ [dictation-probe] round 3: cancelled, phase = idle"_s));
    // The probe's dictation is its own: nothing reached the backend (no recording, no warm-up), and no recording
    // is left.
    for (const RecordedRequest &request : signedIn.requestsTo("POST", "/functions/v1/transcribe-dictation"))
        ADD_FAILURE() << "sent to transcription: " << request.header("Content-Type").toStdString();
    EXPECT_TRUE(filesUnder(launch.dataFolder()).filter(u".m4a"_s).isEmpty()) << filesUnder(launch.dataFolder()).join(u", "_s).toStdString();
}

TEST_F(DictationStartProbeRunTest, TheAppSignedOutPressesNothingAndReportsOneLine)
{
    // No backend or stored session is set up for this launch, which is what makes it signed out.
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.setEnvironment(u"PULSE_SERVER"_s, QString::fromUtf8(qgetenv("PULSE_SERVER")));
    ASSERT_TRUE(launch.start({u"--probe-dictation-start"_s})) << launch.problem().toStdString();
    ASSERT_TRUE(ranToItsQuit(launch));
    // Comparing the whole list also rejects any extra line after the refusal.
    EXPECT_EQ(reportLines(launch, u"dictation-start.txt"_s),
              QStringList{u"NOT SIGNED IN \u2014 begin() would refuse; nothing measured"_s});
    // The permission line opens a signed-in report, so its absence from the output as well shows
    // that the probe stopped before reporting it.
    EXPECT_FALSE(launch.output().contains(u"mic permission"_s));
}

} // namespace
} // namespace quorvel::test
