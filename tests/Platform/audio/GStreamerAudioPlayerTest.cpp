// Real playback into the private sound server's null sink, heard through parec on its monitor: 440 Hz at 1.5x and
// 2x at the same pitch, the position's speed, an exact seek, the end; the same over http from a local server
// answering Range requests; a speed asked for while the file opens. Each listen gives up once the end came or the
// position stood still for a whole ceiling. The suite keeps the sink idle, since on a running one a loaded machine
// stalled the pipeline; the test of a pause asked for as playing resumes keeps it running for itself (keepRunning).

#include "AudioSignals.h"
#include "PulseServer.h"
#include "TaskRunner.h"

#include "audio/GStreamerAudioPlayer.h"
#include "EventWait.h"
#include "LogCapture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace quorvel;

namespace {

// Serves one file over HTTP/1.1 on 127.0.0.1, answering Range requests with 206 as souphttpsrc needs.
class RangeFileServer : public QObject
{
public:
    explicit RangeFileServer(QByteArray body)
        : m_body(std::move(body))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/tone.m4a").arg(m_server.serverPort())); }
    int rangeRequests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        qint64 first = 0;
        qint64 last = m_body.size() - 1;
        bool ranged = false;
        const QRegularExpression range(QStringLiteral("(?im)^range:\\s*bytes=(\\d+)-(\\d*)"));
        const QRegularExpressionMatch match = range.match(QString::fromLatin1(request));
        if (match.hasMatch()) {
            ranged = true;
            ++rangeRequests;
            first = match.captured(1).toLongLong();
            if (!match.captured(2).isEmpty())
                last = std::min(last, match.captured(2).toLongLong());
        }
        m_pending.remove(socket);
        QByteArray head;
        if (ranged && first >= m_body.size()) {
            head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(m_body.size())
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            socket->write(head);
        } else {
            const QByteArray part = m_body.mid(first, last - first + 1);
            head = ranged ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(first) + "-"
                               + QByteArray::number(last) + "/" + QByteArray::number(m_body.size()) + "\r\n"
                          : QByteArray("HTTP/1.1 200 OK\r\n");
            head += "Accept-Ranges: bytes\r\nContent-Type: audio/mp4\r\nContent-Length: " + QByteArray::number(part.size())
                + "\r\nConnection: close\r\n\r\n";
            socket->write(head + part);
        }
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Records the null sink's monitor (what the player plays) as mono float samples.
class SinkMonitor
{
public:
    SinkMonitor()
    {
        m_process.start(QStringLiteral("parec"), {QStringLiteral("--device=testsink.monitor"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
                                                  QStringLiteral("--rate=44100")});
        m_process.waitForStarted(5000);
    }
    ~SinkMonitor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QList<float> stop()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        const QByteArray bytes = m_process.readAllStandardOutput();
        QList<float> samples(bytes.size() / qsizetype(sizeof(float)));
        std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * sizeof(float));
        return samples;
    }

private:
    QProcess m_process;
};

struct SpeedReading
{
    double frequency = 0;
    double positionSpeed = 0;
    // Neither the end came nor did the position stand still for a whole ceiling.
    bool complete = false;
};

// How long a wait on the pipeline or the sound server may take on a loaded machine before it counts as failed.
constexpr int generousMs = 20000;

// Long enough that two listens at 2x never reach the end, however slowly a loaded machine starts the monitor.
constexpr double playerToneSeconds = 40.0;

// The loudest quarter second of the second half of a recording. A starved machine leaves gaps of silence
// where the sink ran dry; they say nothing about the pitch.
QList<float> loudestQuarterSecondOfTheEnd(const QList<float> &samples, int sampleRate)
{
    const qsizetype length = sampleRate / 4;
    qsizetype best = -1;
    double bestEnergy = -1;
    for (qsizetype start = samples.size() / 2; start + length <= samples.size(); start += length / 4) {
        double energy = 0;
        for (qsizetype i = start; i < start + length; ++i)
            energy += double(samples[i]) * double(samples[i]);
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = start;
        }
    }
    return best < 0 ? samples : samples.mid(best, length);
}

