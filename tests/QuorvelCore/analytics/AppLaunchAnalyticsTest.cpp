/*
 * A hand-moved clock drives two launch-time limiters, so hours pass without waiting. The hang
 * budget gets a report type and a time and answers whether to send. The app-opened helpers record
 * into an in-memory service and share one stored time in the preferences, which is how a cold
 * launch holds back an activation later the same day.
 */
#include "ManualClock.h"

#include "analytics/AnalyticsService.h"
#include "analytics/AppHangBudget.h"
#include "analytics/AppOpenedAnalytics.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

const QString appHanging = QStringLiteral("App Hanging");

TEST(AppHangBudgetTest, FiveHangReportsPerLaunchAtLeastTenMinutesApart)
{
    ManualClock clock;
    AppHangBudget budget(5, 600);

    // Sent reports fall at 0, 600, 1200, 1800 and 2400 s. The refusal at 599 s does not restart
    // the spacing, or the call at 600 s would fail too; exactly 600 s is already far enough. Both
    // hang types draw on the same budget.
    EXPECT_TRUE(budget.shouldSend(appHanging, clock.now()));
    clock.advance(599s);
    EXPECT_FALSE(budget.shouldSend(appHanging, clock.now())) << "within 600 s of the last one sent";
    clock.advance(1s);
    EXPECT_TRUE(budget.shouldSend(QStringLiteral("App Hang Fully Blocked"), clock.now()));
    for (int report = 3; report <= 5; ++report) {
        clock.advance(600s);
        EXPECT_TRUE(budget.shouldSend(appHanging, clock.now())) << "report " << report;
    }
    clock.advance(3600s);
    EXPECT_FALSE(budget.shouldSend(appHanging, clock.now())) << "the sixth of the launch";
}

TEST(AppHangBudgetTest, OtherReportsAreNeverCountedOrDropped)
{
    ManualClock clock;
    AppHangBudget budget(1, 600);
    ASSERT_TRUE(budget.shouldSend(appHanging, clock.now()));
    // The single slot is already used, so a type that counted as a hang would be refused here.
    // Matching is exact: other case, a shorter name or no type at all passes.
    for (const std::optional<QString> &type :
         {std::optional<QString>(), std::optional(QStringLiteral("SIGSEGV")), std::optional(QStringLiteral("App Hangs")),
          std::optional(QStringLiteral("app hanging")), std::optional(QStringLiteral("App Hang"))})
        EXPECT_TRUE(budget.shouldSend(type, clock.now())) << type.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_FALSE(budget.shouldSend(appHanging, clock.now().addSecs(3600)));
}

TEST(AppOpenedAnalyticsTest, ColdLaunchAlwaysReportsAndActivationsAtMostOnceADay)
{
    InMemoryAnalyticsService analytics;
    InMemoryPreferences preferences;
    const QTimeZone berlin("Europe/Berlin");
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC)); // 21:00 in Berlin

    MacAnalytics::appOpened(analytics, preferences, clock.now());
    clock.advance(2h); // 23:00
    EXPECT_FALSE(MacAnalytics::appOpenedOnActivation(analytics, preferences, clock.now(), berlin));
    clock.advance(1h + 1min); // 00:01 the next day
    // In UTC it is still 23:01 on 2 March, so this passes because days are compared in the given
    // zone.
    EXPECT_TRUE(MacAnalytics::appOpenedOnActivation(analytics, preferences, clock.now(), berlin));
    clock.advance(10min);
    EXPECT_FALSE(MacAnalytics::appOpenedOnActivation(analytics, preferences, clock.now(), berlin));

    const auto opened = analytics.tracked(QStringLiteral("app_opened"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].properties, (QVariantMap{{QStringLiteral("is_cold_launch"), true}}));
    EXPECT_EQ(opened[1].properties, (QVariantMap{{QStringLiteral("is_cold_launch"), false}}));
    // The stored time is that of the 00:01 report; the refused activation ten minutes later left
    // it alone.
    EXPECT_EQ(preferences.dateValue(MacAnalytics::lastActiveDayKey), clock.now().addSecs(-600));
}

TEST(AppOpenedAnalyticsTest, AnActivationWithoutAStoredDayReports)
{
    InMemoryAnalyticsService analytics;
    InMemoryPreferences preferences;
    ManualClock clock;
    EXPECT_TRUE(MacAnalytics::appOpenedOnActivation(analytics, preferences, clock.now(), QTimeZone("UTC")));
    EXPECT_EQ(analytics.tracked(QStringLiteral("app_opened")).size(), 1);
}

} // namespace
} // namespace quorvel::test
