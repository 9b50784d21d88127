/*
 * Turns the appearance choice into its stored text and back, and hands the stored choice to the
 * application's appearance. Parsing inverts toString by trying each entry of allCases, so the
 * texts are spelled in one place. Whatever cannot be read ends as the system choice.
 */
#include "AppearancePreference.h"

#include "AppAppearance.h"
#include "preferences/Preferences.h"

namespace quorvel::AppearancePreferences {

QString toString(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::system: return QStringLiteral("system");
    case AppearancePreference::light: return QStringLiteral("light");
    case AppearancePreference::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<AppearancePreference> parse(const QString &text)
{
    // A choice missing from allCases would still be written by toString but never be found here,
    // so stored would return system for it.
    for (AppearancePreference preference : allCases())
        if (text == toString(preference))
            return preference;
    return std::nullopt;
}

const QList<AppearancePreference> &allCases()
{
    static const QList<AppearancePreference> cases{AppearancePreference::system, AppearancePreference::light,
                                                   AppearancePreference::dark};
    return cases;
}

AppearancePreference stored(const Preferences &preferences)
{
    const std::optional<QString> text = preferences.stringValue(QString::fromUtf16(storageKey));
    if (!text)
        return AppearancePreference::system;
    return parse(*text).value_or(AppearancePreference::system);
}

void applyStored(const Preferences &preferences, const QStringList &arguments, AppAppearance &appearance)
{
    // Leaves the appearance untouched, so whatever the launch argument set stays in force.
    if (arguments.contains(QString::fromUtf16(overrideSwitch)))
        return;
    switch (stored(preferences)) {
    // The system choice has no colour appearance of its own to force, hence none.
    case AppearancePreference::system: appearance.setForced(std::nullopt); break;
    case AppearancePreference::light: appearance.setForced(ColorAppearance::light); break;
    case AppearancePreference::dark: appearance.setForced(ColorAppearance::dark); break;
    }
}

} // namespace quorvel::AppearancePreferences
