#include "AudioSignals.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "Mp4Boxes.h"
#include "PulseServer.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "audio/AudioFileReader.h"
#include "audio/InMemoryAudioInput.h"
#include "audio/PulseAudioInput.h"
#include "support/Clock.h"
#include "capture/AudioContainerCheck.h"
#include "MacVoiceRecorder.h"
#include "EventLoopStall.h"
#include "EventWait.h"
#include "HeldPipe.h"
#include "HeldWorkers.h"
#include "support/ExitWork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Keeps a coroutine's outcome for a driver loop that turns the event loop and moves virtual time.
template<typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// A microphone whose access check waits on its worker until the test lets it go.
class HeldAccessCheck final : public AudioInput
{
public:
    explicit HeldAccessCheck(AudioInput &inner)
        : m_inner(inner)
    {
    }
    bool microphoneAvailable() override
    {
        entered.release();
        letGo.acquire();
        return m_inner.microphoneAvailable();
    }
    std::shared_ptr<AudioRecorder> createRecorder(const QString &path, const AudioRecorderSettings &settings) override
    {
        return m_inner.createRecorder(path, settings);
    }

    QSemaphore entered;
    QSemaphore letGo;

private:
    AudioInput &m_inner;
};

class MacVoiceRecorderTest : public test::TempFolderTest
{
protected:
    // A worker that made or removed a file once the folder is gone would leave it behind.
    void TearDown() override { test::runTask(recorder.fileWorkSettled()); }

    test::ManualClock clock;
    InMemoryAudioInput input;
    MacVoiceRecorder recorder{QStringLiteral("recordings"), 128000, input, clock, folder()};

    InMemoryAudioRecorder &platform() { return *input.recorders.last(); }

    void start() { test::runTask(recorder.startRecording()); }

    // Ticks run in virtual time; 0.1 s duration ticks make `seconds` of recording.
    void runFor(double seconds) { clock.advance(std::chrono::milliseconds(qint64(seconds * 1000))); }

    QString stop()
    {
        std::optional<QString> result;
        std::exception_ptr error;
        bool done = false;
        auto driver = settle(recorder.stopRecording(), &result, &error, &done);
        // Virtual time moves only while the stop waits on the clock (the ticks are stopped by then).
        // The file is finished on a worker thread: wait for it through the event loop.
        const bool ended = QTest::qWaitFor(
            [&] {
                if (!done && clock.pendingCount() > 0)
                    clock.advance(50ms);
                return done;
            },
            10000);
        EXPECT_TRUE(ended) << "the stop never ended";
        if (error)
            std::rethrow_exception(error);
        return result.value_or(QString());
    }
};

} // namespace

TEST_F(MacVoiceRecorderTest, RecordsIntoANewTimestampedFileAndStops)
{
    start();
    ASSERT_EQ(input.recorders.size(), 1);
    EXPECT_TRUE(recorder.isRecording());
    const QString expectedPath = QDir(folder()).filePath(QStringLiteral("recordings/recording_%1.m4a").arg(clock.now().toMSecsSinceEpoch()));
    EXPECT_EQ(recorder.currentURL(), expectedPath);
    EXPECT_TRUE(QFile::exists(expectedPath));
    EXPECT_EQ(input.settingsSeen.last().sampleRate, 44100);
    EXPECT_EQ(input.settingsSeen.last().channels, 1);
    EXPECT_EQ(input.settingsSeen.last().bitRate, 128000);

    platform().time = 0;
    platform().power = -20;
    for (int i = 0; i < 10; ++i) {
        platform().time += 0.1;
        runFor(0.1);
    }
    EXPECT_NEAR(recorder.recordingDuration(), 1.0, 1e-9);
    EXPECT_GT(recorder.audioLevel(), 0.5f);

    platform().finishedBytes = test::Mp4Boxes::finishedRecording(1.0);
    EXPECT_EQ(stop(), expectedPath);
    EXPECT_EQ(platform().stopCalls, 1);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.audioLevel(), 0.0f);
    EXPECT_NEAR(recorder.recordingDuration(), 1.0, 1e-9) << "the final length stays";
    EXPECT_EQ(recorder.currentURL(), expectedPath);
    EXPECT_EQ(clock.pendingCount(), 0) << "no tick runs after a stop";

    // Stopping again: nothing is recording.
    try {
        stop();
        FAIL() << "expected notRecording";
    } catch (const RecorderError &error) {
        EXPECT_EQ(error.kind(), RecorderErrorKind::notRecording);
        EXPECT_EQ(error.sentence(), QStringLiteral("Not currently recording."));
    }
}

