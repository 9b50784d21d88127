/*
 * Drives a MeetingCaptureEngine through starting, metering, pausing, device changes, stopping and
 * quitting, with no sound hardware and no real waiting. Audio goes in through the in-memory host
 * and timers fire only when the manual clock is advanced, so the two move independently. Results
 * come back from worker threads through the event loop, which is why a test advances the clock
 * first and then settles before it checks. What the engine did is read from its getters, from the
 * host's counters, from captured log lines and from the finished file on disk.
 */
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "EngineError.h"
#include "LivePace.h"
#include "MeetingCaptureEngine.h"
#include "audio/InMemoryCaptureGraphHost.h"
#include "capture/AudioContainerCheck.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString engineTag = u"[MeetingCaptureEngine] "_s;

// The engine over the in-memory sound system (output 1 and microphone 2 at 48 kHz) in virtual time.
class MeetingCaptureEngineTest : public TempFolderTest
{
protected:
    // The base class goes first because pathTo() needs the temporary folder it sets up, and the
    // engine gets its data folder from that path.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        engine = std::make_unique<MeetingCaptureEngine>(host, clock, pathTo(u"data"_s));
    }

    // Order matters: the engine goes first so that it can start no more work, then its last jobs
    // drain, and only then does the base class take down the folder those jobs may still be
    // touching.
    void TearDown() override
    {
        engine.reset();
        // Worker threads still finishing (a discarded file) end before the folder goes.
        settleWorkers();
        TempFolderTest::TearDown();
    }

    // Starts, and lets the after-start device check answer.
    void start()
    {
        runTask(engine->start());
        settleWorkers();
    }

    // Turns the event loop until the condition holds: worker threads answer through it.
    static bool settle(const std::function<bool()> &condition) { return test::waitUntil(condition, 10000); }
    // Lets every worker thread finish and its answer reach the engine (an answer may start another).
    static void settleWorkers()
    {
        // One round may not be enough, because an answer handled here can put a new job in the
        // pool. Each round waits for the pool, then delivers what the jobs posted to this thread,
        // so a chain of up to 20 jobs, each started by the answer before, is drained. The manual
        // clock is not moved, so timers that are not yet due stay pending.
        for (int round = 0; round < 20; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // One cycle of `frames` frames: the microphone at `voice`, the system audio at `system`.
    void deliver(float voice, float system, qsizetype frames = 480)
    {
        // The buffers below hold only raw pointers, so both vectors have to live until the host
        // has taken the cycle. The default 480 frames are 10 ms of sound at 48 kHz and 480 × 4 =
        // 1920 bytes. Delivering does not advance the clock: a test can record two seconds of
        // audio while no virtual time passes.
        const std::vector<float> microphone(size_t(frames), voice);
        const std::vector<float> output(size_t(frames), system);
        // The order is fixed: microphone first, system audio second. Swapping them would feed the
        // voice value in as the call's sound.
        const CaptureBuffer buffers[2]{{microphone.data(), frames * qsizetype(sizeof(float)), 1},
                                       {output.data(), frames * qsizetype(sizeof(float)), 1}};
        // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
        // as failed but runs on.
        ASSERT_TRUE(host.deliver(buffers, {}));
    }

    // The engine's lines holding `text`.
    static QStringList engineLines(const LogCapture &log, const QString &text)
    {
        // The tag has to open the line, so a line from another component that merely contains the
        // same text is not counted.
        QStringList found;
        for (const QString &line : log.lines())
            if (line.startsWith(engineTag) && line.contains(text))
                found.append(line);
        return found;
    }

    // Runs the stop to its end and returns the path of the delivered file. Stopping when nothing
    // records is an error, so tests of that case call engine->stop() through errorOf instead.
    QString stop() { return runTask(engine->stop()); }

    // The clock and the host are declared before the engine because members are destroyed in
    // reverse order, and the engine works on both for as long as it lives.
    ManualClock clock;
    InMemoryCaptureGraphHost host;
    std::unique_ptr<MeetingCaptureEngine> engine;
};

} // namespace

