/*
 * Checks the table that maps running programs to call apps, and the settings that filter the
 * resulting keys. Programs are looked up in two ways: a bundle identifier by prefix, or a Linux
 * app id and binary name together. Both lead to the same row key, which is also what the settings
 * store and compare.
 */
#include "meetings/CallAppPrograms.h"
#include "meetings/CallAppRegistry.h"
#include "meetings/CallDetectionSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel::test {
namespace {

// Turns a lookup that found nothing into text, so hits and misses can sit in one table of cases
// and print readably.
QString keyOf(const std::optional<CallAppDescriptor> &row)
{
    return row ? row->key() : QStringLiteral("<none>");
}

TEST(CallAppRegistryTest, TableHoldsFifteenRowsWithUniqueKeysThatMatchThemselves)
{
    const auto &rows = CallAppRegistry::all();
    // An assertion that stops the test, because front() and back() are undefined on an empty
    // table.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows.front().key(), QStringLiteral("us.zoom.xos"));
    EXPECT_EQ(rows.back().key(), QStringLiteral("com.vivaldi.Vivaldi"));
    std::set<QString> keys;
    for (const auto &row : rows) {
        keys.insert(row.key());
        // Matching a row's own key must return that row, which fails if the prefixes of an earlier
        // row also cover it.
        EXPECT_EQ(keyOf(CallAppRegistry::match(row.key())), row.key());
        EXPECT_EQ(CallAppRegistry::descriptor(row.key()), row);
        EXPECT_EQ(row.isBrowser(), row.platform() == MeetingPlatform::browser) << row.key().toStdString();
    }
    EXPECT_EQ(keys.size(), 15u);
    // Looking up a descriptor is exact and case-sensitive, unlike match(), which also accepts
    // longer identifiers.
    EXPECT_FALSE(CallAppRegistry::descriptor(u"us.zoom.XOS"));
    // Without a prefix list the key is the one prefix.
    EXPECT_EQ(CallAppDescriptor(QStringLiteral("a.b"), QStringLiteral("A"), MeetingPlatform::other, false)
                  .matchPrefixes(),
              QStringList{QStringLiteral("a.b")});
}

TEST(CallAppRegistryTest, MatchesBundleIdentifiersByFullStopPrefix)
{
    // A prefix matches when the identifier equals it or goes on with a full stop. So
    // "com.microsoft.teams.helper" matches through "com.microsoft.teams", while
    // "com.microsoft.teamsX" does not. The WebKit and plugincontainer cases need prefixes of their
    // own, since those identifiers do not begin with their row's key.
    const struct
    {
        const char *identifier;
        const char *key;
    } cases[] = {
        {"com.microsoft.teams", "com.microsoft.teams2"},
        {"com.microsoft.teams2.helper.Renderer", "com.microsoft.teams2"},
        {"com.microsoft.teams.helper", "com.microsoft.teams2"},
        {"com.microsoft.teamsX", "<none>"},
        {"com.microsoft.teams2x", "<none>"},
        {"com.apple.WebKit.GPU", "com.apple.Safari"},
        {"org.mozilla.plugincontainer", "org.mozilla.firefox"},
        {"us.zoom.xos.helper", "us.zoom.xos"},
        {"US.ZOOM.XOS", "<none>"},
        {"", "<none>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keyOf(CallAppRegistry::match(QString::fromUtf8(c.identifier))), QString::fromUtf8(c.key))
            << c.identifier;
}

TEST(CallAppRegistryTest, MatchesLinuxProgramsByAppIdFirstThenExactBinary)
{
    // The app id follows the full-stop rule, so "us.zoom.Zoom.Locale" matches and "us.zoom.ZoomX"
    // does not. The binary must be equal, letter case included: "zoom" matches, "Zoom" and
    // "zoom-helper" do not.
    const struct
    {
        const char *appId;
        const char *binary;
        const char *key;
    } cases[] = {
        {"", "zoom", "us.zoom.xos"},
        {"us.zoom.Zoom", "", "us.zoom.xos"},
        {"com.slack.Slack", "slack", "com.tinyspeck.slackmacgap"},
        {"", "teams-for-linux", "com.microsoft.teams2"},
        {"com.discordapp.Discord", "", "com.hnc.Discord"},
        {"", "Discord", "com.hnc.Discord"},
        {"", "chromium", "com.google.Chrome"},
        {"", "firefox-esr", "org.mozilla.firefox"},
        {"", "msedge", "com.microsoft.edgemac"},
        {"", "brave", "com.brave.Browser"},
        {"", "vivaldi-bin", "com.vivaldi.Vivaldi"},
        // A sandboxed program is known by its app id even when its binary looks like another row's.
        {"org.mozilla.firefox", "chrome", "org.mozilla.firefox"},
        {"us.zoom.Zoom.Locale", "", "us.zoom.xos"},
        {"us.zoom.ZoomX", "", "<none>"},
        {"", "Zoom", "<none>"},
        {"", "zoom-helper", "<none>"},
        {"org.example.Recorder", "arecord", "<none>"},
        {"", "", "<none>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keyOf(CallAppRegistry::matchProgram(QString::fromUtf8(c.appId), QString::fromUtf8(c.binary))),
                  QString::fromUtf8(c.key))
            << c.appId << " / " << c.binary;
}

TEST(CallDetectionSettingsTest, FilterDropsDisabledAppsAndBrowsersOnlyWhenAsked)
{
    const std::set<QString> seen{QStringLiteral("com.google.Chrome"), QStringLiteral("com.microsoft.teams2"),
                                 QStringLiteral("us.zoom.xos"), QStringLiteral("org.example.unknown")};

    CallDetectionSettings settings;
    EXPECT_EQ(settings.filter(seen), seen);

    settings.browsersEnabled = false;
    // The unknown key stays: only keys that the table marks as browsers are dropped.
    EXPECT_EQ(settings.filter(seen), (std::set<QString>{QStringLiteral("com.microsoft.teams2"),
                                                        QStringLiteral("us.zoom.xos"),
                                                        QStringLiteral("org.example.unknown")}));

    // browsersEnabled is still false from the step above, so Chrome stays out as well.
    settings.disabledAppKeys = {QStringLiteral("us.zoom.xos")};
    EXPECT_EQ(settings.filter(seen), (std::set<QString>{QStringLiteral("com.microsoft.teams2"),
                                                        QStringLiteral("org.example.unknown")}));

    // The main switch overrides the rest and lets nothing through, not even the unknown key.
    settings.enabled = false;
    EXPECT_TRUE(settings.filter(seen).empty());
}

} // namespace
} // namespace quorvel::test