TEST_F(MacVoiceRecorderTest, ConcurrentStartsShareOneRecorder)
{
    QCoro::Task<> first = recorder.startRecording();
    QCoro::Task<> second = recorder.startRecording();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(input.recorders.size(), 1);
    EXPECT_EQ(input.accessChecks, 1);
    EXPECT_TRUE(recorder.isRecording());

    // Already recording: returns at once and changes nothing.
    const QString path = recorder.currentURL();
    start();
    EXPECT_EQ(input.recorders.size(), 1);
    EXPECT_EQ(recorder.currentURL(), path);
}

TEST_F(MacVoiceRecorderTest, ConcurrentStartsShareTheFailure)
{
    input.available = false;
    QCoro::Task<> first = recorder.startRecording();
    QCoro::Task<> second = recorder.startRecording();
    for (QCoro::Task<> *task : {&first, &second}) {
        try {
            test::runTask(std::move(*task));
            ADD_FAILURE() << "expected permissionDenied";
        } catch (const RecorderError &error) {
            EXPECT_EQ(error.kind(), RecorderErrorKind::permissionDenied);
            EXPECT_TRUE(error.sentence().startsWith(QStringLiteral("Microphone access denied.")));
        }
    }
    EXPECT_TRUE(input.recorders.isEmpty());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(QDir(folder()).exists(QStringLiteral("recordings"))) << "nothing is created without the microphone";
}

TEST_F(MacVoiceRecorderTest, StartFailuresLeaveTheRecorderIdle)
{
    input.recordSucceeds = false;
    try {
        start();
        FAIL() << "expected startFailed";
    } catch (const RecorderError &error) {
        EXPECT_EQ(error.kind(), RecorderErrorKind::startFailed);
        EXPECT_EQ(error.sentence(), QStringLiteral("Couldn't start recording."));
    }
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(QFile::exists(recorder.currentURL())) << "the planned file stays for the leftover scan";

    input.recordSucceeds = true;
    input.createError = AudioError(AudioErrorKind::serverUnavailable, QStringLiteral("The sound server could not be reached"));
    try {
        start();
        FAIL() << "expected the platform's error";
    } catch (const AudioError &error) {
        EXPECT_EQ(error.kind(), AudioErrorKind::serverUnavailable);
    }
    EXPECT_FALSE(recorder.isRecording());

    // A start after failures works.
    input.createError.reset();
    start();
    EXPECT_TRUE(recorder.isRecording());
}

struct TruncationCase
{
    const char *name;
    double recordedSeconds;
    double fileSeconds;
    bool refused;
};

class MacVoiceRecorderTruncationTest : public MacVoiceRecorderTest, public ::testing::WithParamInterface<TruncationCase>
{
};

TEST_P(MacVoiceRecorderTruncationTest, RefusesAFileThatLostMostOfItsAudio)
{
    const TruncationCase &c = GetParam();
    start();
    const QString path = recorder.currentURL();
    runFor(c.recordedSeconds);
    platform().finishedBytes = test::Mp4Boxes::finishedRecording(c.fileSeconds);
    if (!c.refused) {
        EXPECT_EQ(stop(), path);
        return;
    }
    try {
        stop();
        FAIL() << "expected recordingUnusable";
    } catch (const RecorderError &error) {
        EXPECT_EQ(error.kind(), RecorderErrorKind::recordingUnusable);
        EXPECT_EQ(error.sentence(), QStringLiteral("The microphone stopped supplying audio during this recording — only 0:29 of "
                                                   "1:00 was actually captured. The missing audio was never written and can't be "
                                                   "recovered."));
    }
    EXPECT_TRUE(QFile::exists(path)) << "the file stays for its owner";
    EXPECT_FALSE(recorder.isRecording());
}

