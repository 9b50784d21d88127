#pragma once

#include "support/Color.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The settings window's categories; the raw value (the case name) is what "settingsSelectedCategory"
// holds and what "--settings-page" names.
enum class SettingsCategory {
    account,
    people,
    team,
    appearance,
    privacy,
    notifications,
    tuvoActions,
    startup,
    recording,
    dictation,
    focusTimer,
    readAloud,
    calendar,
    connectors,
    claudeCode,
    help,
};

namespace SettingsCategories {

// Every case in declaration order.
const QList<SettingsCategory> &all();

QString rawValue(SettingsCategory category);
// Exactly the sixteen raw values, case-sensitive; nothing for any other text.
std::optional<SettingsCategory> fromRawValue(const QString &text);

QString title(SettingsCategory category);
// The sidebar's label: the title, except "Connectors" for `connectors`.
QString sidebarLabel(SettingsCategory category);
// A name of the symbol catalogue.
QString symbol(SettingsCategory category);
Color tint(SettingsCategory category);

// The sidebar below the account header: "General", "Capture", "Integrations", then `help` on its own
// (an empty heading).
struct SidebarSection
{
    QString heading;
    QList<SettingsCategory> categories;
};
const QList<SidebarSection> &sidebarSections();

// The category "--settings-page" names: the first occurrence decides, an unknown text or a missing
// value gives none, later occurrences are not looked at.
std::optional<SettingsCategory> launchOverrideIn(const QStringList &arguments);
// launchOverrideIn over the process's arguments, computed on the first call and kept for the run.
const std::optional<SettingsCategory> &launchOverride();

// The shown category: the launch override when there is one, else the stored text, `account` for none
// or an unknown one.
SettingsCategory resolve(const std::optional<QString> &stored, const std::optional<SettingsCategory> &override);

} // namespace SettingsCategories

} // namespace quorvel