// Listens to about a second of playback: the tone heard and how fast the position moved.
SpeedReading listen(GStreamerAudioPlayer &player)
{
    // Past the end, or in a stalled pipeline, the position stands still: once one wait has sat out its
    // ceiling the others would too, for nothing.
    bool ended = false;
    bool stalled = false;
    QObject endWatch;
    QObject::connect(&player, &AudioPlayer::reachedEnd, &endWatch, [&ended] { ended = true; });
    const auto reaches = [&](double position) {
        if (ended || stalled)
            return false;
        stalled = !test::waitUntil([&] {
            const double now = player.currentTime();
            return ended || (std::isfinite(now) && now >= position);
        }, generousMs);
        return !stalled && !ended;
    };

    // The monitor starts first (a new recording stream makes the sound server settle its latency). After a
    // speed change the reported position needs about a second to settle on the new speed.
    SinkMonitor monitor;
    stalled = !test::waitUntil([&] { return ended || std::isfinite(player.currentTime()); }, generousMs);
    const double start = player.currentTime();
    reaches(start + 0.3);
    // Two seconds of the recording (a second or more of playing) let the reported position settle on the new speed.
    const double settling = player.currentTime();
    reaches(settling + 2.0);

    // The median speed of steps of 0.2 s of the recording, so that a stall of a loaded machine does not count.
    QElapsedTimer wall;
    wall.start();
    QList<double> speeds;
    double lastTime = 0;
    double lastPosition = player.currentTime();
    for (int i = 0; i < 12 && !ended && !stalled; ++i) {
        const bool moved = reaches(lastPosition + 0.2);
        const double time = double(wall.nsecsElapsed()) / 1e9;
        const double position = player.currentTime();
        if (moved && std::isfinite(position) && std::isfinite(lastPosition))
            speeds.append((position - lastPosition) / (time - lastTime));
        lastTime = time;
        lastPosition = position;
    }
    const QList<float> heard = monitor.stop();
    EXPECT_FALSE(ended) << "the tone ran out while listening, at " << player.currentTime() << " s";
    EXPECT_FALSE(stalled) << "the position stood still at " << player.currentTime() << " s";
    std::sort(speeds.begin(), speeds.end());
    return {test::toneFrequency(loudestQuarterSecondOfTheEnd(heard, 44100), 44100), speeds.isEmpty() ? 0.0 : speeds[speeds.size() / 2], !ended && !stalled};
}

struct StreamProgress
{
    bool arrived = false;
    // The most sound (seconds of running time) the sink was handed while the position stood still.
    double longestStill = 0;
    // Seconds of the file per second of running time in the sound handed since `from` (each sample carries the
    // speed of the seek it follows).
    double pace = 0;
};

// Follows a playing player from `from` until its position passes `until` and a quarter of a second of sound has
// been handed to the sink since the follow began (within a ceiling no load reaches). Standstill and speed are
// judged in the sound handed to the sink, not by the wall's clock.
StreamProgress followUntil(const GStreamerAudioPlayer &player, double from, double until)
{
    using Handed = GStreamerAudioPlayer::HandedSound;
    StreamProgress progress;
    double highest = from;
    std::optional<Handed> atMove = player.handedSound();
    std::optional<Handed> last = atMove;
    std::optional<Handed> first = atMove;
    progress.arrived = test::waitUntil(
        [&] {
            const double now = player.currentTime();
            const std::optional<Handed> handed = player.handedSound();
            if (!handed)
                return false;
            // The running time starts again at a flush: what was handed before says nothing of what follows.
            if (!atMove || (last && handed->runningTime < last->runningTime)) {
                atMove = handed;
                first = handed;
            }
            last = handed;
            if (std::isfinite(now) && now > highest + 0.0005) {
                highest = now;
                atMove = handed;
            } else {
                progress.longestStill = std::max(progress.longestStill, handed->runningTime - atMove->runningTime);
            }
            // The pace is read over the sound handed meanwhile: a position already past `until` at the first look
            // (a loaded machine that played on during the seek's answer) has handed none yet to read it from.
            return std::isfinite(now) && now > until && first && handed->runningTime - first->runningTime >= 0.25;
        },
        generousMs);
    if (progress.arrived && first && last && last->runningTime > first->runningTime)
        progress.pace = (last->fileTime - first->fileTime) / (last->runningTime - first->runningTime);
    return progress;
}

