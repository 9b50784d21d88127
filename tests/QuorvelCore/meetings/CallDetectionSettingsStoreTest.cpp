/*
 * Checks that the call-detection settings store reads its values from a preferences object and
 * writes changes back to it. In-memory preferences stand in for the backing storage, so one test
 * plants raw values under the keys and reads them through the store, while the other changes the
 * store and inspects the raw values. The key strings are repeated here, so renaming a stored key
 * fails these tests.
 */
#include "meetings/CallDetectionSettingsStore.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QString enabledKey = QStringLiteral("callDetectionEnabled");
const QString browsersKey = QStringLiteral("callDetectionBrowsersEnabled");
const QString appsKey = QStringLiteral("callDetectionDisabledApps");

TEST(CallDetectionSettingsStoreTest, ReadsStoredValuesAndDefaultsForAbsentOrForeignOnes)
{
    InMemoryPreferences fresh;
    CallDetectionSettingsStore defaults(fresh);
    EXPECT_EQ(defaults.settings(), CallDetectionSettings{});

    InMemoryPreferences stored;
    stored.setBool(enabledKey, false);
    stored.setBool(browsersKey, false);
    // Planted out of sorted order; the comparison below is between sets, so it checks membership
    // and not the stored order.
    stored.setStringList(appsKey, {QStringLiteral("us.zoom.xos"), QStringLiteral("com.hnc.Discord")});
    CallDetectionSettingsStore store(stored);
    EXPECT_FALSE(store.enabled());
    EXPECT_FALSE(store.browsersEnabled());
    EXPECT_EQ(store.disabledAppKeys(), (std::set<QString>{QStringLiteral("com.hnc.Discord"), QStringLiteral("us.zoom.xos")}));

    InMemoryPreferences foreign;
    // A map sits where a string list is expected. The store must read it as no disabled apps.
    foreign.setValue(appsKey, QVariantMap{{QStringLiteral("a"), 1}});
    EXPECT_TRUE(CallDetectionSettingsStore(foreign).disabledAppKeys().empty());
}

TEST(CallDetectionSettingsStoreTest, WritesEveryChangeAtOnceWithTheSetSorted)
{
    InMemoryPreferences preferences;
    CallDetectionSettingsStore store(preferences);
    int changes = 0;
    QObject::connect(&store, &CallDetectionSettingsStore::disabledAppKeysChanged, [&] { ++changes; });

    store.setEnabled(false);
    store.setBrowsersEnabled(false);
    store.disableApp(QStringLiteral("us.zoom.xos"));
    store.disableApp(QStringLiteral("com.hnc.Discord"));
    // Repeating a key leaves one entry in the stored list, yet the expected count of 3 matches the
    // three disableApp calls, so a listener has to tolerate a notification that brings no new key.
    store.disableApp(QStringLiteral("com.hnc.Discord"));
    EXPECT_EQ(preferences.boolValue(enabledKey), false);
    EXPECT_EQ(preferences.boolValue(browsersKey), false);
    EXPECT_EQ(preferences.stringListValue(appsKey),
              (QStringList{QStringLiteral("com.hnc.Discord"), QStringLiteral("us.zoom.xos")}));
    EXPECT_EQ(changes, 3);

    // A second store over the same preferences must load what the first one wrote, with no
    // separate save step in between.
    CallDetectionSettingsStore again(preferences);
    EXPECT_EQ(again.settings(), store.settings());
}

} // namespace
} // namespace quorvel::test
