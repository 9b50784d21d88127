/*
 * Sends captured entries to an in-memory analytics service and compares the one recorded call, its
 * kind, name and full property map, with a table.
 */
#include "capture/CaptureAnalytics.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(CaptureAnalyticsTest, EntryCapturedIsAFirstEntryEventWithDurationOnlyWhenGiven)
{
    const struct
    {
        EntrySourceType source;
        // Without a value the duration key must be missing altogether, not present as zero; the
        // map comparison fails on any extra key.
        std::optional<double> duration;
        QVariantMap properties;
    } cases[] = {
        {EntrySourceType::voice, 12.5,
         {{QStringLiteral("source_type"), QStringLiteral("voice")}, {QStringLiteral("has_audio"), true},
          {QStringLiteral("duration_seconds"), 12.5}}},
        {EntrySourceType::meeting, std::nullopt,
         {{QStringLiteral("source_type"), QStringLiteral("meeting")}, {QStringLiteral("has_audio"), true}}},
    };
    for (const auto &c : cases) {
        // A new service for each case keeps the count at one.
        InMemoryAnalyticsService analytics;
        MacAnalytics::entryCaptured(analytics, c.source, c.duration);
        ASSERT_EQ(analytics.calls().size(), 1);
        const auto &call = analytics.calls().first();
        EXPECT_EQ(call.kind, QStringLiteral("trackFirstTime"));
        EXPECT_EQ(call.name, QStringLiteral("entry_captured"));
        QVariantMap expected = c.properties;
        // The recorded call carries this key beside the event's own properties.
        expected.insert(QStringLiteral("firstTimeKind"), QStringLiteral("entry"));
        EXPECT_EQ(call.properties, expected);
    }
}

} // namespace
} // namespace quorvel::test