class GStreamerAudioPlayerTest : public test::PulseServerTest
{
protected:
    // The tone is encoded once for the suite (about a second); no test changes it.
    static void SetUpTestSuite()
    {
        test::PulseServerTest::SetUpTestSuite();
        toneFolder = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete toneFolder;
        toneFolder = nullptr;
        sharedTonePath.clear();
        test::PulseServerTest::TearDownTestSuite();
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
        if (sharedTonePath.isEmpty())
            sharedTonePath = test::writeToneFile(toneFolder->filePath(QStringLiteral("tone.m4a")), playerToneSeconds);
        tonePath = sharedTonePath;
    }

    // Keeps the null sink rendering in small blocks, as a device does, until the answer is dropped; nothing when
    // the server refused.
    static std::shared_ptr<void> keepSinkRunning()
    {
        const std::optional<QString> silence = server->control(
            {QStringLiteral("load-module"), QStringLiteral("module-null-source"), QStringLiteral("source_name=silence")});
        if (!silence)
            return nullptr;
        const std::optional<QString> loopback = server->keepRunning(QStringLiteral("testsink"));
        const std::shared_ptr<void> unload(reinterpret_cast<void *>(1), [silence, loopback](void *) {
            if (loopback)
                server->pactl({QStringLiteral("unload-module"), *loopback});
            server->pactl({QStringLiteral("unload-module"), *silence});
        });
        return loopback ? unload : nullptr;
    }

    static inline QTemporaryDir *toneFolder = nullptr;
    static inline QString sharedTonePath;

    // Plays `url` at 1.5× and 2×, seeks exactly and reaches the end.
    void playsWithItsPitchKept(const QUrl &url)
    {
        GStreamerAudioPlayer player(url);
        const std::optional<double> length = test::runTask(player.loadDuration());
        ASSERT_TRUE(length);
        EXPECT_NEAR(*length, playerToneSeconds, 0.1);
        ASSERT_EQ(player.status(), AudioPlayer::Status::readyToPlay);

        player.setDefaultRate(1.5f);
        player.play();
        const SpeedReading faster = listen(player);
        EXPECT_NEAR(faster.frequency, 440, 440 * 0.03) << "at 1.5×";
        EXPECT_NEAR(faster.positionSpeed, 1.5, 0.1);
        ASSERT_TRUE(faster.complete);

        player.setRate(2.0f);
        const SpeedReading fastest = listen(player);
        EXPECT_NEAR(fastest.frequency, 440, 440 * 0.03) << "at 2×";
        EXPECT_NEAR(fastest.positionSpeed, 2.0, 0.1);
        ASSERT_TRUE(fastest.complete);

        player.pause();
        test::runTask(player.seek(2.345));
        EXPECT_NEAR(player.currentTime(), 2.345, 0.05);

        QSignalSpy ended(&player, &AudioPlayer::reachedEnd);
        test::runTask(player.seek(playerToneSeconds - 1.0));
        player.play();
        EXPECT_TRUE(ended.wait(generousMs)) << "the end is reported";
    }

    QString tonePath;
};

TEST_F(GStreamerAudioPlayerTest, playsAFileFasterAtTheSamePitch)
{
    playsWithItsPitchKept(QUrl::fromLocalFile(tonePath));
}

