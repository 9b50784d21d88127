/*
 * Reads and writes the settings page preference, and opens the settings window on a chosen page by
 * storing that page first.
 */
#include "SettingsWindowOpening.h"

#include "AppCommands.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

namespace quorvel {

QString storedSettingsPage(const Preferences &preferences)
{
    return preferences.stringValue(QString::fromUtf16(settingsPageKey)).value_or(QString::fromUtf16(defaultSettingsPage));
}

void storeSettingsPage(Preferences &preferences, const QString &category)
{
    const QString value = category.isEmpty() ? QString::fromUtf16(defaultSettingsPage) : category;
    // Compares with the value as read, default included, so storing "account" while nothing is
    // stored writes nothing.
    if (value == storedSettingsPage(preferences))
        return;
    preferences.setValue(QString::fromUtf16(settingsPageKey), value);
}

void chooseSettingsPage(SettingsCategory category)
{
    storeSettingsPage(SettingsPreferences::standard(), SettingsCategories::rawValue(category));
}

void openSettingsOn(SettingsCategory category)
{
    // Without an application the preference stays untouched too.
    if (AppCommands *app = AppCommands::current()) {
        chooseSettingsPage(category);
        app->openSettings();
    }
}

} // namespace quorvel
