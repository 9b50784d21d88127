/*
 * Drives UpdaterService with a hand-advanced clock and a scripted checker, so the wait before its
 * background check is tested to the millisecond without real waiting. What the checker reports
 * comes back out as the service's available version. A package-managed checker stands for builds
 * that cannot check at all.
 */
#include "UpdateChecker.h"
#include "UpdaterService.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

TEST(UpdaterServiceTest, OneQuietCheckTwoSecondsInOnlyWhenTheCheckerCanAndReportsSetTheVersion)
{
    test::ManualClock clock;
    ScriptedUpdateChecker checker;
    checker.setCanCheck(true);
    UpdaterService service(checker, clock);
    EXPECT_TRUE(service.canCheckForUpdates());

    // 1999 ms and then 1 ms pin the delay from both sides: nothing at 1999, one check at 2000.
    clock.advance(1999ms);
    EXPECT_EQ(checker.backgroundChecks, 0);
    clock.advance(1ms);
    EXPECT_EQ(checker.backgroundChecks, 1);
    clock.advance(1h);
    EXPECT_EQ(checker.backgroundChecks, 1); // no schedule of its own

    checker.reportFound(u"2.4.1"_s);
    EXPECT_EQ(service.availableVersion(), u"2.4.1"_s);
    // Finding nothing also clears the version reported earlier.
    checker.reportNotFound();
    EXPECT_EQ(service.availableVersion(), u""_s);

    service.checkForUpdates();
    EXPECT_EQ(checker.userChecks, 1);
}

TEST(UpdaterServiceTest, ACheckerThatCannotCheckIsNeverAskedAndPackagesNeverCan)
{
    test::ManualClock clock;
    ScriptedUpdateChecker checker;
    UpdaterService service(checker, clock);
    clock.advance(5s);
    EXPECT_EQ(checker.backgroundChecks, 0);
    EXPECT_FALSE(service.canCheckForUpdates());
    // The same service now answers differently, so the ability must be read from the checker at
    // each call.
    checker.setCanCheck(true);
    EXPECT_TRUE(service.canCheckForUpdates());

    PackageManagedUpdates packages;
    UpdaterService app(packages, clock);
    clock.advance(5s);
    EXPECT_FALSE(app.canCheckForUpdates());
    EXPECT_TRUE(app.availableVersion().isEmpty());
}

} // namespace
} // namespace quorvel
