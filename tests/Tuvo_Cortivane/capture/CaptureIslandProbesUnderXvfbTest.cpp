// The executable on a private Xvfb with the capture card's launch switches: the card shows in its own
// window, the probes click through it, write their reports beside the snapshots and quit.
#include "AppLaunch.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using quorvel::test::AppLaunch;

class CaptureIslandProbesUnderXvfbTest : public ::testing::Test
{
protected:
    // Each test's launch switches, by the test's name.
    static const std::map<std::string, QStringList> &switchesByTest()
    {
        static const std::map<std::string, QStringList> switches = {
            {"ThePasteProbePassesAndPhotographsTheCard", {QStringLiteral("--probe-capture-paste")}},
            {"TheImporterProbeSeesBothOpenPanels", {QStringLiteral("--probe-capture-importer")}},
            {"TheDemonstrationShowsBothChipsAndItsText",
             {QStringLiteral("--demo-capture-attachments"), QStringLiteral("--snapshot"), QStringLiteral("capture-demo"),
              QStringLiteral("--snapshot-delay"), QStringLiteral("3"), QStringLiteral("--snapshot-window"),
              QStringLiteral("captureIslandWindow")}},
        };
        return switches;
    }

    // The runs of the tests that will run start together: they spend most of their time in the probes' own
    // pauses (3 to 11 s each), so side by side they take about as long as the longest.
    static void SetUpTestSuite()
    {
        const testing::TestSuite *suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const testing::TestInfo *test = suite->GetTestInfo(i);
            const auto found = switchesByTest().find(test->name());
            if (test->should_run() && found != switchesByTest().end()) {
                auto launch = std::make_unique<AppLaunch>();
                launch->start(found->second);
                launches.emplace(found->first, std::move(launch));
            }
        }
    }
    static void TearDownTestSuite() { launches.clear(); }

    void SetUp() override
    {
        const auto found = launches.find(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(found, launches.end()) << "no launch switches for this test";
        launch = found->second.get();
        if (launch->missingTool())
            GTEST_SKIP() << launch->problem().toStdString();
        ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
    }

    // Runs until the app quits by itself (a probe); answers its output.
    QString runProbe()
    {
        const bool quit = launch->waitForQuit();
        if (!quit) {
            launch->stop();
            ADD_FAILURE() << "the probe did not quit:\n" << launch->output().toStdString();
        }
        return launch->output();
    }

    static inline std::map<std::string, std::unique_ptr<AppLaunch>> launches;
    AppLaunch *launch = nullptr;
};

TEST_F(CaptureIslandProbesUnderXvfbTest, ThePasteProbePassesAndPhotographsTheCard)
{
    const QString output = runProbe();
    const QStringList lines = AppLaunch::contents(launch->snapshot(QStringLiteral("capture-paste.txt"))).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString() << "\n" << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("after the paste: chip=https://www.tiktok.com/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("after ✕: chip=none field=“what is the hook https://"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("after typing a link: chip=none field=“https://exa.test”"));
    EXPECT_EQ(lines[3], QStringLiteral("PASS"));
    const QImage picture(launch->snapshot(QStringLiteral("capture-paste.png")));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 720);
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheImporterProbeSeesBothOpenPanels)
{
    const QString output = runProbe();
    EXPECT_EQ(AppLaunch::contents(launch->snapshot(QStringLiteral("capture-importer.txt"))),
              QStringLiteral("photo: PRESENTED\nfile: PRESENTED"))
        << output.toStdString();
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheDemonstrationShowsBothChipsAndItsText)
{
    const QString picturePath = launch->snapshot(QStringLiteral("capture-demo.png"));
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || launch->app().state() == QProcess::NotRunning; }, 120000);
    // The card read both made-up files as it attached them, and their folder went with that.
    const QDir temporary(launch->homeFile(QStringLiteral("tmp")));
    const auto seeded = [&] {
        return temporary.entryList({QStringLiteral("capture-island-demo*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    EXPECT_TRUE(quorvel::test::waitUntil([&] { return seeded().isEmpty(); }, 30000)) << seeded().join(u' ').toStdString();
    launch->stop();
    ASSERT_TRUE(written && QFile::exists(picturePath)) << launch->output().toStdString();
    const QImage picture(picturePath);
    EXPECT_EQ(picture.width(), 720);
}

} // namespace