TEST_F(MeetingCaptureEngineTest, StartRecordsAndStopDeliversTheFile)
{
    start();
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(host.buildCount(), 1);
    EXPECT_EQ(host.runningGraphCount(), 1);
    EXPECT_EQ(host.defaultListenerCount(), 1);
    EXPECT_EQ(host.aliveListenerCount(), 2) << "the output and the microphone";
    const QString file = engine->currentFile();
    EXPECT_EQ(QFileInfo(file).dir().path(), pathTo(u"data/meetings"_s));
    // The name carries the start time in milliseconds. This comparison works only while the clock
    // has not moved since start(), so it has to come before the first advance.
    EXPECT_EQ(QFileInfo(file).fileName(), u"meeting_%1.m4a"_s.arg(clock.now().toMSecsSinceEpoch()));

    start();
    EXPECT_EQ(host.buildCount(), 1) << "a second start while recording starts nothing";

    for (int i = 0; i < 200; ++i)
        deliver(0.1f, 0.2f);
    // The length counts recorded frames, not elapsed time: 200 cycles of 480 frames at 48000 Hz
    // are 2.0 s, although the clock has moved by only 0.25 s.
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(engine->recordingDuration(), 200 * 480 / 48000.0);

    const QString delivered = stop();
    EXPECT_EQ(delivered, file);
    EXPECT_FALSE(engine->isRecording());
    EXPECT_DOUBLE_EQ(engine->recordingDuration(), 2.0) << "the final length stays readable";
    EXPECT_EQ(host.runningGraphCount(), 0);
    EXPECT_EQ(host.defaultListenerCount(), 0);
    EXPECT_EQ(host.aliveListenerCount(), 0);
    EXPECT_EQ(AudioContainerCheck::inspectFile(delivered), AudioContainerCheck::Verdict::ok);
    const std::optional<double> length = AudioContainerCheck::containerDuration(delivered);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, 2.0, 0.05);

    // A second stop has no recording to deliver and fails with its own kind of error. The ASSERT
    // below guards the optional before it is dereferenced.
    const std::optional<EngineError> again = errorOf<EngineError>(engine->stop());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind(), EngineErrorKind::notRecording);
    EXPECT_EQ(again->sentence(), u"Not currently recording."_s);
    // Cancel deletes the file of a running recording, so calling it late must not reach the file
    // that stop() has already handed over.
    engine->cancel();
    EXPECT_TRUE(QFile::exists(delivered)) << "cancel without a recording does nothing";
}

TEST_F(MeetingCaptureEngineTest, ConcurrentStartsShareOneRecording)
{
    bool firstDone = false;
    bool secondDone = false;
    // The engine and the flag are passed as parameters because a coroutine keeps copies of its
    // parameters in its own frame, while captures would stay in the lambda object and depend on
    // its lifetime.
    auto first = [](MeetingCaptureEngine *engine, bool *done) -> QCoro::Task<> {
        co_await engine->start();
        *done = true;
    };
    auto firstTask = first(engine.get(), &firstDone);
    // The second start is called before the event loop is turned, so it can meet the first one
    // still under way. Both have to complete, yet the host may see only one build.
    auto secondTask = first(engine.get(), &secondDone);
    ASSERT_TRUE(settle([&] { return firstDone && secondDone; }));
    EXPECT_EQ(host.buildCount(), 1);
    EXPECT_TRUE(engine->isRecording());
}

TEST_F(MeetingCaptureEngineTest, CancelDiscardsTheFile)
{
    start();
    deliver(0.1f, 0.1f);
    clock.advance(250ms);
    const QString file = engine->currentFile();
    engine->cancel();
    EXPECT_FALSE(engine->isRecording());
    // Unlike stop(), which keeps the final length readable, cancel resets it to zero.
    EXPECT_EQ(engine->recordingDuration(), 0);
    // The engine reports the end at once, but the file and the graph are cleared away in the
    // background, so this has to be waited for.
    EXPECT_TRUE(settle([&] { return !QFile::exists(file) && host.runningGraphCount() == 0; }));
}

