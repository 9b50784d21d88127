// The app as a user runs it, on a private Xvfb under openbox, signed in to an account of 20,000 open tasks on a
// backend that answers at most 1,000 rows a request, as a hosted one does: the Actions page opens with its rows
// drawn after every task was read, and the Dashboard comes back. How fast is the benchmark's question
// (bench/HeavyAccountBench, on the optimised build): this debug build only reports its times. Each walk is a suite
// of its own, a ctest entry of its own: one walk over 20,000 tasks beside other work takes much of an entry's time.
#include "HeavyAccountWalk.h"
#include "PageSwitchWalk.h"

#include <gtest/gtest.h>

#include <cstdio>

// Named, not anonymous: the test program is built in unity batches.
namespace heavy_account_run {

using namespace heavy_account;
using signed_in_app::answeredTheFirstRunQuestions;
using signed_in_app::askedPaths;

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
TEST(HeavyAccountRefreshUnderXvfbTest, ARefreshFollowedBySwitchesWhileThePagesComeInKeepsTheAppUp)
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

// The pages a user goes between all day, switched between over and over: after a first round of switches between
// the Dashboard, the notes list and the Actions page, which loads every page's files and fills the caches they
// share, 80 more, each drawn whole before the next, and the app lives on. What the switches leave of the process's
// size is a figure of the machine as much as of the app (its load, its heap's arenas): bench/PageSwitchMemoryBench
// holds it to its budget over a thousand switches on the optimised build; the walk here prints it.
TEST(HeavyAccountPageSwitchesUnderXvfbTest, EveryPageOfARoundOfSwitchesIsDrawnAndTheAppLivesOn)
{
    constexpr int switches = page_switches::firstRound + 80;
    TasksBackend tasks;
    AppLaunch launch(AppLaunch::Display::WindowManaged);
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    const page_switches::PageSwitches walk = page_switches::switchPages(tasks, launch, switches, u"page-switches"_s);
    ASSERT_TRUE(walk.failure.isEmpty()) << walk.failure.toStdString();
    EXPECT_EQ(walk.switches, switches);
    EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    std::printf("%s\n", qPrintable(page_switches::describe(walk)));
    ::testing::Test::RecordProperty("growthAfterFirstRoundKb", int(walk.growth() * 1024));
    launch.stop();
}

} // namespace heavy_account_run
