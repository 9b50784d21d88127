/*
 * Translates between the names programs carry on Linux and the keys of the call app catalogue.
 * matchProgram finds a table row by app id or binary and then asks descriptor() for the catalogue
 * row with that key, so display names and platforms stay in the catalogue alone. linuxProgramNames
 * reads the same table the other way, from key to names.
 */
#include "meetings/CallAppPrograms.h"

#include "meetings/CallAppRegistry.h"

#include <vector>

namespace quorvel::CallAppRegistry {

namespace {

// Either list may be empty: the Cisco-Systems.Spark row has no app id and is found by its binary
// alone.
struct ProgramRow
{
    QString key;
    QStringList appIds;
    QStringList binaries;
};

// The Linux names of the catalogue's rows, keyed by the catalogue's own keys. FaceTime, Safari,
// WhatsApp and Arc have no Linux program and so no row.
const std::vector<ProgramRow> &callAppProgramRows()
{
    // Each key must equal a catalogue key exactly, or descriptor() returns nothing although the
    // row matched.
    static const std::vector<ProgramRow> rows{
        {QStringLiteral("us.zoom.xos"), {QStringLiteral("us.zoom.Zoom")}, {QStringLiteral("zoom")}},
        {QStringLiteral("com.microsoft.teams2"), {QStringLiteral("com.github.IsmaelMartinez.teams_for_linux")},
         {QStringLiteral("teams-for-linux")}},
        {QStringLiteral("com.viber.osx"), {QStringLiteral("com.viber.Viber")}, {QStringLiteral("Viber")}},
        {QStringLiteral("com.tinyspeck.slackmacgap"), {QStringLiteral("com.slack.Slack")}, {QStringLiteral("slack")}},
        {QStringLiteral("com.hnc.Discord"), {QStringLiteral("com.discordapp.Discord")}, {QStringLiteral("Discord")}},
        {QStringLiteral("Cisco-Systems.Spark"), {}, {QStringLiteral("CiscoCollabHost")}},
        {QStringLiteral("com.google.Chrome"), {QStringLiteral("com.google.Chrome"), QStringLiteral("org.chromium.Chromium")},
         {QStringLiteral("chrome"), QStringLiteral("chromium")}},
        {QStringLiteral("org.mozilla.firefox"), {QStringLiteral("org.mozilla.firefox")},
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
        {QStringLiteral("com.microsoft.edgemac"), {QStringLiteral("com.microsoft.Edge")}, {QStringLiteral("msedge")}},
        {QStringLiteral("com.brave.Browser"), {QStringLiteral("com.brave.Browser")}, {QStringLiteral("brave")}},
        {QStringLiteral("com.vivaldi.Vivaldi"), {QStringLiteral("com.vivaldi.Vivaldi")}, {QStringLiteral("vivaldi-bin")}},
    };
    return rows;
}

} // namespace

std::optional<CallAppDescriptor> matchProgram(QStringView appId, QStringView binary)
{
    // An app id without a row does not end the search; the binary is still tried.
    // "org.chromium.Chromium" yields the com.google.Chrome row, so both browsers count as one
    // program.
    if (!appId.isEmpty()) {
        for (const auto &row : callAppProgramRows()) {
            for (const auto &known : row.appIds) {
                if (identifierHasPrefix(appId, known))
                    return descriptor(row.key);
            }
        }
    }
    if (!binary.isEmpty()) {
        for (const auto &row : callAppProgramRows()) {
            // The comparison is case-sensitive: "Discord" matches, "discord" does not.
            if (row.binaries.contains(binary))
                return descriptor(row.key);
        }
    }
    return std::nullopt;
}

QStringList linuxProgramNames(QStringView key)
{
    for (const auto &row : callAppProgramRows()) {
        if (row.key == key)
            return row.appIds + row.binaries;
    }
    return {};
}

} // namespace quorvel::CallAppRegistry
