#include "AudioSignals.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "ProcessCpu.h"
#include "PulseServer.h"
#include "TaskRunner.h"

#include "MeetingCaptureEngine.h"
#include "audio/AudioFileReader.h"
#include "audio/PulseCaptureGraphHost.h"
#include "capture/AudioContainerCheck.h"
#include "EventWait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <gtest/gtest.h>


using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Meetings recorded from the private server: the sine source is the microphone (440 Hz), and a
// 1 kHz sine played into the sink is the other side of the call, paced by the sink's clock. The
// engine's debounces and retries run in virtual time; the audio runs in real time. The sinks are kept
// running, so a monitor's first audio comes at once (an idle null sink holds it back for up to 2 s).
class MeetingRecordingPulseTest : public PulseServerTest
{
protected:
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running); }

    void SetUp() override
    {
        PulseServerTest::SetUp();
        if (IsSkipped())
            return;
        engine = std::make_unique<MeetingCaptureEngine>(host, clock, pathTo(u"data"_s), rateOverride());
    }

    void TearDown() override
    {
        if (engine && engine->isRecording())
            engine->cancel();
        engine.reset();
        QThreadPool::globalInstance()->waitForDone();
        // A test that crashed the server leaves it running again for the next one.
        EXPECT_TRUE(server->restart());
        for (auto it = m_modules.crbegin(); it != m_modules.crend(); ++it)
            server->control({u"unload-module"_s, *it});
        server->control({u"set-default-sink"_s, u"testsink"_s});
        PulseServerTest::TearDown();
    }

    virtual std::optional<double> rateOverride() const { return std::nullopt; }

    // Loads a module for this test only; its index.
    QString load(const QStringList &arguments)
    {
        const std::optional<QString> index = server->control(QStringList{u"load-module"_s} + arguments);
        EXPECT_TRUE(index) << arguments.join(u' ').toStdString();
        if (index)
            m_modules.append(*index);
        return index.value_or(QString());
    }

    void playTone(const QString &sink, int frequency)
    {
        load({u"module-sine"_s, u"sink="_s + sink, u"frequency="_s + QString::number(frequency)});
    }

    // Another null sink for this test only, kept running like the test sink.
    void loadSink(const QStringList &arguments)
    {
        load(QStringList{u"module-null-sink"_s} + arguments);
        const std::optional<QString> loopback = server->keepRunning(arguments.first().section(u'=', 1));
        EXPECT_TRUE(loopback) << arguments.first().toStdString() << " was not kept running";
        if (loopback)
            m_modules.append(*loopback);
    }

    // Waits for `seconds` of real time, turning the event loop (the audio and the engine's workers answer through it).
    static void recordFor(double seconds)
    {
        QElapsedTimer wall;
        wall.start();
        const bool done = test::waitUntil([&] { return wall.elapsed() >= qint64(seconds * 1000); }, int(seconds * 1000) + 5000);
        EXPECT_TRUE(done);
    }

    // Generous: real audio, processes and rebuild workers on a loaded machine.
    static bool waitFor(const std::function<bool()> &condition) { return test::waitUntil(condition, 60000); }
    // The same for conditions that move virtual time on at each look: QTest::qWaitFor's fixed 10 ms turns
    // keep virtual time in step with the real audio.
    static bool pacedWaitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 60000); }

    // Moves virtual time on in small steps (debounces, retries) until the condition holds.
    bool advanceUntil(const std::function<bool()> &condition, std::chrono::milliseconds step = 100ms)
    {
        return pacedWaitFor([&] {
            if (condition())
                return true;
            clock.advance(step);
            return false;
        });
    }

    // Waits until the file holds more than `seconds` of audio; answers that length. The duration ticks run
    // in virtual time meanwhile.
    double waitForAudio(double seconds = 0)
    {
        const bool arrived = pacedWaitFor([&] {
            clock.advance(250ms);
            return engine->recordingDuration() > seconds;
        });
        EXPECT_TRUE(arrived) << "no audio beyond " << seconds << " s arrived";
        return engine->recordingDuration();
    }

    static qsizetype count(const LogCapture &log, const QString &text)
    {
        return log.lines().filter(u"[MeetingCaptureEngine] "_s + text).size();
    }

    // Lines that are exactly this one ("default device changed" is also the start of another line).
    static qsizetype countExactly(const LogCapture &log, const QString &line)
    {
        return log.lines().count(u"[MeetingCaptureEngine] "_s + line);
    }

    ManualClock clock;
    PulseCaptureGraphHost host;
    std::unique_ptr<MeetingCaptureEngine> engine;

