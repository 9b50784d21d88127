/*
 * Holds the catalogue of call programs and browsers and looks rows up in it. descriptor() compares
 * whole keys, while match() also accepts identifiers that extend one of a row's prefixes. Both
 * walk the table from all() in order and return a copy of the row, or nullopt when none fits.
 */
#include "meetings/CallAppRegistry.h"

namespace quorvel::CallAppRegistry {

const std::vector<CallAppDescriptor> &all()
{
    using P = MeetingPlatform;
    // Built on the first call and kept for the rest of the run. A row without a prefix list
    // matches by its own key; a given list replaces that default, which is why Teams, Safari and
    // Firefox repeat their key in it. The first row is also the one the demonstration shows.
    static const std::vector<CallAppDescriptor> rows{
        {QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), P::zoom, false},
        {QStringLiteral("com.microsoft.teams2"), QStringLiteral("Microsoft Teams"), P::teams, false,
         {QStringLiteral("com.microsoft.teams2"), QStringLiteral("com.microsoft.teams")}},
        {QStringLiteral("com.viber.osx"), QStringLiteral("Viber"), P::viber, false},
        {QStringLiteral("com.apple.FaceTime"), QStringLiteral("FaceTime"), P::facetime, false},
        {QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack"), P::slack, false},
        {QStringLiteral("com.hnc.Discord"), QStringLiteral("Discord"), P::discord, false},
        {QStringLiteral("Cisco-Systems.Spark"), QStringLiteral("Webex"), P::webex, false},
        {QStringLiteral("net.whatsapp.WhatsApp"), QStringLiteral("WhatsApp"), P::whatsapp, false},
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome"), P::browser, true},
        {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), P::browser, true,
         {QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.WebKit.GPU")}},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), P::browser, true,
         {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.plugincontainer")}},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Edge"), P::browser, true},
        {QStringLiteral("com.brave.Browser"), QStringLiteral("Brave"), P::browser, true},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc"), P::browser, true},
        {QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("Vivaldi"), P::browser, true},
    };
    return rows;
}

std::optional<CallAppDescriptor> descriptor(QStringView key)
{
    for (const auto &row : all()) {
        if (row.key() == key)
            return row;
    }
    return std::nullopt;
}

// "com.apple.WebKit.GPU" gives the Safari row through its second prefix, and
// "com.google.Chrome.helper" gives Chrome, but "com.google.Chromex" gives nothing because no full
// stop follows the prefix.
std::optional<CallAppDescriptor> match(QStringView bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    for (const auto &row : all()) {
        for (const auto &prefix : row.matchPrefixes()) {
            if (identifierHasPrefix(bundleIdentifier, prefix))
                return row;
        }
    }
    return std::nullopt;
}

} // namespace quorvel::CallAppRegistry