INSTANTIATE_TEST_SUITE_P(Lengths, MacVoiceRecorderTruncationTest,
                         ::testing::Values(TruncationCase{"sixty_seconds_holding_29", 60, 29, true},
                                           TruncationCase{"twenty_seconds_holding_5", 20, 5, false},
                                           TruncationCase{"forty_seconds_holding_exactly_half", 40, 20, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MacVoiceRecorderTest, StopReturnsTheFileWhenItsLengthCannotBeRead)
{
    start();
    runFor(40);
    platform().finishedBytes = QByteArrayLiteral("not a movie");
    const QDateTime before = clock.now();
    EXPECT_EQ(stop(), recorder.currentURL());
    const qint64 waited = before.msecsTo(clock.now());
    EXPECT_GE(waited, 1000);
    EXPECT_LE(waited, 1100) << "the wait for the movie header is bounded";
}

// The stop-time rewrite into a plain file failed (a nearly full disk): the fragmented file is whole and
// plays in full, and stop keeps it rather than calling it "only 0:00 of 0:35 … captured".
TEST_F(MacVoiceRecorderTest, AWholeRecordingLeftFragmentedIsKept)
{
    start();
    const QString path = recorder.currentURL();
    runFor(35);
    const QString fragmented = pathTo(QStringLiteral("fragmented.m4a"));
    ASSERT_TRUE(QDir().mkpath(pathTo(QStringLiteral(".fragmented.m4a.part"))));
    test::writeToneFile(fragmented, 35.0);
    QFile file(fragmented);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform().finishedBytes = file.readAll();
    EXPECT_EQ(stop(), path);
    EXPECT_EQ(AudioContainerCheck::assess(AudioContainerCheck::containerDuration(path), 35.0),
              AudioContainerCheck::CaptureAssessment::ok());
}

TEST_F(MacVoiceRecorderTest, CancelDeletesTheFileAndKeepsTheStallFlag)
{
    recorder.cancelRecording();
    EXPECT_TRUE(input.recorders.isEmpty());

    start();
    const QString path = recorder.currentURL();
    runFor(2.0); // the recorder's time does not move: the watchdog flags a stall
    EXPECT_TRUE(recorder.captureStalled());
    recorder.cancelRecording();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(path); }));
    EXPECT_TRUE(recorder.currentURL().isEmpty());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.recordingDuration(), 0.0);
    EXPECT_TRUE(recorder.captureStalled());
    EXPECT_EQ(clock.pendingCount(), 0);
    start();
    EXPECT_FALSE(recorder.captureStalled());
}

TEST_F(MacVoiceRecorderTest, ACancelledTakeIsRemovedOnAWorkerBeforeTheNextTakeStartsAndTheQuitWaitsForIt)
{
    start();
    const QString cancelled = recorder.currentURL();
    ASSERT_TRUE(QFile::exists(cancelled));
    const int quitWaitsFor = ExitWork::shared().pending().value(ExitWork::Kind::recording);
    std::optional<QCoro::Task<>> next;
    {
        test::HeldWorkers held;
        recorder.cancelRecording();
        EXPECT_FALSE(recorder.isRecording());
        // The recordings folder may be on a disk that stalls: the window's thread removes nothing.
        EXPECT_TRUE(QFile::exists(cancelled)) << "the take was removed on the calling thread";
        // A take the quit left there would be offered again as a recording at the next start.
        EXPECT_EQ(ExitWork::shared().pending().value(ExitWork::Kind::recording), quitWaitsFor + 1);
        next.emplace(recorder.startRecording());
    }
    test::runTask(std::move(*next));
    ASSERT_TRUE(recorder.isRecording());
    // Started in the same millisecond, the new take has the cancelled one's name: the removal went first.
    EXPECT_EQ(recorder.currentURL(), cancelled);
    EXPECT_TRUE(QFile::exists(recorder.currentURL()));
    EXPECT_EQ(ExitWork::shared().pending().value(ExitWork::Kind::recording), quitWaitsFor);
}

TEST_F(MacVoiceRecorderTest, TheRecordingsFolderIsMadeOnAWorker)
{
    HeldAccessCheck microphone(input);
    MacVoiceRecorder fresh{QStringLiteral("fresh"), 128000, microphone, clock, folder()};
    auto outcome = std::make_shared<test::TaskOutcome>();
    QCoro::Task<> starting = test::trackOutcome(fresh.startRecording(), outcome);
    ASSERT_TRUE(microphone.entered.tryAcquire(1, 30000));
    {
        // The check's worker takes the last hold once it answers: every worker is held from then on.
        test::HeldWorkers held;
        microphone.letGo.release();
        ASSERT_TRUE(test::waitUntil([&] { return !fresh.currentURL().isEmpty() || outcome->done; }, 30000));
        // A folder on a disk that stalls would hold the window.
        EXPECT_FALSE(QFileInfo::exists(pathTo(QStringLiteral("fresh")))) << "the folder was made on the calling thread";
    }
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 30000));
    EXPECT_FALSE(outcome->error);
    ASSERT_TRUE(fresh.isRecording());
    const QString take = fresh.currentURL();
    EXPECT_TRUE(QFile::exists(take));
    fresh.cancelRecording();
    test::runTask(fresh.fileWorkSettled());
    EXPECT_FALSE(QFile::exists(take));
}