private:
    QStringList m_modules;
};

// The file at 48000 Hz while the sink runs at 44100 Hz.
class MeetingRecordingRateTest : public MeetingRecordingPulseTest
{
protected:
    std::optional<double> rateOverride() const override { return 48000; }
};

} // namespace

TEST_F(MeetingRecordingPulseTest, RecordsTheCallAndTheMicrophoneIntoOneFile)
{
    playTone(u"testsink"_s, 1000);
    runTask(engine->start());
    ASSERT_TRUE(engine->isRecording());
    const double before = waitForAudio();
    QElapsedTimer wall;
    wall.start();
    // The steady cost of capture, mixing and encoding, over the middle of the recording.
    recordFor(1.0);
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer measured;
    measured.start();
    recordFor(3.0);
    const double cpuPercent = (processCpuSeconds() - cpuBefore) / (double(measured.elapsed()) / 1000.0) * 100.0;
    recordFor(1.0);
    const double seconds = before + double(wall.elapsed()) / 1000.0;
    const QString file = runTask(engine->stop());

    std::printf("meeting capture, mixing and encoding used %.2f %% of one core while recording\n", cpuPercent);
    RecordProperty("meetingCpuPercent", std::to_string(cpuPercent));
    // How cheap recording is, is a benchmark's question: this only catches a capture, mixing or encoding thread
    // that spins.
    EXPECT_LT(cpuPercent, 50.0) << "a ceiling against a busy loop, over ten times the 4.4 % measured beside other builds";

    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    const std::optional<double> length = AudioContainerCheck::containerDuration(file);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, seconds, seconds * 0.05);
    const auto decoded = AudioFileReader::decode(file);
    ASSERT_TRUE(decoded);
    const double off = tonePower(decoded->samples, decoded->sampleRate, 700);
    EXPECT_GT(tonePower(decoded->samples, decoded->sampleRate, 440), 100 * off) << "the microphone";
    EXPECT_GT(tonePower(decoded->samples, decoded->sampleRate, 1000), 100 * off) << "the other side of the call";
}

TEST_F(MeetingRecordingRateTest, ADeviceSlowerThanTheFileKeepsItsPitch)
{
    LogCapture log;
    loadSink({u"sink_name=slow"_s, u"rate=44100"_s});
    ASSERT_TRUE(server->control({u"set-default-sink"_s, u"slow"_s}));
    playTone(u"slow"_s, 1000);
    runTask(engine->start());
    const double before = waitForAudio();
    QElapsedTimer wall;
    wall.start();
    recordFor(3.0);
    const double seconds = before + double(wall.elapsed()) / 1000.0;
    const QString file = runTask(engine->stop());

    EXPECT_EQ(log.lines().filter(u"[MeetingCaptureEngine] device delivering"_s),
              QStringList{u"[MeetingCaptureEngine] device delivering 44100 Hz; file stays 48000 Hz"_s});
    const auto decoded = AudioFileReader::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 48000);
    EXPECT_NEAR(decoded->seconds(), seconds, seconds * 0.05);
    // Until two measuring windows agreed the audio went in unconverted; from then on 1 kHz stays
    // 1 kHz (played too fast it would come out near 1088 Hz).
    EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 1000.0, 10.0);
    EXPECT_GT(tonePower(decoded->samples, decoded->sampleRate, 1000), 2 * tonePower(decoded->samples, decoded->sampleRate, 1088));
}