TEST_F(GStreamerAudioPlayerTest, playsOverHttpFromAServerThatAnswersRanges)
{
    QFile file(tonePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RangeFileServer server(file.readAll());
    playsWithItsPitchKept(server.url());
}

TEST_F(GStreamerAudioPlayerTest, playAtAnotherSpeedRightAfterASeekStartsWhereTheSeekWent)
{
    GStreamerAudioPlayer player(QUrl::fromLocalFile(tonePath));
    ASSERT_TRUE(test::runTask(player.loadDuration()));
    for (const float speed : {1.5f, 2.0f, 1.0f}) {
        player.pause();
        player.setDefaultRate(speed);
        // The seek is still on its way when play comes.
        QCoro::Task<> seeking = player.seek(30.0);
        player.play();
        test::runTask(std::move(seeking));
        EXPECT_GE(player.currentTime(), 30.0 - 0.05) << "at " << speed << "x";
        ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() > 30.3; }, generousMs)) << "at " << speed << "x";
        EXPECT_GE(player.currentTime(), 30.0) << "at " << speed << "x";
        // Back near the start for the next speed: the position really is where the seek went.
        player.pause();
        test::runTask(player.seek(1.0));
        EXPECT_NEAR(player.currentTime(), 1.0, 0.05);
    }
}