// The stop reads the finished file for its length. Held here by a pipe no program writes in the file's place; once a
// reader waits on it, the finished file takes its place and the reader is let go.
TEST_F(MacVoiceRecorderTest, TheStopReadsTheFinishedFileOffTheWindowsThread)
{
    start();
    const QString path = recorder.currentURL();
    runFor(1.0);
    const QString pipe = pathTo(QStringLiteral("held"));
    const QString finished = pathTo(QStringLiteral("finished.m4a"));
    {
        QFile file(finished);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::Mp4Boxes::finishedRecording(1.0));
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(test::makeHeldPipe(pipe, path));
    const auto letGoOnceRead = [pipe, finished, path] {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            return;
        ::rename(QFile::encodeName(finished).constData(), QFile::encodeName(path).constData());
        ::close(writer);
    };

    std::optional<QString> stopped;
    std::exception_ptr error;
    bool done = false;
    {
        const test::EventLoopStall stall(letGoOnceRead);
        auto driver = settle(recorder.stopRecording(), &stopped, &error, &done);
        EXPECT_TRUE(test::waitUntil(
            [&] {
                letGoOnceRead();
                if (!done && clock.pendingCount() > 0)
                    clock.advance(50ms);
                return done;
            },
            30000));
        EXPECT_FALSE(stall.released()) << "the window's thread waited " << stall.longestMs() << " ms on the file";
    }
    EXPECT_FALSE(error);
    EXPECT_EQ(stopped, path);
}

TEST_F(MacVoiceRecorderTest, LevelFollowsTheInputPower)
{
    start();
    platform().power = -5;
    runFor(1.0);
    EXPECT_NEAR(recorder.audioLevel(), 1.0f, 0.01f);
    platform().power = -60;
    runFor(1.0);
    EXPECT_NEAR(recorder.audioLevel(), 0.0f, 0.01f);
    platform().power = -32.5f; // halfway between -55 and -10 maps to 0.3, settling at 0.5
    runFor(1.0);
    EXPECT_NEAR(recorder.audioLevel(), 0.5f, 0.01f);
    EXPECT_GE(platform().meterUpdates, 59);
}

TEST_F(MacVoiceRecorderTest, ThirtySecondsOfSilenceRaisesTheFlagAndSoundClearsIt)
{
    QSignalSpy silentChanges(&recorder, &MacVoiceRecorder::isSilentChanged);
    start();
    silentChanges.clear();
    platform().power = -120; // about 1e-6 amplitude, below the floor
    runFor(29.9);
    EXPECT_FALSE(recorder.isSilent());
    runFor(0.2);
    EXPECT_TRUE(recorder.isSilent());
    EXPECT_EQ(silentChanges.count(), 1) << "written only when it changes";
    platform().power = -30;
    runFor(0.05);
    EXPECT_FALSE(recorder.isSilent());
    platform().power = -160;
    runFor(29.0);
    EXPECT_FALSE(recorder.isSilent()) << "a louder sample restarts the thirty seconds";
}

TEST_F(MacVoiceRecorderTest, AWallClockJumpNeitherRaisesNorHidesTheSilenceFlag)
{
    start();
    platform().power = -120;
    runFor(10.0);
    clock.setWallTime(clock.now().addSecs(3600));
    runFor(0.1);
    EXPECT_FALSE(recorder.isSilent()) << "set an hour forward after ten seconds of silence";

    platform().power = -30;
    runFor(0.1);
    platform().power = -120;
    clock.setWallTime(clock.now().addSecs(-2 * 3600));
    runFor(30.1);
    EXPECT_TRUE(recorder.isSilent()) << "set back, thirty seconds of silence still warn";
}