TEST_F(MeetingCaptureEngineTest, FailedStartLeavesNothingBehind)
{
    // Pairs a failure raised by the sound system with the error kind and the exact sentence the
    // user gets. Where the sentence shows a status, it is the number given to the failure, such as
    // -3 or -50; the two permission errors leave their 5 out of the text.
    struct Case
    {
        CaptureGraphError failure;
        EngineErrorKind kind;
        QString sentence;
    };
    const QString microphone = u"Microphone access denied. Check that a microphone is connected and that recording from it "
                               u"is allowed in your system's sound settings."_s;
    const std::vector<Case> cases{
        {CaptureGraphError(CaptureGraphFailure::systemAudioRefused, 5), EngineErrorKind::systemAudioPermissionDenied,
         u"Recording this computer's sound output is needed to capture the other side of the call. Check that your sound "
         u"server allows recording its output monitor."_s},
        {CaptureGraphError(CaptureGraphFailure::microphoneRefused, 5), EngineErrorKind::microphonePermissionDenied, microphone},
        {CaptureGraphError(CaptureGraphFailure::noOutputDevice), EngineErrorKind::startFailed,
         u"Couldn't start meeting recording: no output device available"_s},
        {CaptureGraphError(CaptureGraphFailure::captureFailed, -3), EngineErrorKind::startFailed,
         u"Couldn't start meeting recording: could not start capture (-3)"_s},
        {CaptureGraphError(CaptureGraphFailure::ioProcedureFailed, 7), EngineErrorKind::startFailed,
         u"Couldn't start meeting recording: could not create IO proc (7)"_s},
        {CaptureGraphError(CaptureGraphFailure::keepAliveFailed, 0, u"no device"_s), EngineErrorKind::startFailed,
         u"Couldn't start meeting recording: keep-alive output failed: no device"_s},
        {CaptureGraphError(CaptureGraphFailure::ownProcessUnavailable), EngineErrorKind::startFailed,
         u"Couldn't start meeting recording: could not resolve own audio process"_s},
        {CaptureGraphError(CaptureGraphFailure::aggregateFailed, -50), EngineErrorKind::aggregateFailed,
         u"Couldn't set up meeting audio capture (-50)."_s},
    };
    // One engine goes through all the cases, so each failed start also has to leave it able to
    // start again. A leftover recording state would make the next start() do nothing and return no
    // error.
    for (const Case &c : cases) {
        host.setBuildFailure(c.failure);
        const std::optional<EngineError> error = errorOf<EngineError>(engine->start());
        ASSERT_TRUE(error) << c.sentence.toStdString();
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->sentence(), c.sentence);
        EXPECT_FALSE(engine->isRecording());
        EXPECT_EQ(host.runningGraphCount(), 0);
        EXPECT_EQ(host.defaultListenerCount(), 0);
        EXPECT_TRUE(QDir(pathTo(u"data/meetings"_s)).isEmpty()) << "the working file is removed";
    }
    // The status stays available to callers even though the permission sentence does not show it.
    EXPECT_EQ(EngineError::systemAudioPermissionDenied(5).status(), 5);
    EXPECT_EQ(EngineError::remuxFailed(u"export failed"_s).sentence(), u"Couldn't finalize the meeting recording: export failed"_s);
}

TEST_F(MeetingCaptureEngineTest, FileRateFollowsTheOutputDevice)
{
    // The rate is set before the start so that the recording opens with it. 100 cycles of 441
    // frames are 44100 frames, which is 1.0 s at 44100 Hz; counted at 48000 Hz they would come to
    // about 0.919 s.
    host.setNominalSampleRate(1, 44100);
    start();
    for (int i = 0; i < 100; ++i)
        deliver(0, 0.1f, 441);
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(engine->recordingDuration(), 1.0) << "frames at the output's 44100 Hz";
}

