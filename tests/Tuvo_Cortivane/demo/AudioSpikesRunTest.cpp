// The two sound-server spikes over a private server whose null sink plays a 1 kHz tone: the system-audio
// spike in a run of the app and in this process (where another program's playback stands in for its own),
// and the recording-stream list announcing a recording this test starts and stops.
#include "AppLaunch.h"
#include "EventWait.h"
#include "PulseServer.h"
#include "SystemAudioTapSpike.h"
#include "audio/AudioFileReader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFuture>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <signal.h>

using namespace quorvel;
using quorvel::test::AppLaunch;
using quorvel::test::PulseServer;
using quorvel::test::waitUntil;

namespace {

// The level of one frequency in the samples (Goertzel), as the amplitude of a sine of that frequency.
double toneLevel(const DecodedAudio &audio, double frequency)
{
    const double omega = 2 * std::numbers::pi * frequency / audio.sampleRate;
    const double coefficient = 2 * std::cos(omega);
    double previous = 0, beforePrevious = 0;
    for (const float sample : audio.samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(std::max<qsizetype>(audio.samples.size(), 1));
}

QStringList recordingsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("spike_*.caf")}, QDir::Files);
}

class AudioSpikesRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running);
        if (server->running())
            toneLoaded = server->pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"),
                                        QStringLiteral("sink=testsink"), QStringLiteral("frequency=1000")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no private PulseAudio server could start here: " << server->problem().toStdString();
        ASSERT_TRUE(toneLoaded);
    }

    static std::unique_ptr<AppLaunch> launchWith(const QString &spike)
    {
        auto launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
        launch->setEnvironment(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(qgetenv("PULSE_SERVER")));
        launch->start({spike});
        return launch;
    }

    static inline PulseServer *server = nullptr;
    static inline bool toneLoaded = false;
};

} // namespace

TEST_F(AudioSpikesRunTest, TheAppRecordsFifteenSecondsOfWhatThisComputerPlaysLogsItsStepsAndExitsWithZero)
{
    const std::unique_ptr<AppLaunch> launch = launchWith(QStringLiteral("--spike-system-audio"));
    ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
    ASSERT_TRUE(launch->waitForQuit(120000)) << launch->output().toStdString();
    EXPECT_EQ(launch->app().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launch->app().exitCode(), 0);

    const QString folder = launch->dataFolder() + QStringLiteral("/spike");
    const QString log = AppLaunch::contents(folder + QStringLiteral("/spike.log"));
    for (const QString &step : {QStringLiteral("] keep-alive: silent output stream running\n"), QStringLiteral("] step 1 OK: "),
                                QStringLiteral("] step 3 OK: process tap created"), QStringLiteral("] step 4 OK: mic UID = sine, output UID = testsink\n"),
                                QStringLiteral("] step 6 OK: aggregate rate="), QStringLiteral("] step 7 OK: recording 15s → "),
                                QStringLiteral("] teardown: destroy aggregate → noErr\n"),
                                QStringLiteral("] teardown: destroy tap → noErr\n"), QStringLiteral("] DONE — exiting\n")})
        EXPECT_TRUE(log.contains(step)) << step.toStdString() << " missing from:\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("FAIL"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("WARN"))) << log.toStdString();
    // The console carries the same messages behind the tag, and names the recording it kept.
    EXPECT_TRUE(launch->output().contains(QStringLiteral("[spike] step 7 OK: recording 15s → ") + folder + QStringLiteral("/spike_")));

    const QStringList recordings = recordingsIn(folder);
    ASSERT_EQ(recordings.size(), 1) << log.toStdString();
    const std::optional<DecodedAudio> audio = AudioFileReader::decode(folder + u'/' + recordings.first());
    ASSERT_TRUE(audio.has_value());
    EXPECT_NEAR(audio->seconds(), 15.0, 0.5);
    // The server's tone plays far above this level; a recording without it stays far below.
    EXPECT_GT(toneLevel(*audio, 1000), 0.05);
}