// The stall watch re-kicks every 2 s; a server that stays away for 30 of them ends the recording, and
// the stop keeps the forty seconds the file holds.
TEST_F(MacVoiceRecorderTest, ASoundServerThatNeverReturnsEndsTheRecordingAndTheFileIsKept)
{
    test::LogCapture log;
    QSignalSpy gaveUp(&recorder, &MacVoiceRecorder::gaveUp);
    start();
    const QString path = recorder.currentURL();
    for (int tick = 1; tick <= 20; ++tick) {
        platform().time = 2.0 * tick;
        runFor(2.0);
    }
    ASSERT_FALSE(recorder.captureStalled());

    auto serverGoes = [&](bool gone) {
        platform().serverGone = gone;
        platform().recording = false;
    };
    serverGoes(true);
    runFor(2.0 * 29);
    EXPECT_TRUE(recorder.captureStalled());
    EXPECT_EQ(gaveUp.count(), 0);
    // Back for one re-kick (the stream still silent): the count starts over.
    serverGoes(false);
    runFor(2.0);
    serverGoes(true);
    runFor(2.0 * 29);
    EXPECT_EQ(gaveUp.count(), 0);
    runFor(2.0);
    ASSERT_EQ(gaveUp.count(), 1);
    EXPECT_EQ(gaveUp.first().first().toString(), MacVoiceRecorder::serverLostSentence);
    EXPECT_TRUE(log.contains(QStringLiteral("the sound server is gone, giving up after 30 attempts")));
    EXPECT_DOUBLE_EQ(recorder.recordingDuration(), 40.0) << "the running time is what the file holds";
    const int kicks = platform().recordCalls;
    runFor(10.0);
    EXPECT_DOUBLE_EQ(recorder.recordingDuration(), 40.0);
    EXPECT_EQ(platform().recordCalls, kicks) << "no more re-kicks";
    EXPECT_EQ(gaveUp.count(), 1);

    platform().finishedBytes = test::Mp4Boxes::finishedRecording(40);
    EXPECT_EQ(stop(), path) << "not refused for the two minutes the server was away";
}

// The disk refuses the audio 20 s into a 40 s recording: the next tick says so. A voice note gives up with
// the disk's sentence and keeps its file; a dictation runs on and gets its whole recording from memory. Neither
// stop blames the microphone for the file the disk cut short.
TEST_F(MacVoiceRecorderTest, AFullDiskIsToldAtTheNextTickAndNeverBlamedOnTheMicrophone)
{
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "holding the audio in memory" : "giving up");
        MacVoiceRecorder owner{QStringLiteral("recordings"), 128000, input, clock, folder()};
        if (holds)
            owner.holdAudioWhenDiskRefuses();
        QSignalSpy gaveUp(&owner, &MacVoiceRecorder::gaveUp);
        test::runTask(owner.startRecording());
        const QString path = owner.currentURL();
        EXPECT_EQ(input.settingsSeen.last().holdRefusedAudio, holds);
        runFor(20);
        EXPECT_FALSE(owner.diskRefused());
        platform().diskRefused = true;
        runFor(0.1);
        EXPECT_TRUE(owner.diskRefused()) << "told at once";
        EXPECT_EQ(gaveUp.count(), holds ? 0 : 1);
        if (!holds)
            EXPECT_EQ(gaveUp.first().first().toString(), MacVoiceRecorder::diskFullSentence);
        runFor(20);
        EXPECT_DOUBLE_EQ(owner.recordingDuration(), holds ? 40.1 : 20.1) << "a dictation goes on, a voice note stops";

        // The file holds the 20 s before the disk filled.
        platform().finishedBytes = test::Mp4Boxes::finishedRecording(20);
        platform().heldInMemory = holds ? QByteArrayLiteral("the whole recording") : QByteArray();
        std::optional<QString> stopped;
        std::exception_ptr error;
        bool done = false;
        auto driver = settle(owner.stopRecording(), &stopped, &error, &done);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        EXPECT_FALSE(error) << "no \"The microphone stopped supplying audio\"";
        EXPECT_EQ(stopped, path);
        EXPECT_EQ(owner.takeRecordingHeldInMemory(), holds ? QByteArrayLiteral("the whole recording") : QByteArray());
        EXPECT_TRUE(owner.diskRefused()) << "kept for the owner until the next start";
    }
}