TEST_F(MeetingCaptureEngineTest, LevelFollowsThePeakAboveTheKneeAndAboveTheFloor)
{
    start();
    struct Tick
    {
        float system;
        float expected;
    };
    // Peak = 0.8 × system. −10 dB and above reach 0.6; −55 dB and below 0; each tick adds 0.4 × the last level.
    const std::vector<Tick> ticks{
        {0.625f, 0.6f},                                                           // 0.5 = −6 dB
        {0.625f, 0.6f + 0.4f * 0.6f},                                             // towards 1.0
        {0.0125f, float((-40.0 + 55.0) / 45.0 * 0.6) + 0.4f * (0.6f + 0.24f)},   // 0.01 = −40 dB
        {0.000125f, 0.4f * (0.2f + 0.4f * 0.84f)},                                // 0.0001 = −80 dB: the floor
    };
    // The order of the ticks is part of the test, since each expected value builds on the level
    // the tick before left behind. Each pass delivers one cycle and advances by exactly one meter
    // tick.
    for (const Tick &tick : ticks) {
        if (tick.system > 0)
            deliver(0, tick.system);
        clock.advance(50ms);
        EXPECT_NEAR(engine->audioLevel(), tick.expected, 1e-4) << tick.system;
    }
    clock.advance(50ms);
    EXPECT_NEAR(engine->audioLevel(), 0.4f * ticks.back().expected, 1e-4) << "silence decays by 0.4 a tick";

    engine->setPaused(true);
    // No clock advance comes before this check: the level has to drop without waiting for a tick.
    EXPECT_EQ(engine->audioLevel(), 0.0f) << "pausing silences the meter at once";
}

// Drawn in software every frame draws its whole window again: the level (a tick every 50 ms) and the running time
// reach their displays on the live pace's beat, while what they read stays current.
TEST_F(MeetingCaptureEngineTest, DrawnInSoftwareTheLevelReachesItsDisplaysOnTheLivePace)
{
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "drawn in software" : "drawn by the GPU");
        // The pace takes its beats from the manual clock here, so the number of signals depends on
        // virtual time and not on how fast the machine runs the test.
        LivePace::setBeatClock(clock);
        LivePace::setPaced(paced);
        start();
        int levels = 0;
        // Starts at a value that fails the later check for a level above zero, so a run in which
        // no signal arrives cannot pass.
        float lastSent = -1;
        const QMetaObject::Connection watch = QObject::connect(engine.get(), &MeetingCaptureEngine::audioLevelChanged, [&] {
            ++levels;
            lastSent = engine->audioLevel();
        });
        // Two seconds of speech: louder and quieter every tick.
        for (int tick = 0; tick < 40; ++tick) {
            // Alternating keeps the level changing on every tick. 0.6 × 0.8 = 0.48 is above −10 dB
            // and adds the full 0.6, while 0.05 × 0.8 = 0.04 is about −28 dB and adds about 0.36.
            deliver(0, tick % 2 ? 0.6f : 0.05f);
            clock.advance(50ms);
        }
        // The 40 ticks span two seconds. Paced, at most two seconds' worth of beats may be
        // signalled; unpaced, each tick has to signal.
        if (paced)
            EXPECT_LE(levels, 2 * LivePace::framesPerSecond);
        else
            EXPECT_GE(levels, 40);
        EXPECT_GT(lastSent, 0.0f);
        stop();
        settleWorkers();
        // When paced, the final zero may still be waiting for its beat, so the clock has to move
        // on before the displays can have it.
        clock.advance(2 * LivePace::softwareBeat);
        EXPECT_EQ(lastSent, 0.0f) << "the stop's silence reached the displays";
        // The slot writes to variables of this loop pass, so it must be gone before they are, or
        // the next pass's signals would write to dead storage.
        QObject::disconnect(watch);
    }
    // The pace is static state that outlives this test, while the clock belongs to the fixture.
    // Both settings are put back so that later tests neither run paced nor depend on a destroyed
    // clock.
    LivePace::setPaced(false);
    LivePace::setBeatClock(Clock::system());
}

