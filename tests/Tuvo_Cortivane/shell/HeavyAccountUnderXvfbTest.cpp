// The app as a user runs it, on a private Xvfb under openbox, signed in to an account of 20,000 open tasks on a
// backend that answers at most 1,000 rows a request, as a hosted one does: the Actions page opens with its rows
// drawn after every task was read, and the Dashboard comes back. How fast is the benchmark's question
// (bench/HeavyAccountBench, on the optimised build): this debug build only reports its times.
#include "HeavyAccountWalk.h"
#include "ResidentMemory.h"
#include "NoteRowFixtures.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cstdio>

// Named, not anonymous: the test program is built in unity batches.
namespace heavy_account_run {

using namespace heavy_account;
using signed_in_app::answeredTheFirstRunQuestions;
using signed_in_app::askedPaths;
using quorvel::test::residentMegabytes;

TEST(HeavyAccountUnderXvfbTest, TheActionsPageOfTwentyThousandTasksOpensWithItsRowsAndTheDashboardComesBack)
{
    TasksBackend tasks;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    // scripts/setup installs Xvfb and openbox: a machine without them fails here rather than passing unseen.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    const ActionsAndBack walk = walkToActionsAndBack(tasks, launch, u"heavy-account"_s);
    ASSERT_TRUE(walk.failure.isEmpty()) << walk.failure.toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();

    std::printf("%s\npicture: %s\n", qPrintable(describe(walk)), qPrintable(walk.picture));
    ::testing::Test::RecordProperty("actionsDrawnAfterMs", int(walk.actionsDrawn));
    ::testing::Test::RecordProperty("everyTaskReadAfterMs", int(walk.everyTaskRead));
    ::testing::Test::RecordProperty("dashboardTitledAfterMs", int(walk.dashboardTitled));
    ::testing::Test::RecordProperty("dashboardDrawnAfterMs", int(walk.dashboardDrawn));
    launch.stop();
}

// The way users brought the app down: the first read ends, Actions is refreshed, and the user goes Dashboard <->
// Actions while the new read's pages come in. The app stays up, reads the list once more, and draws its rows.
TEST(HeavyAccountUnderXvfbTest, ARefreshFollowedBySwitchesWhileThePagesComeInKeepsTheAppUp)
{
    TasksBackend tasks;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    ASSERT_TRUE(app.clickDrawn(sidebar::actions));
    ASSERT_TRUE(waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 120000)) << askedPaths(tasks.backend);
    const qsizetype pagesBefore = tasks.pagesAsked().size();

    // The page's Refresh button, right of New Task in its header; it does nothing while the first read's last
    // page is still being taken in, so it is pressed until a read starts.
    bool refreshed = false;
    for (int press = 0; press < 10 && !refreshed; ++press) {
        ASSERT_TRUE(app.clickDrawn(QPoint(1036, 143)));
        refreshed = waitUntil([&] { return tasks.pagesAsked().size() > pagesBefore; }, 5000);
    }
    ASSERT_TRUE(refreshed) << "the refresh asked nothing: " << app.user.look(u"heavy-account-refresh-asked-nothing"_s).toStdString();
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(app.clickDrawn(sidebar::dashboard));
        ASSERT_TRUE(waitUntil([&] { return app.titled("Dashboard"); }, 30000)) << "round " << round;
        ASSERT_TRUE(app.clickDrawn(sidebar::actions));
        ASSERT_TRUE(waitUntil([&] { return app.titled("Tuvo Cortivane"); }, 30000)) << "round " << round;
    }
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 120000)) << askedPaths(tasks.backend);
    EXPECT_LE(tasks.pagesAsked().size(), pagesBefore + 2 * (taskCount / serverCap))
        << "visits while the refresh is out join it rather than read the list again";
    EXPECT_TRUE(actionsRowsDrawn(app, 60000))
        << "no rows: " << app.user.look(u"heavy-account-refresh-no-rows"_s).toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    launch.stop();
}

// A benchmark, run on request (--gtest_also_run_disabled_tests; TUVO_APP_UNDER_TEST=<the optimized build's
// tuvo-cortivane> measures the app a user runs): 1,000 switches between the Dashboard, the notes list and the
// Actions page of an account of 20,000 tasks and 5,000 notes, each switch waited for until the page is drawn.
// Reports the process's growth after the first round of switches (budget 30 MB).
TEST(HeavyAccountUnderXvfbTest, DISABLED_AThousandPageSwitchesKeepTheProcessItsSize)
{
    // TUVO_PAGE_SWITCHES asks for another count (a shorter look while looking for what grows).
    const int switches = qEnvironmentVariableIntValue("TUVO_PAGE_SWITCHES") > 40 ? qEnvironmentVariableIntValue("TUVO_PAGE_SWITCHES") : 1000;
    constexpr int firstRound = 40;
    constexpr int noteCount = 5000;
    TasksBackend tasks;
    Json notes = Json::array();
    for (int i = 0; i < noteCount; ++i) {
        Json row = quorvel::test::journalEntryRow(i);
        row["user_id"] = userId;
        row["title"] = QStringLiteral("Bulk note %1").arg(i).toStdString();
        notes.push_back(row);
    }
    tasks.backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    launch.useBackend(tasks.backend.url(), quorvel::test::storedSession(userId));
    answeredTheFirstRunQuestions(launch);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return tasks.everyTaskRead(); }, 180000));

    // Dashboard, notes, Dashboard, Actions, ...: every other switch back to the Dashboard, each waited for until
    // its title shows and its picture has changed and holds still.
    QImage shown = app.whole();
    const auto switchTo = [&](QPoint entry, const QByteArray &title) {
        if (!app.clickDrawn(entry))
            return false;
        if (!waitUntil([&] { return app.titled(title); }, 60000))
            return false;
        QImage last = app.whole();
        const bool drawn = waitUntil(
            [&] {
                const QImage now = app.whole();
                const bool still = User::changedPixels(shown, now) > 20000 && User::changedPixels(last, now) <= 400;
                last = now;
                return still;
            },
            60000);
        shown = last;
        return drawn;
    };
    double afterFirstRound = -1;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 0; n < switches; ++n) {
        const bool toDashboard = n % 2 == 1;
        const bool ok = toDashboard ? switchTo(sidebar::dashboard, "Dashboard")
                                    : switchTo(n % 4 == 0 ? sidebar::notes : sidebar::actions, "Tuvo Cortivane");
        ASSERT_TRUE(ok) << "switch " << n << ": " << app.user.look(u"page-switches-stuck"_s).toStdString();
        if (n + 1 == firstRound)
            afterFirstRound = residentMegabytes(launch.pid());
        if ((n + 1) % 100 == 0)
            std::printf("  after %d switches: %.0f MB\n", n + 1, residentMegabytes(launch.pid())), std::fflush(stdout);
    }
    const double atEnd = residentMegabytes(launch.pid());
    const double growth = atEnd - afterFirstRound;
    std::printf("%d page switches (Dashboard, notes, Actions) over 20,000 tasks and %d notes in %.0f s: %.0f MB after "
                "the first %d, %.0f MB after the last; %+.1f MB (%.3f MB a switch; budget 30 MB)\n",
                switches, noteCount, double(elapsed.elapsed()) / 1000.0, afterFirstRound, firstRound, atEnd, growth,
                growth / (switches - firstRound));
    ::testing::Test::RecordProperty("growthAfterFirstRoundKb", int(growth * 1024));
    EXPECT_LE(growth, 30);
    launch.stop();
}

} // namespace heavy_account_run