TEST_F(MacVoiceRecorderTest, WatchdogReKicksAStalledCaptureUntilItMovesAgain)
{
    test::LogCapture log;
    start();
    platform().time = 0;
    runFor(2.0);
    EXPECT_TRUE(recorder.captureStalled());
    EXPECT_TRUE(log.contains(QStringLiteral("capture stall detected (advanced 0.0s) — re-kicking recorder")));
    EXPECT_EQ(platform().recordCalls, 2) << "the start, then one re-kick";
    platform().time = 0.3;
    runFor(2.0);
    EXPECT_TRUE(recorder.captureStalled()) << "0.3 s of progress is not enough";
    EXPECT_TRUE(log.contains(QStringLiteral("capture stall detected (advanced 0.3s)")));
    EXPECT_EQ(platform().recordCalls, 3);

    platform().time = 1.5;
    runFor(2.0);
    EXPECT_FALSE(recorder.captureStalled());
    platform().time = 3.5;
    runFor(2.0);
    EXPECT_EQ(log.lines().filter(QStringLiteral("capture recovered")).size(), 1);
    EXPECT_EQ(platform().recordCalls, 3);

    platform().failEncoding(std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("MacVoiceRecorder encode error: unknown")));
}

TEST(MacVoiceRecorderTextTest, DurationText)
{
    EXPECT_EQ(MacVoiceRecorder::durationText(75.4), QStringLiteral("1:15"));
    EXPECT_EQ(MacVoiceRecorder::durationText(29.5), QStringLiteral("0:30"));
    EXPECT_EQ(MacVoiceRecorder::durationText(3600), QStringLiteral("60:00"));
    EXPECT_EQ(MacVoiceRecorder::durationText(0), QStringLiteral("0:00"));
}

namespace {

// The recorder on the real microphone stand-in, against a private PulseAudio server.
class MacVoiceRecorderOnPulseAudioTest : public test::PulseServerTest
{
};

} // namespace

TEST_F(MacVoiceRecorderOnPulseAudioTest, RecordsTheMicrophoneIntoAVoiceNoteFile)
{
    PulseAudioInput input;
    test::ManualClock clock;
    MacVoiceRecorder recorder(QStringLiteral("recordings"), 128000, input, clock, folder());
    EXPECT_TRUE(test::runTask(recorder.requestMicrophoneAccess()));
    test::runTask(recorder.startRecording());
    ASSERT_TRUE(recorder.isRecording());
    const QString path = recorder.currentURL();
    EXPECT_TRUE(path.startsWith(pathTo(QStringLiteral("recordings/recording_"))));

    // Two seconds of audio reach the file; the ticks run in virtual time alongside.
    const qint64 before = QFileInfo(path).size();
    EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(path).size() > before + 16000; }, 15000));
    clock.advance(50ms);
    EXPECT_GT(recorder.audioLevel(), 0.1f) << "the sine source reads as sound";
    clock.advance(1950ms);
    EXPECT_NEAR(recorder.recordingDuration(), 2.0, 1e-9);

    std::optional<QString> stopped;
    std::exception_ptr error;
    bool done = false;
    auto driver = settle(recorder.stopRecording(), &stopped, &error, &done);
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 15000));
    if (error)
        std::rethrow_exception(error);
    EXPECT_EQ(stopped, path);
    EXPECT_EQ(AudioContainerCheck::inspectFile(path), AudioContainerCheck::Verdict::ok);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->seconds(), 1.0);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);
}

namespace {

// The recorder on a live microphone: the monitor of a null sink that plays a sine in real time. These
// tests record real audio, so real time passes in them; they wait on the recorder's own state.
class MacVoiceRecorderOnLiveAudioTest : public test::LivePulseServerTest
{
protected:
    // A freshly started null sink renders its first block of up to two seconds before it runs at the
    // latency its listeners ask for: wait until audio flows before recording.
    static void SetUpTestSuite()
    {
        LivePulseServerTest::SetUpTestSuite();
        if (!server->running())
            return;
        QTemporaryDir scratch;
        PulseAudioInput warmUp;
        const std::shared_ptr<AudioRecorder> listener =
            warmUp.createRecorder(scratch.filePath(QStringLiteral("warm-up.m4a")), AudioRecorderSettings{});
        if (listener->record())
            test::waitUntil([&listener] { return listener->currentTime() > 0.2; }, 10000);
        listener->stop();
    }

    PulseAudioInput input;
    MacVoiceRecorder recorder{QStringLiteral("recordings"), 128000, input, Clock::system(), folder()};