TEST_F(MeetingCaptureEngineTest, SilenceWarnsAfterTwoMinutesAndNotWhilePaused)
{
    start();
    // 119.95 s is one 50 ms tick short of two minutes; the next 100 ms carry the silence past the
    // limit.
    clock.advance(119950ms);
    EXPECT_FALSE(engine->isSilent());
    clock.advance(100ms);
    EXPECT_TRUE(engine->isSilent());

    // A sample of 0.001 is −60 dB, very quiet, yet it counts as sound for this warning.
    deliver(0.001f, 0);
    clock.advance(50ms);
    EXPECT_FALSE(engine->isSilent()) << "one tick at or above the floor ends it";

    // Timers are compared with this count rather than with a fixed number, so other pending timers
    // do not matter. Pausing has to take away exactly two and resuming has to bring both back.
    const qsizetype ticksWhileRecording = clock.pendingCount();
    engine->setPaused(true);
    EXPECT_EQ(clock.pendingCount(), ticksWhileRecording - 2) << "the meter's and the time's ticks run on while paused";
    clock.advance(300s);
    EXPECT_FALSE(engine->isSilent()) << "not evaluated while paused";
    deliver(0.5f, 0.5f);
    clock.advance(250ms);
    // Two cycles were delivered in all, but only the one before the pause counts: 480 / 48000 =
    // 0.01 s.
    const double duration = engine->recordingDuration();
    engine->setPaused(false);
    EXPECT_EQ(clock.pendingCount(), ticksWhileRecording) << "resumed, the ticks run again";
    EXPECT_NEAR(duration, 480 / 48000.0, 1e-9) << "paused cycles add nothing";
    // With the 300 s of the pause counted, the warning would come at the first tick. Measured from
    // the resume, 119 s is too short and 120.1 s is enough.
    clock.advance(119000ms);
    EXPECT_FALSE(engine->isSilent()) << "resuming starts the silence over";
    clock.advance(1100ms);
    EXPECT_TRUE(engine->isSilent());
}

// The wall clock set forward or back during a meeting (by hand, by NTP) is no silence and hides none.
TEST_F(MeetingCaptureEngineTest, AWallClockJumpNeitherRaisesNorHidesTheSilenceWarning)
{
    start();
    clock.advance(60s);
    // Only the wall time jumps; the time that advance() measures goes on from 60 s. Another 50 ms
    // and 61 s make 121.05 s of real silence, which is when the warning is due.
    clock.setWallTime(clock.now().addSecs(2 * 3600));
    clock.advance(50ms);
    EXPECT_FALSE(engine->isSilent()) << "set two hours forward after a minute of silence";
    clock.advance(61s);
    EXPECT_TRUE(engine->isSilent());

    deliver(0.5f, 0.5f);
    clock.advance(50ms);
    ASSERT_FALSE(engine->isSilent());
    clock.setWallTime(clock.now().addSecs(-3600));
    clock.advance(121s);
    EXPECT_TRUE(engine->isSilent()) << "set an hour back, two minutes of silence still warn";
}

