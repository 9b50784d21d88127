// The meeting recorder's three probes, each in a run of the app over a private sound server whose null sink
// plays a tone, as a script would launch them: the app quits by itself and leaves its report.
#include "AppLaunch.h"
#include "ProbeRunHelpers.h"
#include "PulseServer.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using quorvel::test::AppLaunch;
using quorvel::test::PulseServer;

namespace {

class MeetingProbesRunTest : public ::testing::Test
{
protected:
    // The runs go side by side (the rate probe alone records for over a minute), all on one server.
    static void SetUpTestSuite()
    {
        server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running);
        if (!server->running())
            return;
        toneLoaded = server->pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"), QStringLiteral("sink=testsink"),
                                    QStringLiteral("frequency=1000")});
        for (const QString &probe : {QStringLiteral("--probe-meeting-start"), QStringLiteral("--probe-meeting-rate"),
                                     QStringLiteral("--probe-keepalive-restart")}) {
            auto launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
            launch->setEnvironment(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(qgetenv("PULSE_SERVER")));
            // The start probe writes into the data folder without making it.
            QDir().mkpath(launch->dataFolder());
            quorvel::test::seedUsersPreferences(*launch);
            launch->start({probe});
            launches.emplace(probe, std::move(launch));
        }
    }
    static void TearDownTestSuite()
    {
        launches.clear();
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no private PulseAudio server could start here: " << server->problem().toStdString();
        ASSERT_TRUE(toneLoaded);
    }

    // The run's report once the app has quit by itself.
    static QStringList reportOf(const QString &probe, const QString &path)
    {
        AppLaunch &launch = *launches.at(probe);
        EXPECT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
        const bool quit = launch.waitForQuit(240000);
        EXPECT_TRUE(quit) << "the app did not quit after " << probe.toStdString() << ":\n" << launch.output().toStdString();
        EXPECT_EQ(launch.app().exitCode(), 0) << launch.output().toStdString();
        // The recordings went with their private scratch folder.
        EXPECT_TRUE(QDir(launch.homeFile(QStringLiteral("tmp"))).entryList({QStringLiteral("quorvel-meeting-probe-*")}).isEmpty());
        const QString report = AppLaunch::contents(path);
        EXPECT_FALSE(report.endsWith(u'\n'));
        return report.split(u'\n');
    }

    static inline PulseServer *server = nullptr;
    static inline bool toneLoaded = false;
    static inline std::map<QString, std::unique_ptr<AppLaunch>> launches;
};

} // namespace

TEST_F(MeetingProbesRunTest, TheStartProbeNamesTheDevicesTimesTheFirstFrameAndDiscardsItsRecording)
{
    const QString probe = QStringLiteral("--probe-meeting-start");
    const QStringList lines = reportOf(probe, launches.at(probe)->dataFolder() + QStringLiteral("/meeting-probe.txt"));
    const std::string report = lines.join(u'\n').toStdString();
    // Two device lines, the start, the first frame, the duration and the cancel.
    ASSERT_EQ(lines.size(), 6) << report;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("default input:  ")) && lines[0].contains(QStringLiteral("(id "))) << report;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("default output: ")) && lines[1].contains(QStringLiteral(" Hz)"))) << report;
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("startRecording returned after "))) << report;
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("FIRST FRAME after "))) << report;
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("duration after +2s: ")) && !lines[4].endsWith(QStringLiteral(" 0.00s")))
        << report;
    EXPECT_EQ(lines[5], QStringLiteral("cancelled, partial file discarded"));
    // Its report stays out of the snapshots folder, and its recording is gone with it.
    EXPECT_FALSE(QFile::exists(launches.at(probe)->snapshot(QStringLiteral("meeting-probe.txt"))));
    EXPECT_TRUE(QDir(launches.at(probe)->dataFolder() + QStringLiteral("/meetings")).isEmpty());
    quorvel::test::expectUsersPreferencesUntouched(*launches.at(probe));
}

TEST_F(MeetingProbesRunTest, TheRateProbesFourRecordingsAreAsLongAsTheClockSays)
{
    const QString probe = QStringLiteral("--probe-meeting-rate");
    const QStringList lines = reportOf(probe, launches.at(probe)->snapshot(QStringLiteral("meeting-rate.txt")));
    const std::string report = lines.join(u'\n').toStdString();
    ASSERT_EQ(lines.size(), 5) << report;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("control: file "))) << report;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("mismatch: file "))) << report;
    EXPECT_TRUE(lines[3].contains(QStringLiteral("rebuilds 1"))) << report;
    EXPECT_EQ(lines[4], QStringLiteral("RESULT control=PASS mismatch=PASS pause=PASS reconnect=PASS")) << report;
}

TEST_F(MeetingProbesRunTest, TheKeepAliveProbeSeesTheKeepAliveRestartedAloneWithTheGraphKept)
{
    const QString probe = QStringLiteral("--probe-keepalive-restart");
    const QStringList lines = reportOf(probe, launches.at(probe)->snapshot(QStringLiteral("keepalive-restart.txt")));
    const std::string report = lines.join(u'\n').toStdString();
    ASSERT_EQ(lines.size(), 2) << report;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("keep-alive stopped yes, answered after "))) << report;
    EXPECT_TRUE(lines[0].contains(QStringLiteral("restarts 1, rebuilds 0, keep-alive running yes"))) << report;
    EXPECT_EQ(lines[1], QStringLiteral("RESULT PASS")) << report;
}