    bool recordUntil(double seconds)
    {
        return test::waitUntil([this, seconds] { return recorder.recordingDuration() >= seconds; },
                               int(seconds * 1000) + 10000);
    }

    QString stopNow()
    {
        std::optional<QString> stopped;
        std::exception_ptr error;
        bool done = false;
        auto driver = settle(recorder.stopRecording(), &stopped, &error, &done);
        EXPECT_TRUE(test::waitUntil([&] { return done; }, 15000));
        if (error)
            std::rethrow_exception(error);
        return stopped.value_or(QString());
    }
};

} // namespace

TEST_F(MacVoiceRecorderOnLiveAudioTest, TheFileLastsAsLongAsTheRecordingRanAndTheMeterMoves)
{
    QList<float> levels;
    QObject::connect(&recorder, &MacVoiceRecorder::audioLevelChanged, &recorder,
                     [this, &levels] { levels.append(recorder.audioLevel()); });
    test::runTask(recorder.startRecording());
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(recordUntil(3.0));
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const QString path = stopNow();

    const std::optional<double> declared = AudioContainerCheck::containerDuration(path);
    ASSERT_TRUE(declared);
    EXPECT_NEAR(*declared, elapsed, elapsed * 0.05) << "the file holds the time the recording ran";
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->seconds(), elapsed, elapsed * 0.05);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);

    // The meter is fed twenty times a second and rises from rest to the tone's level.
    ASSERT_GE(levels.size(), 40);
    const float loudest = *std::max_element(levels.cbegin(), levels.cend());
    EXPECT_GT(loudest, 0.3f);
    EXPECT_LT(levels.first(), loudest);
    EXPECT_FALSE(recorder.captureStalled());
    EXPECT_FALSE(recorder.isSilent());
}

TEST_F(MacVoiceRecorderOnLiveAudioTest, TheWatchdogFiresWhileTheDeviceIsSuspendedAndClearsAfter)
{
    // The liveness checks (every 2 s) run in virtual time, which follows the wall clock while audio flows.
    // While the device is suspended it goes straight to the next check: in real time the checks would only
    // see the same standstill later.
    test::ManualClock clock;
    MacVoiceRecorder watched{QStringLiteral("recordings"), 128000, input, clock, folder()};
    QElapsedTimer wall;
    qint64 followed = 0;
    const auto followTheWallClock = [&] {
        const qint64 now = wall.elapsed();
        clock.advance(std::chrono::milliseconds(now - followed));
        followed = now;
    };
    test::LogCapture log;
    test::runTask(watched.startRecording());
    wall.start();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        followTheWallClock();
        return watched.recordingDuration() >= 1.0;
    }, 15000));
    ASSERT_FALSE(watched.captureStalled());

    ASSERT_TRUE(server->pactl({QStringLiteral("suspend-sink"), QStringLiteral("testsink"), QStringLiteral("1")}));
    const std::optional<QString> sources = server->control({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    ASSERT_TRUE(sources && sources->split(u'\n').filter(QStringLiteral("testsink.monitor")).value(0).endsWith(QStringLiteral("SUSPENDED")))
        << "the microphone still runs: " << sources.value_or(QString()).toStdString();
    int checks = 0;
    while (!watched.captureStalled() && checks < 4) {
        clock.advance(2s);
        ++checks;
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(watched.captureStalled());
    EXPECT_LE(checks, 2) << "a source that stopped delivering is noticed within two liveness checks";
    EXPECT_TRUE(log.contains(QStringLiteral("capture stall detected")));

    ASSERT_TRUE(server->pactl({QStringLiteral("suspend-sink"), QStringLiteral("testsink"), QStringLiteral("0")}));
    followed = wall.elapsed();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        followTheWallClock();
        return !watched.captureStalled();
    }, 8000));
    EXPECT_TRUE(log.contains(QStringLiteral("capture recovered")));

    std::optional<QString> stopped;
    std::exception_ptr error;
    bool done = false;
    auto driver = settle(watched.stopRecording(), &stopped, &error, &done);
    // The stop waits on the clock for the file's length while the file is finished on a worker thread.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!done && clock.pendingCount() > 0)
            clock.advance(50ms);
        return done;
    }, 15000));
    if (error)
        std::rethrow_exception(error);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(AudioContainerCheck::inspectFile(*stopped), AudioContainerCheck::Verdict::ok);
}