TEST_F(MeetingRecordingPulseTest, AnotherDefaultSinkRebuildsIntoTheSameFile)
{
    LogCapture log;
    loadSink({u"sink_name=other"_s});
    playTone(u"other"_s, 1000);
    runTask(engine->start());
    const QString file = engine->currentFile();
    const double before = waitForAudio();
    ASSERT_TRUE(server->control({u"set-default-sink"_s, u"other"_s}));
    ASSERT_TRUE(waitFor([&] { return countExactly(log, u"default device changed"_s) >= 1; }));
    ASSERT_TRUE(advanceUntil([&] { return engine->graphRebuilds() == 1; }));
    // A second of the new sink's audio.
    const double after = waitForAudio(before + 1.0);
    EXPECT_EQ(runTask(engine->stop()), file);
    // On a loaded machine the after-start check may run after the change and log its own line.
    EXPECT_EQ(countExactly(log, u"default device changed"_s), 1);
    EXPECT_EQ(count(log, u"graph rebuilt in "_s), 1);
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(AudioContainerCheck::containerDuration(file).value_or(0), after - 0.1) << "one file across the rebuild";
    const auto decoded = AudioFileReader::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_GT(tonePower(decoded->samples, decoded->sampleRate, 1000), 100 * tonePower(decoded->samples, decoded->sampleRate, 700))
        << "the tone played into the new default sink";
}

TEST_F(MeetingRecordingPulseTest, LosingTheOnlySinkReconnectsUntilOneReturns)
{
    LogCapture log;
    runTask(engine->start());
    waitForAudio();
    const std::optional<QString> modules = server->control({u"list"_s, u"short"_s, u"modules"_s});
    ASSERT_TRUE(modules);
    QString sinkModule;
    for (const QString &line : modules->split(u'\n'))
        if (line.contains(u"sink_name=testsink"_s))
            sinkModule = line.section(u'\t', 0, 0);
    ASSERT_FALSE(sinkModule.isEmpty());
    ASSERT_TRUE(server->control({u"unload-module"_s, sinkModule}));

    // The sink goes away, and the server names no default sink any more: one debounced rebuild.
    ASSERT_TRUE(waitFor([&] { return count(log, u"a capture device went away"_s) == 1 && count(log, u"default device changed"_s) == 1; }));
    ASSERT_TRUE(advanceUntil([&] { return engine->isReconnecting(); }));
    const QString failed = u"graph rebuild failed after "_s;
    EXPECT_EQ(count(log, failed), 1);
    clock.advance(3s);
    ASSERT_TRUE(waitFor([&] { return count(log, failed) == 2; }));
    EXPECT_TRUE(log.lines().filter(failed).first().contains(u"no output device available — retrying in 3 s"_s));

    // The sink returns (kept running as the one it replaces, for the tests after this one); the next attempt
    // succeeds.
    ASSERT_TRUE(server->control({u"load-module"_s, u"module-null-sink"_s, u"sink_name=testsink"_s}));
    ASSERT_TRUE(server->keepRunning(u"testsink"_s));
    ASSERT_TRUE(server->control({u"set-default-sink"_s, u"testsink"_s}));
    ASSERT_TRUE(advanceUntil([&] { return !engine->isReconnecting(); }));
    EXPECT_EQ(count(log, u"graph rebuilt in "_s), 1);
    const QString file = runTask(engine->stop());
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
}