TEST_F(MeetingCaptureEngineTest, DefaultDeviceChangeRebuildsAfterTheDebounceIntoTheSameFile)
{
    LogCapture log;
    start();
    const QString file = engine->currentFile();
    // A burst of events folds into one rebuild, a second after the last of them.
    host.addDevice(CaptureDeviceRole::output, 5);
    host.setDefaultDevice(CaptureDeviceRole::output, 5);
    settleWorkers();
    clock.advance(600ms);
    // The second event comes 600 ms into the first one's wait and restarts it. The rebuild is then
    // due 1600 ms after the first event, so 999 ms later nothing may have been built yet, and the
    // next millisecond starts it.
    host.setDefaultDevice(CaptureDeviceRole::input, std::nullopt);
    settleWorkers();
    EXPECT_EQ(log.lines().filter(engineTag + u"default device changed"_s).size(), 2);
    clock.advance(999ms);
    settleWorkers();
    EXPECT_EQ(host.buildCount(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_EQ(host.buildCount(), 2);
    EXPECT_EQ(host.runningGraphCount(), 1);
    EXPECT_EQ(host.runningOutput(), 5u);
    EXPECT_EQ(host.aliveListenerCount(), 1) << "no microphone now";
    const QStringList rebuilt = engineLines(log, u"graph rebuilt in "_s);
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_TRUE(rebuilt[0].endsWith(u" ms — input none, output 5"_s)) << rebuilt[0].toStdString();
    EXPECT_EQ(engine->currentFile(), file);

    deliver(0.1f, 0.1f);
    EXPECT_EQ(stop(), file);
}

TEST_F(MeetingCaptureEngineTest, DeviceEventsThatChangeNothing)
{
    LogCapture log;
    start();
    // With false the request waits out the debounce and then checks whether anything changed; with
    // true, as further down, it rebuilds at once. The check answers from a worker, so the test
    // waits for its log line.
    engine->scheduleGraphRebuild(false);
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return !engineLines(log, u"device event, nothing changed"_s).isEmpty(); }));
    EXPECT_EQ(host.buildCount(), 1);

    // A stopped keep-alive with the same devices is restarted alone.
    host.stopKeepAlive();
    engine->scheduleGraphRebuild(false);
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return engine->keepAliveRestarts() == 1; }));
    EXPECT_EQ(engineLines(log, u"device event, same devices; the keep-alive had stopped — restarted it alone, graph kept"_s).size(), 1);
    EXPECT_EQ(engine->graphRebuilds(), 0);

    // One that will not start again costs a rebuild.
    host.stopKeepAlive(u"device busy"_s);
    engine->scheduleGraphRebuild(false);
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_EQ(engineLines(log, u"device event, same devices; the keep-alive had stopped and won't restart (device busy) — rebuilding the graph"_s)
                  .size(),
              1);

    // Diagnostics rebuild at once, without the check.
    engine->scheduleGraphRebuild(true);
    ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == 2; }));
    // One build from the start, one from the keep-alive that would not restart, and one from the
    // forced request. Restarting the keep-alive alone added none.
    EXPECT_EQ(host.buildCount(), 3);
}

TEST_F(MeetingCaptureEngineTest, AServerBackWithinTheDebounceRebuildsIntoTheSameFile)
{
    LogCapture log;
    start();
    const QString file = engine->currentFile();
    deliver(0.1f, 0.1f);
    // Same devices, same indexes: only the graph's own connection tells that its streams are gone.
    host.restartServerQuickly();
    settleWorkers();
    clock.advance(1s);
    // A check that only compared device numbers would find nothing changed and leave the recording
    // on dead streams; the rebuild shows that the graph's own state is looked at too.
    ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_TRUE(engineLines(log, u"device event, nothing changed"_s).isEmpty());
    EXPECT_EQ(host.buildCount(), 2);
    EXPECT_EQ(host.runningGraphCount(), 1);
    EXPECT_EQ(engine->currentFile(), file);
    deliver(0.1f, 0.1f);
    EXPECT_EQ(stop(), file);
}

