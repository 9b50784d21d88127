#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class Preferences;
class AppAppearance;

// The user's choice of appearance, stored as text under "appearancePreference" in the standard preferences.
enum class AppearancePreference { system, light, dark };

namespace AppearancePreferences {

inline constexpr auto storageKey = u"appearancePreference";
inline constexpr auto overrideSwitch = u"--appearance";

QString toString(AppearancePreference preference);
// Only the exact lower-case texts.
std::optional<AppearancePreference> parse(const QString &text);
const QList<AppearancePreference> &allCases();

// "light" and "dark" as stored; anything else (nothing, "Dark", "system") is `system`.
AppearancePreference stored(const Preferences &preferences);

// Sets the application's appearance from the stored choice, unless an argument equals "--appearance"
// exactly (the launch override then decides alone).
void applyStored(const Preferences &preferences, const QStringList &arguments, AppAppearance &appearance);

} // namespace AppearancePreferences

} // namespace quorvel