TEST_F(AudioSpikesRunTest, ThePlaybackOfTheProcessItStandsForIsLeftOutOfTheRecording)
{
    // Another program plays 600 Hz; the spike treats it as its own process.
    QProcess player;
    player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--format=float32le"),
                                           QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                                           QStringLiteral("--client-name=own-tone")});
    ASSERT_TRUE(player.waitForStarted(10000));
    QByteArray tone(48000 * 12 * int(sizeof(float)), Qt::Uninitialized);
    auto *samples = reinterpret_cast<float *>(tone.data());
    for (int i = 0; i < 48000 * 12; ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 600 * i / 48000.0));
    player.write(tone);
    const auto playing = [] {
        const std::optional<QString> inputs = server->control({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        return inputs && inputs->contains(QStringLiteral("own-tone"));
    };
    ASSERT_TRUE(waitUntil(playing, 20000));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SystemAudioTapSpike::Run run{folder.path(), player.processId(), std::chrono::seconds(3)};
    QFuture<QString> recording = QtConcurrent::run([run] { return SystemAudioTapSpike::run(run); });
    ASSERT_TRUE(waitUntil([&] { return recording.isFinished(); }, 60000));
    player.kill();
    player.waitForFinished(10000);

    const QString log = AppLaunch::contents(folder.filePath(QStringLiteral("spike.log")));
    ASSERT_FALSE(recording.result().isEmpty()) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("playback set aside: 1 stream(s)"))) << log.toStdString();
    const std::optional<DecodedAudio> audio = AudioFileReader::decode(recording.result());
    ASSERT_TRUE(audio.has_value());
    EXPECT_NEAR(audio->seconds(), 3.0, 0.5);
    EXPECT_GT(toneLevel(*audio, 1000), 0.05);
    EXPECT_LT(toneLevel(*audio, 600), 0.005);
    // Once the run is over the program's playback is back on the default sink.
    EXPECT_TRUE(log.contains(QStringLiteral("teardown: destroy tap → noErr")));
}

TEST_F(AudioSpikesRunTest, TheStreamListAnnouncesARecordingStartedAndStoppedByName)
{
    const std::unique_ptr<AppLaunch> launch = launchWith(QStringLiteral("--spike-audio-process-list"));
    ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return launch->output().contains(QStringLiteral("[proc-spike] armed")); }, 60000))
        << launch->output().toStdString();

    QProcess recorder;
    recorder.setStandardOutputFile(QProcess::nullDevice());
    recorder.start(QStringLiteral("pacat"), {QStringLiteral("--record"), QStringLiteral("--device=sine")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const bool started = waitUntil(
        [&] { return launch->output().contains(QStringLiteral("[proc-spike] 🎤 INPUT STARTED: pacat\n")); }, 30000);
    recorder.terminate();
    recorder.waitForFinished(10000);
    const bool stopped = waitUntil(
        [&] { return launch->output().contains(QStringLiteral("[proc-spike] 🔇 input stopped: pacat\n")); }, 30000);
    const bool stillRunning = launch->app().state() == QProcess::Running;
    const QString output = launch->output();
    launch->stop();
    EXPECT_TRUE(started) << output.toStdString();
    EXPECT_TRUE(stopped) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("bundle=pacat running=true input=true"))) << output.toStdString();
    EXPECT_TRUE(stillRunning);
    // It writes nothing.
    EXPECT_FALSE(QDir(launch->dataFolder() + QStringLiteral("/spike")).exists());
}

TEST(AudioSpikeWithoutServerTest, NoSoundServerIsTheFirstStepsFailureAndEverythingEndsThere)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + runtime.filePath(QStringLiteral("no-server")).toUtf8());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recording = SystemAudioTapSpike::run({folder.path(), 1, std::chrono::seconds(1)});
    if (previous.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);

    EXPECT_TRUE(recording.isEmpty());
    QStringList messages;
    for (const QString &line : AppLaunch::contents(folder.filePath(QStringLiteral("spike.log"))).split(u'\n', Qt::SkipEmptyParts))
        messages << line.section(QStringLiteral("] "), 1);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("keep-alive: failed to start silent output — the sound server could not be "
                                                    "reached (Connection refused (6))"),
                                     QStringLiteral("translatePIDToProcessObject → Connection refused (6)"),
                                     QStringLiteral("FAIL step 1: could not translate own PID to process object"),
                                     QStringLiteral("DONE — exiting")}));
    EXPECT_TRUE(recordingsIn(folder.path()).isEmpty());
}

TEST_F(AudioSpikesRunTest, AQuitDuringTheRecordingEndsItEarlyAndTakesTheOwnPlaybackSinkAway)
{
    const auto ownSinkLoaded = [] {
        const std::optional<QString> modules = server->control({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
        return modules && modules->contains(QStringLiteral("quorvel_spike_"));
    };
    const std::unique_ptr<AppLaunch> launch = launchWith(QStringLiteral("--spike-system-audio"));
    ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return launch->output().contains(QStringLiteral("[spike] step 7 OK: recording")); }, 60000))
        << launch->output().toStdString();
    EXPECT_TRUE(ownSinkLoaded());

    ::kill(pid_t(launch->pid()), SIGTERM);
    ASSERT_TRUE(launch->waitForQuit(10000)) << "the quit waited for the whole recording";
    EXPECT_EQ(launch->app().exitCode(), 0);
    const QString log = AppLaunch::contents(launch->dataFolder() + QStringLiteral("/spike/spike.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("] step 8: wrote "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("] teardown: destroy tap → noErr\n"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("] DONE — exiting\n"))) << log.toStdString();
    EXPECT_FALSE(ownSinkLoaded());
}