// The rebuild history counts real time: a wall clock set forward or back (by hand, by NTP) before each
// request neither forgets rebuilds in the last minute nor keeps older ones.
class MeetingCaptureEngineDebounceTest : public MeetingCaptureEngineTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MeetingCaptureEngineDebounceTest, DebounceStretchesAfterThreeRebuildsInAMinute)
{
    // The jump is applied before both debounced requests. Counted by the wall clock, an hour
    // forward would make the three rebuilds look old, and an hour back would keep them in the last
    // minute for too long.
    const int wallJumpSeconds = GetParam();
    LogCapture log;
    start();
    // The forced rebuilds happen at 0, 10 and 20 s, and the last advance leaves the clock at 30 s.
    for (int i = 1; i <= 3; ++i) {
        engine->scheduleGraphRebuild(true);
        ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == i; }));
        clock.advance(10s);
    }
    // 30 s after the first rebuild: the next request waits 5 s.
    clock.setWallTime(clock.now().addSecs(wallJumpSeconds));
    engine->scheduleGraphRebuild(false);
    EXPECT_EQ(engineLines(log, u"3 graph rebuilds in the last minute — debounce stretched to 5 s"_s).size(), 1);
    // With the keep-alive stopped, the restart counter shows exactly when the delayed check runs:
    // not at 4999 ms, but at 5000 ms.
    host.stopKeepAlive();
    clock.advance(4999ms);
    settleWorkers();
    EXPECT_EQ(engine->keepAliveRestarts(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(settle([&] { return engine->keepAliveRestarts() == 1; }));

    // Once the oldest is a minute old, the debounce is 1 s again.
    clock.advance(25s);
    clock.setWallTime(clock.now().addSecs(wallJumpSeconds));
    engine->scheduleGraphRebuild(false);
    host.stopKeepAlive();
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return engine->keepAliveRestarts() == 2; }));
    EXPECT_EQ(engineLines(log, u"debounce stretched"_s).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(WallClock, MeetingCaptureEngineDebounceTest, ::testing::Values(0, 3600, -3600),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so a value such as -3600 cannot serve as one itself.
                             return info.param == 0 ? std::string("steady")
                                                    : info.param > 0 ? std::string("set_forward") : std::string("set_back");
                         });

TEST_F(MeetingCaptureEngineTest, AFailingRebuildRetriesEveryThreeSecondsUntilADeviceReturns)
{
    LogCapture log;
    start();
    deliver(0.1f, 0.1f);
    host.removeDevice(CaptureDeviceRole::output, 1);
    host.setDefaultDevice(CaptureDeviceRole::output, std::nullopt);
    settleWorkers();
    EXPECT_EQ(engineLines(log, u"a capture device went away"_s).size(), 1);
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return engine->isReconnecting(); }));
    // The old graph is taken down although no new one could be built; until a retry succeeds
    // nothing is captured, but the recording itself goes on.
    EXPECT_EQ(host.runningGraphCount(), 0);
    const QString failure = u"graph rebuild failed after "_s;
    // The first failure came with the debounced attempt, so counting starts at 2. Each failure is
    // awaited before the clock moves on, because the next wait of 3 s follows from it.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        clock.advance(3s);
        ASSERT_TRUE(settle([&] { return engineLines(log, failure).size() == attempt; }));
    }
    const QStringList failures = engineLines(log, failure);
    EXPECT_TRUE(failures[0].endsWith(u" ms: Couldn't start meeting recording: no output device available — retrying in 3 s"_s))
        << failures[0].toStdString();
    EXPECT_TRUE(engine->isReconnecting());

    host.setDefaultDevice(CaptureDeviceRole::output, 8);
    settleWorkers();
    clock.advance(3s);
    ASSERT_TRUE(settle([&] { return !engine->isReconnecting(); }));
    EXPECT_EQ(host.runningOutput(), 8u);
    // Only a successful rebuild is counted; the four failed attempts leave the counter alone.
    EXPECT_EQ(engine->graphRebuilds(), 1);
}

