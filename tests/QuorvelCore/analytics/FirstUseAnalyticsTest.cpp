/*
 * First uses are recognised by a marker in the preferences whose key joins the feature and the
 * current identity. The wrapper adds is_first to each tracked event and, on a first use, also
 * sends a people property with the date. Identify and reset change which marker is looked up, so
 * their order relative to the tracking calls decides the result.
 */
#include "ManualClock.h"

#include "analytics/FirstUseAnalytics.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(FirstUseAnalyticsTest, TheFirstUsePerFeatureAndIdentityIsMarkedOnceAndDated)
{
    InMemoryAnalyticsService inner;
    InMemoryPreferences preferences;
    ManualClock clock;
    FirstUseAnalytics analytics(inner, preferences, clock);
    const QVariantMap properties{{QStringLiteral("source"), QStringLiteral("meeting_action_item")},
                                 {QStringLiteral("assigned_to_user"), true}};

    // Before anyone is identified the marker is the anonymous one.
    analytics.trackFirstTime(QStringLiteral("task_created"), QStringLiteral("task"), properties);
    EXPECT_EQ(preferences.boolValue(QStringLiteral("analytics_first_task_anonymous")), true);

    analytics.identify(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001"), std::nullopt, std::nullopt);
    // Drops the anonymous use and the identify, so that index 0 is the first use under the new
    // identity.
    inner.clear();
    for (int use = 0; use < 2; ++use)
        analytics.trackFirstTime(QStringLiteral("task_created"), QStringLiteral("task"), properties);
    analytics.trackFirstTime(QStringLiteral("entry_captured"), QStringLiteral("entry"), {});

    const auto &calls = inner.calls();
    // The first task use gives a track and a people call, the repeat gives a track alone, and the
    // entry feature gives a pair again: 2 + 1 + 2.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].kind, QStringLiteral("track"));
    EXPECT_EQ(calls[0].properties.value(QStringLiteral("is_first")), true);
    // The caller's properties are kept next to the added is_first.
    EXPECT_EQ(calls[0].properties.value(QStringLiteral("source")), QStringLiteral("meeting_action_item"));
    EXPECT_EQ(calls[1].kind, QStringLiteral("people"));
    EXPECT_EQ(calls[1].properties, (QVariantMap{{QStringLiteral("first_task_at"), clock.now()}}));
    EXPECT_EQ(calls[2].kind, QStringLiteral("track"));
    EXPECT_EQ(calls[2].properties.value(QStringLiteral("is_first")), false);
    EXPECT_EQ(calls[3].properties.value(QStringLiteral("is_first")), true); // another feature
    EXPECT_EQ(calls[4].properties, (QVariantMap{{QStringLiteral("first_entry_at"), clock.now()}}));
    EXPECT_EQ(preferences.boolValue(QStringLiteral("analytics_first_task_2b5a1c9e-0000-4000-8000-000000000001")), true);

    // After a reset the identity is anonymous again, whose first use has already been counted.
    analytics.reset();
    inner.clear();
    analytics.trackFirstTime(QStringLiteral("task_created"), QStringLiteral("task"), properties);
    // If nothing was recorded, value(0) yields a default entry, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(inner.calls().value(0).kind, QStringLiteral("track"));
    EXPECT_EQ(inner.calls().value(0).properties.value(QStringLiteral("is_first")), false);
}

} // namespace
} // namespace quorvel::test