TEST_F(GStreamerAudioPlayerTest, anyOrderOfPauseSpeedSeekAndPlayPlaysOnFromTheLastSeek)
{
    // Each sequence leaves seeks and speed changes on their way when the next call comes; the player must
    // end up playing from the last seek at the last speed rather than stalling or going back to an earlier
    // one. A round fails when it never arrives, when its position holds while the sink is handed over half a
    // second of sound, or when it moves at another speed; standstill and speed are judged in the stream's own
    // time (the running time of the samples handed to the sink), so load that slows everything fails no
    // round. The races show once in many runs on a loaded machine: TUVO_PLAYER_STRESS_REPEATS runs the
    // table more often (75 runs it 600 rounds).
    struct Case
    {
        const char *name;
        // Runs the calls and answers the seeks still on their way plus the last seek's target.
        std::function<std::vector<QCoro::Task<>>(GStreamerAudioPlayer &, float speed, double target)> run;
    };
    const QList<Case> cases = {
        {"paused: speed, a seek, play",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             player.setDefaultRate(speed);
             seeks.push_back(player.seek(target));
             player.play();
             return seeks;
         }},
        {"paused: a seek, then a speed change that plays",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             seeks.push_back(player.seek(target));
             player.setRate(speed);
             return seeks;
         }},
        {"paused: play, a seek, pause, another seek, play at another speed",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             player.play();
             seeks.push_back(player.seek(target - 8.0));
             player.pause();
             seeks.push_back(player.seek(target));
             player.setDefaultRate(speed);
             player.play();
             return seeks;
         }},
        {"playing: a speed change, then a seek",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             player.play();
             player.setRate(speed);
             seeks.push_back(player.seek(target));
             return seeks;
         }},
        {"playing: two seeks, a speed change, pause and play",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             player.play();
             seeks.push_back(player.seek(target + 6.0));
             seeks.push_back(player.seek(target));
             player.setRate(speed);
             player.pause();
             player.setDefaultRate(speed);
             player.play();
             return seeks;
         }},
        {"playing: three speed clicks in quick succession, then a seek while the last is on its way",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             player.play();
             for (const float step : {1.25f, 1.5f}) {
                 QSignalSpy settled(&player, &GStreamerAudioPlayer::settled);
                 player.setRate(step);
                 settled.wait(generousMs);
             }
             player.setRate(speed);
             // The last click's seek goes to the pipeline; the seek comes while it is there.
             QCoreApplication::processEvents();
             seeks.push_back(player.seek(target));
             return seeks;
         }},
        {"playing: a speed click, a Space pair while its seek is on its way, then a seek and a Space pair",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             // A speed click sets the speed to play at and the speed now, as the note's player does.
             const auto click = [&player](float rate) {
                 player.setDefaultRate(rate);
                 player.setRate(rate);
             };
             player.play();
             click(speed == 1.0f ? 1.25f : 1.0f);
             QCoreApplication::processEvents();
             // Two Spaces leave the player as it was: playing.
             player.pause();
             player.play();
             click(speed);
             seeks.push_back(player.seek(target));
             QCoreApplication::processEvents();
             player.pause();
             player.play();
             return seeks;
         }},
        {"playing: two speed clicks, a Space pair and a seek back, one a turn as keys come",
         [](GStreamerAudioPlayer &player, float speed, double target) {
             std::vector<QCoro::Task<>> seeks;
             const std::function<void()> steps[] = {
                 [&player] { player.play(); },
                 [&player] {
                     player.setDefaultRate(1.25f);
                     player.setRate(1.25f);
                 },
                 [&player, speed] {
                     player.setDefaultRate(speed);
                     player.setRate(speed);
                 },
                 [&player] { player.pause(); },
                 [&player] { player.play(); },
                 [&player, &seeks, target] { seeks.push_back(player.seek(target)); },
             };
             for (const std::function<void()> &step : steps) {
                 step();
                 QCoreApplication::processEvents();
             }
             return seeks;
         }},
    };
    const int repeats = qEnvironmentVariableIsSet("TUVO_PLAYER_STRESS_REPEATS")
                            ? std::max(1, qEnvironmentVariableIntValue("TUVO_PLAYER_STRESS_REPEATS"))
                            : 3;
    // Opening the file again is the player's last resort after three seconds standing still: a round that
    // needed it has failed.
    test::LogCapture log;
    const auto reopenings = [&log] {
        return log.lines().filter(QStringLiteral("the file opens again")).size();
    };
    int failedRounds = 0;
    const QList<float> speeds = {1.0f, 2.0f, 1.5f};
    const QList<double> targets = {12.0, 30.0, 20.0};
    GStreamerAudioPlayer player(QUrl::fromLocalFile(tonePath));
    ASSERT_TRUE(test::runTask(player.loadDuration()));
    // The idle null sink holds a first stream back for the rest of its block of up to 2 s (left so by the
    // suite's earlier tests, it may have begun one already); the rounds start once a whole block has played.
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() > 2.5; }, generousMs));
    int round = 0;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (const Case &each : cases) {
            const float speed = speeds[round % speeds.size()];
            const double target = targets[round % targets.size()];
            ++round;
            const std::string name = std::string(each.name) + " at " + std::to_string(speed) + "x, round "
                + std::to_string(round);
            // Each round starts paused a little way in, at 1x or the last round's speed.
            player.pause();
            test::runTask(player.seek(3.0));
            const qsizetype reopenedBefore = reopenings();
            // Every check of the round also counts towards the tally of failed rounds.
            bool roundHeld = true;
            const auto holds = [&roundHeld](bool held) {
                roundHeld = roundHeld && held;
                return held;
            };
            for (QCoro::Task<> &seek : each.run(player, speed, target))
                test::runTask(std::move(seek));
            const double landed = player.currentTime();
            // Well short of the other targets: an earlier seek that won would land there.
            EXPECT_TRUE(holds(landed >= target - 0.05 && landed < target + 5.0))
                << name << ": landed at " << landed << " s";

            // From the last seek on, the position (what the sink has played) moves on from the target at the last
            // speed. Both are judged against how far the sink has been handed sound: that runs at the sound
            // server's pace while the pipeline plays and stands still with it, however loaded the machine.
            const StreamProgress progress = followUntil(player, landed, target + 1.0);
            EXPECT_TRUE(holds(progress.arrived)) << name << ": stood at " << player.currentTime() << " s";
            EXPECT_TRUE(holds(progress.longestStill <= 0.5))
                << name << ": stood still while the sink was handed " << progress.longestStill << " s of sound";
            EXPECT_TRUE(holds(player.currentTime() < target + 6.0))
                << name << ": at " << player.currentTime() << " s";
            // At the last speed asked for: the sound handed carries it exactly.
            if (progress.arrived)
                EXPECT_TRUE(holds(std::abs(progress.pace - speed) <= speed * 0.02))
                    << name << ": moved at " << progress.pace << "x";
            EXPECT_TRUE(holds(reopenings() == reopenedBefore)) << name << ": the file had to be opened again";
            if (!roundHeld)
                ++failedRounds;
        }
    }
    EXPECT_EQ(failedRounds, 0) << failedRounds << " of " << round << " rounds failed";
}