TEST_F(MeetingCaptureEngineTest, StopDuringAFailingRebuildEndsTheRetriesAndDeliversTheFile)
{
    LogCapture log;
    start();
    // 100 cycles put one second of sound in the file before the graph is lost, so the stop has
    // something to finish.
    for (int i = 0; i < 100; ++i)
        deliver(0.1f, 0.1f);
    host.setBuildFailure(CaptureGraphError(CaptureGraphFailure::noOutputDevice));
    engine->scheduleGraphRebuild(true);
    ASSERT_TRUE(settle([&] { return engine->isReconnecting(); }));
    const QString file = stop();
    EXPECT_FALSE(engine->isReconnecting());
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    // Ten seconds would cover three retries, so one left pending after the stop would show up in
    // the log.
    clock.advance(10s);
    settleWorkers();
    EXPECT_EQ(engineLines(log, u"graph rebuild failed"_s).size(), 1) << "no retry after the stop";
}

TEST_F(MeetingCaptureEngineTest, EventsAfterTheEndChangeNothing)
{
    LogCapture log;
    start();
    // A default-device event on its way to the UI thread when the recording stops.
    host.setDefaultDevice(CaptureDeviceRole::output, 6);
    stop();
    settleWorkers();
    EXPECT_TRUE(engineLines(log, u"default device changed"_s).isEmpty());

    // A device check whose answer arrives after cancel.
    start();
    engine->scheduleGraphRebuild(false);
    // This lets the debounce run out and the check begin. Cancelling without settling in between
    // leaves its answer to arrive when there is no recording to rebuild.
    clock.advance(1s);
    const QString file = engine->currentFile();
    engine->cancel();
    // The discarded file goes once the cancelled check has ended.
    ASSERT_TRUE(settle([&] { return !QFile::exists(file); }));
    settleWorkers();
    EXPECT_TRUE(engineLines(log, u"device event"_s).isEmpty());
    // The two builds are the two starts; neither the late event nor the late answer added one.
    EXPECT_EQ(host.buildCount(), 2);
    EXPECT_EQ(host.runningGraphCount(), 0);
    EXPECT_EQ(engine->graphRebuilds(), 0);
}

TEST_F(MeetingCaptureEngineTest, QuittingFinishesTheFileWhereTheQueueFindsIt)
{
    start();
    for (int i = 0; i < 200; ++i)
        deliver(0.1f, 0.1f);
    const QString file = engine->currentFile();
    // The signal is invoked by name because Qt keeps its emission private. The direct call runs
    // the engine's handler before returning, and the checks follow without turning the event loop,
    // so the file has to be complete by then, as in a real quit.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(host.runningGraphCount(), 0);
    EXPECT_EQ(host.defaultListenerCount(), 0);
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    EXPECT_NEAR(AudioContainerCheck::containerDuration(file).value_or(0), 2.0, 0.05);
}

TEST_F(MeetingCaptureEngineTest, AMicrophoneThatFailsDuringARebuildLeavesTheCallRecording)
{
    LogCapture log;
    start();
    const QString file = engine->currentFile();
    // The refusal is set once the recording runs with its microphone, so it first takes effect in
    // the rebuild that the new default output triggers.
    host.setMicrophoneRefused(true);
    host.addDevice(CaptureDeviceRole::output, 5);
    host.setDefaultDevice(CaptureDeviceRole::output, 5);
    settleWorkers();
    clock.advance(1s);
    ASSERT_TRUE(settle([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_FALSE(engine->isReconnecting());
    EXPECT_EQ(host.runningOutput(), 5u);
    EXPECT_FALSE(host.runningInput()) << "recording the call without the microphone";
    const QStringList rebuilt = engineLines(log, u"graph rebuilt in "_s);
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_TRUE(rebuilt[0].endsWith(u" ms — input none, output 5"_s)) << rebuilt[0].toStdString();
    EXPECT_EQ(engine->currentFile(), file);
    // The stop is needed before the next start, because a start during a recording does nothing
    // and would not throw. The microphone is still refused at that point.
    stop();

    // At the start the user is told instead.
    EXPECT_THROW(runTask(engine->start()), EngineError);
}