TEST_F(MeetingRecordingPulseTest, ASoundServerRestartRebuildsIntoTheSameFile)
{
    LogCapture log;
    runTask(engine->start());
    const QString file = engine->currentFile();
    const double before = waitForAudio();

    ASSERT_TRUE(server->crash());
    ASSERT_TRUE(waitFor([&] { return count(log, u"a capture device went away"_s) + count(log, u"default device changed"_s) >= 1; }))
        << "the lost server was taken for a device change";
    ASSERT_TRUE(advanceUntil([&] { return engine->isReconnecting(); }));
    EXPECT_GE(count(log, u"graph rebuild failed after "_s), 1);

    ASSERT_TRUE(server->restart());
    ASSERT_TRUE(advanceUntil([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_FALSE(engine->isReconnecting());
    EXPECT_EQ(engine->currentFile(), file);
    const double after = waitForAudio(before + 0.5);
    EXPECT_EQ(runTask(engine->stop()), file);
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(AudioContainerCheck::containerDuration(file).value_or(0), after - 0.1) << "audio from after the restart";
}

// Stopped cleanly and back before the debounce ends (virtual time stands still meanwhile), the server names
// the same devices again: only the lost connection tells that every stream of the graph is gone.
TEST_F(MeetingRecordingPulseTest, ASoundServerBackWithinTheDebounceRebuildsIntoTheSameFile)
{
    LogCapture log;
    runTask(engine->start());
    const QString file = engine->currentFile();
    const double before = waitForAudio();

    ASSERT_TRUE(server->stopCleanly());
    ASSERT_TRUE(server->restart());
    ASSERT_TRUE(waitFor([&] { return count(log, u"a capture device went away"_s) + count(log, u"default device changed"_s) >= 1; }))
        << "the lost server was taken for a device change";
    ASSERT_TRUE(advanceUntil([&] { return engine->graphRebuilds() == 1; }));
    EXPECT_EQ(count(log, u"device event, nothing changed"_s), 0);
    EXPECT_EQ(engine->currentFile(), file);
    const double after = waitForAudio(before + 0.5);
    EXPECT_EQ(runTask(engine->stop()), file);
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(AudioContainerCheck::containerDuration(file).value_or(0), after - 0.1) << "audio from after the restart";
}

TEST_F(MeetingRecordingPulseTest, ASoundServerThatNeverReturnsEndsTheRecordingWithItsReason)
{
    LogCapture log;
    QString reason;
    QObject::connect(engine.get(), &MeetingCaptureEngine::gaveUp, [&](const QString &sentence) { reason = sentence; });
    runTask(engine->start());
    waitForAudio();
    ASSERT_TRUE(server->crash());
    // A second per turn: twenty retries three seconds apart are a minute of virtual time.
    ASSERT_TRUE(advanceUntil([&] { return !reason.isEmpty(); }, 1s));
    EXPECT_EQ(reason, MeetingCaptureEngine::serverLostSentence);
    EXPECT_EQ(count(log, u"graph rebuild failed after "_s), MeetingCaptureEngine::serverLostAttempts);
    EXPECT_TRUE(log.lines().filter(u"giving up after"_s).size() == 1) << log.lines().join(u'\n').toStdString();
    // What was recorded stays a whole file.
    const QString file = runTask(engine->stop());
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
}

TEST_F(MeetingRecordingPulseTest, ASinkFasterThanTheFileCanHoldIsRecordedAtFortyEightKilohertz)
{
    loadSink({u"sink_name=studio"_s, u"rate=192000"_s});
    ASSERT_TRUE(server->control({u"set-default-sink"_s, u"studio"_s}));
    playTone(u"studio"_s, 1000);
    runTask(engine->start());
    ASSERT_TRUE(engine->isRecording());
    const double before = waitForAudio();
    waitForAudio(before + 1.0);
    const QString file = runTask(engine->stop());
    EXPECT_EQ(AudioContainerCheck::inspectFile(file), AudioContainerCheck::Verdict::ok);
    const auto decoded = AudioFileReader::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 48000);
    EXPECT_GE(decoded->seconds(), before + 0.9);
    EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 1000.0, 10.0);
}