TEST_F(GStreamerAudioPlayerTest, aPauseAskedForTheMomentPlayingResumesStillPauses)
{
    // Right after the pipeline is told to play, a pause waits until the sound server has started the stream
    // (the position holds meanwhile); it must come all the same. The null sink is kept rendering in small
    // blocks for this test, so the stream starts at once and the position moves once it no longer holds.
    const std::shared_ptr<void> running = keepSinkRunning();
    ASSERT_TRUE(running);
    // Whether the player's own stream (not the loopback's) is corked; nothing when the server lists none.
    const auto playerStreamCorked = [] () -> std::optional<bool> {
        const std::optional<QString> listing = server->control({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        if (!listing)
            return std::nullopt;
        for (const QString &stream : listing->split(QStringLiteral("Sink Input #"))) {
            if (!stream.trimmed().isEmpty() && !stream.contains(QStringLiteral("loopback")))
                return stream.contains(QStringLiteral("Corked: yes"));
        }
        return std::nullopt;
    };

    GStreamerAudioPlayer player(QUrl::fromLocalFile(tonePath));
    ASSERT_TRUE(test::runTask(player.loadDuration()));
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() > 0.3; }, generousMs));
    EXPECT_EQ(playerStreamCorked(), false);
    // The seek's settling is signalled just after the pipeline is told to play again from its target: a
    // pause there comes while the stream starts.
    QObject hook;
    QObject::connect(&player, &GStreamerAudioPlayer::settled, &hook, [&] { player.pause(); }, Qt::SingleShotConnection);
    test::runTask(player.seek(10.0));
    const double held = player.currentTime();
    EXPECT_NEAR(held, 10.0, 0.05);
    // Once the position no longer holds, the stream has started and the pause has been applied.
    ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() != held; }, generousMs));
    const double paused = player.currentTime();
    EXPECT_LT(paused, 10.5);
    EXPECT_EQ(playerStreamCorked(), true);
    EXPECT_DOUBLE_EQ(player.currentTime(), paused);
}

TEST_F(GStreamerAudioPlayerTest, aSpeedAskedForWhileSeeksAreOnTheirWayPlaysFromTheLastSeek)
{
    // A user dragging the scrubber and then changing the speed sends flushing seeks one after another.
    struct Case
    {
        const char *name;
        QList<double> seeks;
        float speed;
    };
    const QList<Case> cases = {
        {"two seeks, then 1x", {20.0, 30.0}, 1.0f},
        {"two seeks, then 2x", {10.0, 30.0}, 2.0f},
        {"three seeks back and forth, then 1.5x", {30.0, 5.0, 25.0}, 1.5f},
    };
    for (const Case &each : cases) {
        GStreamerAudioPlayer player(QUrl::fromLocalFile(tonePath));
        ASSERT_TRUE(test::runTask(player.loadDuration())) << each.name;
        player.play();
        ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() > 0.2; }, generousMs)) << each.name;
        std::vector<QCoro::Task<>> seeking;
        for (const double target : each.seeks)
            seeking.push_back(player.seek(target));
        player.setRate(each.speed);
        for (QCoro::Task<> &seek : seeking)
            test::runTask(std::move(seek));
        const double last = each.seeks.last();
        EXPECT_GE(player.currentTime(), last - 0.05) << each.name;
        // The position moves on from the last seek rather than standing still after it.
        ASSERT_TRUE(test::waitUntil([&] { return player.currentTime() > last + 0.5; }, generousMs))
            << each.name << ": stood at " << player.currentTime() << " s";
    }
}

