#include "EventWait.h"
#include "FocusLoopSynth.h"
#include "PulseServer.h"

#include "audio/GStreamerAudioPlayer.h"
#include "sound/SystemSound.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace quorvel;

namespace focusloopplayback {

constexpr int monitorRate = 44100;
constexpr int generousMs = 20000;

// Records the null sink's monitor as mono float samples while it lives; the samples are read as they come.
class LiveSinkMonitor
{
public:
    LiveSinkMonitor()
    {
        m_process.start(QStringLiteral("parec"), {QStringLiteral("--device=testsink.monitor"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                                                  QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=10")});
        m_process.waitForStarted(5000);
    }
    ~LiveSinkMonitor()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    const QList<float> &samples()
    {
        m_bytes += m_process.readAllStandardOutput();
        const qsizetype whole = m_bytes.size() / qsizetype(sizeof(float));
        const qsizetype old = m_samples.size();
        m_samples.resize(old + whole);
        std::memcpy(m_samples.data() + old, m_bytes.constData(), size_t(whole) * sizeof(float));
        m_bytes.remove(0, whole * qsizetype(sizeof(float)));
        return m_samples;
    }

    // Waits until `seconds` more of the recording have arrived; false when they did not within the ceiling.
    bool recordMore(double seconds)
    {
        const qsizetype target = samples().size() + qsizetype(seconds * monitorRate);
        return test::waitUntil([&] { return samples().size() >= target; }, generousMs);
    }

    // The index of the first sample louder than `level` from `from` on; -1 when none.
    qsizetype firstLoud(qsizetype from, float level = 0.01f)
    {
        const QList<float> &all = samples();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (std::abs(all[i]) > level)
                return i;
        }
        return -1;
    }

private:
    QProcess m_process;
    QByteArray m_bytes;
    QList<float> m_samples;
};

// The longest run of silent milliseconds (peak under `level`) in [from, to).
int longestSilenceMs(const QList<float> &samples, qsizetype from, qsizetype to, float level = 0.005f)
{
    const qsizetype window = monitorRate / 1000;
    int run = 0;
    int longest = 0;
    for (qsizetype start = from; start + window <= to; start += window) {
        float peak = 0;
        for (qsizetype i = start; i < start + window; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        run = peak < level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

float loudest(const QList<float> &samples, qsizetype from, qsizetype to)
{
    float peak = 0;
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

class FocusLoopPlaybackTest : public test::PulseServerTest
{
protected:
    // A sink that renders all the time, so a stream is heard at once and its silences are real.
    static void SetUpTestSuite()
    {
        server = new test::PulseServer(test::PulseServer::Microphone::blockSource, test::PulseServer::Sink::running);
    }

    void SetUp() override
    {
        test::PulseServerTest::SetUp();
        if (IsSkipped())
            return;
        if (const std::optional<QString> reason = GStreamerAudioPlayer::unavailableReason())
            GTEST_SKIP() << "no GStreamer player here: " << reason->toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            GTEST_SKIP() << "parec (pulseaudio-utils) is not installed";
    }
};

TEST_F(FocusLoopPlaybackTest, AOneSecondLoopSoundsWithoutGapsAndPausesAndContinuesInPlace)
{
    const FocusLoop pad = makeFocusLoops(1)[1];
    const QString file = folder() + QStringLiteral("/loop.wav");
    ASSERT_TRUE(writeFocusLoopWav(file.toStdString(), pad.samples));

    LiveSinkMonitor monitor;
    GStreamerAudioPlayer player(QUrl::fromLocalFile(file));
    player.setLooping(true);
    player.setVolume(1.0f);
    int ends = 0;
    QObject::connect(&player, &AudioPlayer::reachedEnd, [&] { ++ends; });
    player.play();

    ASSERT_TRUE(test::waitUntil([&] { return monitor.firstLoud(0) >= 0; }, generousMs)) << "nothing was heard";
    const qsizetype first = monitor.firstLoud(0);
    ASSERT_TRUE(monitor.recordMore(3.5));
    const qsizetype heardTo = monitor.samples().size();
    // Three loop points at least, none heard as a gap.
    EXPECT_LT(longestSilenceMs(monitor.samples(), first, heardTo), 10);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player.status(), AudioPlayer::Status::readyToPlay);

    player.pause();
    const double pausedAt = player.currentTime();
    ASSERT_TRUE(monitor.recordMore(0.8));
    const qsizetype pauseHeardTo = monitor.samples().size();
    // What was on its way to the sink when the pause came is let through.
    EXPECT_LT(loudest(monitor.samples(), heardTo + monitorRate / 4, pauseHeardTo), 0.005f) << "a paused loop is silent";

    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return monitor.firstLoud(pauseHeardTo) >= 0; }, generousMs)) << "no resume";
    ASSERT_TRUE(std::isfinite(pausedAt));
    ASSERT_TRUE(test::waitUntil([&] { return std::isfinite(player.currentTime()); }, generousMs));
    // It continues where it paused, not from the start of a fresh file (it is within one loop either way).
    EXPECT_NEAR(player.currentTime(), pausedAt, 0.5);
}

TEST_F(FocusLoopPlaybackTest, TheCompletionChimeReachesTheSoundServer)
{
    if (!QFile::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/complete.oga")))
        GTEST_SKIP() << "the freedesktop sound theme is not installed (scripts/setup installs it)";
    LiveSinkMonitor monitor;
    ASSERT_TRUE(monitor.recordMore(0.05));
    const qsizetype before = monitor.samples().size();
    SystemSound sounds("pulse");
    ASSERT_TRUE(sounds.play(QStringLiteral("Glass")));
    EXPECT_TRUE(test::waitUntil([&] { return monitor.firstLoud(before) >= 0; }, generousMs)) << "the chime was not heard";
    EXPECT_FALSE(sounds.play(QStringLiteral("Sosumi"))) << "a name without a theme event";
}

} // namespace focusloopplayback
