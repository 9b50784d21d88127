// The executable launched with a probe's switch, as a script would: in a home of its own, offscreen, its sound
// through the test's private PulseAudio server. Each probe runs its real coordinators, writes its report and
// quits; the demonstration keeps running.
#include "ProbeRunHelpers.h"
#include "PulseServer.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Launches of the suite's tests start together and run side by side: they spend their time in the probes'
// own pauses.
class ProbeLaunches
{
public:
    void start(const std::map<std::string, QStringList> &switches, PulseServer *pulse,
               const std::function<void(AppLaunch &)> &prepare = {})
    {
        const testing::TestSuite *suite = testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            const testing::TestInfo *test = suite->GetTestInfo(i);
            const auto found = switches.find(test->name());
            if (!test->should_run() || found == switches.end())
                continue;
            auto launch = std::make_unique<AppLaunch>(AppLaunch::Display::Offscreen);
            if (pulse && pulse->running())
                launch->setEnvironment(u"PULSE_SERVER"_s, QString::fromUtf8(qgetenv("PULSE_SERVER")));
            if (prepare)
                prepare(*launch);
            launch->start(found->second);
            m_launches.emplace(found->first, std::move(launch));
        }
    }
    void clear() { m_launches.clear(); }

    AppLaunch *forCurrentTest()
    {
        const auto found = m_launches.find(testing::UnitTest::GetInstance()->current_test_info()->name());
        return found == m_launches.end() ? nullptr : found->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<AppLaunch>> m_launches;
};

class CaptureStartProbeRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pulse = new PulseServer;
        if (!pulse->running())
            return;
        // Fresh profiles: a user who never saw the system-audio primer (it must not hold the meeting rounds).
        launches.start({{"AVoiceNoteStartsGoesLiveAndIsCancelledThreeTimesLeavingNothingToUpload",
                         {u"--probe-capture-start"_s, u"memo"_s}},
                        {"AMeetingStartsGoesLiveAndIsCancelledThreeTimesLeavingNothingToUpload",
                         {u"--probe-capture-start"_s, u"meeting"_s}}},
                       pulse, [](AppLaunch &launch) { seedUsersPreferences(launch); });
    }
    static void TearDownTestSuite()
    {
        launches.clear();
        delete pulse;
        pulse = nullptr;
    }

    void SetUp() override
    {
        if (!pulse->running())
            GTEST_SKIP() << "no private PulseAudio server could start here: " << pulse->problem().toStdString();
        launch = launches.forCurrentTest();
        ASSERT_NE(launch, nullptr);
        ASSERT_TRUE(launch->problem().isEmpty()) << launch->problem().toStdString();
    }

    void expectThreeLiveRounds(const QString &kind)
    {
        ASSERT_TRUE(ranToItsQuit(*launch));
        const QStringList lines = reportLines(*launch, u"capture-start-"_s + kind + u".txt"_s);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), u"kind: "_s + kind);
        EXPECT_TRUE(lines.filter(u"FAILED"_s).isEmpty()) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.filter(u"NEVER"_s).isEmpty()) << lines.join(u'\n').toStdString();
        for (int round = 1; round <= 3; ++round) {
            const QString prefix = u"round %1: "_s.arg(round);
            const QStringList mine = lines.filter(prefix);
            ASSERT_GE(mine.size(), 5) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(mine.first().startsWith(prefix + u"phase right after the call = recording at "_s)) << mine.first().toStdString();
            EXPECT_EQ(mine.filter(u"engine live at "_s).size(), 1) << round;
            EXPECT_EQ(mine.filter(u"first audio written at "_s).size(), 1) << round;
            EXPECT_EQ(mine.filter(u"longest main-thread stall during the start \u2248 "_s).size(), 1) << round;
            EXPECT_EQ(mine.last(), prefix + u"cancelled, phase = idle"_s);
        }
        // The console shows the same lines behind the probe's tag.
        EXPECT_TRUE(launch->output().contains(u"🎛️ [capture-probe] kind: "_s + kind));
        // Nothing of the user's preferences was written: neither the primer's mark nor the first captured
        // system audio's (which would cut a first real meeting's wait for system audio to a few seconds).
        expectUsersPreferencesUntouched(*launch);
        // Every start was cancelled: no recording left behind, nothing handed to the upload queue.
        QStringList left = filesUnder(launch->dataFolder());
        left.removeAll(u"snapshots/capture-start-"_s + kind + u".txt"_s);
        EXPECT_EQ(left, QStringList{}) << left.join(u", "_s).toStdString();
    }

    static inline PulseServer *pulse = nullptr;
    static inline ProbeLaunches launches;
    AppLaunch *launch = nullptr;
};

TEST_F(CaptureStartProbeRunTest, AVoiceNoteStartsGoesLiveAndIsCancelledThreeTimesLeavingNothingToUpload)
{
    expectThreeLiveRounds(u"memo"_s);
}

TEST_F(CaptureStartProbeRunTest, AMeetingStartsGoesLiveAndIsCancelledThreeTimesLeavingNothingToUpload)
{
    // The primer was passed for the probe's own rounds only, and the preferences are as found: the user's first
    // meeting still shows it and waits its long first wait for system audio.
    expectThreeLiveRounds(u"meeting"_s);
}

class DictationRetainedProbeRunTest : public ::testing::Test
{
};

TEST_F(DictationRetainedProbeRunTest, TenChecksPassOnTheAppsCoordinatorAndTheAppQuits)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.start({u"--probe-dictation-retained"_s})) << launch.problem().toStdString();
    ASSERT_TRUE(ranToItsQuit(launch));
    const QStringList lines = reportLines(launch, u"dictation-retained.txt"_s);
    ASSERT_EQ(lines.size(), 11) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < 10; ++i)
        EXPECT_TRUE(lines[i].startsWith(u"PASS  "_s)) << lines[i].toStdString();
    EXPECT_EQ(lines.last(), u"RESULT: PASS"_s);
    EXPECT_TRUE(launch.output().contains(u"🎛️ [retained-dictation-probe] RESULT: PASS"_s));
    // Its scratch recording is gone with the run.
    EXPECT_TRUE(QDir(launch.homeFile(u"tmp"_s)).entryList({u"retained-dictation-probe-*"_s}, QDir::Dirs).isEmpty());
}

} // namespace
} // namespace quorvel::test