TEST_F(GStreamerAudioPlayerTest, aSpeedAskedForWhileTheFileOpensIsTheSpeedThatPlays)
{
    // A read-aloud starts its player at once; the speed must not wait for the file to be open.
    QFile file(tonePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RangeFileServer server(file.readAll());
    struct Case
    {
        const char *name;
        QUrl url;
        double speed;
        std::function<void(GStreamerAudioPlayer &)> start;
    };
    const auto playFaster = [](GStreamerAudioPlayer &player) {
        player.setDefaultRate(1.5f);
        player.play();
    };
    const QList<Case> cases = {
        {"play at the default speed", QUrl::fromLocalFile(tonePath), 1.5, playFaster},
        {"a speed change", QUrl::fromLocalFile(tonePath), 2.0, [](GStreamerAudioPlayer &player) { player.setRate(2.0f); }},
        {"play over http", server.url(), 1.5, playFaster},
    };
    for (const Case &each : cases) {
        GStreamerAudioPlayer player(each.url);
        each.start(player);
        const SpeedReading heard = listen(player);
        EXPECT_NEAR(heard.positionSpeed, each.speed, 0.1) << each.name;
        EXPECT_NEAR(heard.frequency, 440, 440 * 0.03) << each.name;
        ASSERT_TRUE(heard.complete) << each.name;
    }
}

// A focus session's loop plays for half an hour with nobody showing its position: playing, the player reads it once
// a second, enough to see it stand still, and four times a second once something follows it (a note's player).
TEST_F(GStreamerAudioPlayerTest, aPlayerNobodyFollowsReadsItsPositionOnceASecond)
{
    const auto wakes = [](const GStreamerAudioPlayer &player) {
        QList<int> intervals;
        for (const QTimer *timer : player.findChildren<QTimer *>()) {
            if (timer->isActive())
                intervals.append(timer->interval());
        }
        return intervals;
    };
    GStreamerAudioPlayer loop(QUrl::fromLocalFile(tonePath));
    ASSERT_TRUE(test::runTask(loop.loadDuration()));
    loop.setLooping(true);
    loop.play();
    EXPECT_EQ(wakes(loop), QList<int>{1000});

    GStreamerAudioPlayer note(QUrl::fromLocalFile(tonePath));
    QObject follower;
    QObject::connect(&note, &GStreamerAudioPlayer::ticked, &follower, [](double) {});
    ASSERT_TRUE(test::runTask(note.loadDuration()));
    note.play();
    EXPECT_EQ(wakes(note), QList<int>{250});

    // Followed once it plays: from then on.
    QObject::connect(&loop, &GStreamerAudioPlayer::ticked, &follower, [](double) {});
    EXPECT_EQ(wakes(loop), QList<int>{250});
    loop.pause();
    EXPECT_TRUE(wakes(loop).isEmpty());
}

// The sound server's thread of this process (libpulse names it) wakes whenever the sink hands it more, and a sink
// rendering in small blocks (a device, or a desktop's server beside a call) asks as often as it may: a loop that
// plays for half an hour is handed over a tenth of a second at a time, not 10 ms (about 150 wakes a second).
TEST_F(GStreamerAudioPlayerTest, aPlayingLoopWakesTheSoundServersThreadAFewTimesASecond)
{
    const std::shared_ptr<void> running = keepSinkRunning();
    ASSERT_TRUE(running);
    const auto serverThreadWakes = [] {
        qint64 wakes = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            QFile status(tasks.filePath(task + QStringLiteral("/status")));
            if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "threaded-ml"
                || !status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:"))
                    wakes += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        return wakes;
    };
    GStreamerAudioPlayer loop(QUrl::fromLocalFile(tonePath));
    ASSERT_TRUE(test::runTask(loop.loadDuration()));
    loop.setLooping(true);
    loop.play();
    ASSERT_TRUE(test::waitUntil([&] { return loop.currentTime() >= 0.5; }, generousMs));
    const qint64 before = serverThreadWakes();
    const double from = loop.currentTime();
    ASSERT_TRUE(test::waitUntil([&] { return loop.currentTime() >= from + 3.0; }, generousMs));
    const double played = loop.currentTime() - from;
    const double perSecond = double(serverThreadWakes() - before) / played;
    EXPECT_GT(perSecond, 0) << "no thread of the sound server's library was found";
    EXPECT_LT(perSecond, 70) << "wakes of the sound server's thread per second of sound";
}

TEST_F(GStreamerAudioPlayerTest, aMissingFileFails)
{
    GStreamerAudioPlayer player(QUrl::fromLocalFile(pathTo(QStringLiteral("missing.m4a"))));
    QSignalSpy status(&player, &AudioPlayer::statusChanged);
    EXPECT_FALSE(test::runTask(player.loadDuration()));
    EXPECT_EQ(player.status(), AudioPlayer::Status::failed);
}

} // namespace
