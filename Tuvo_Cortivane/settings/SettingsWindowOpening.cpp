/*
 * Changes the settings page from outside the window by writing the shared preference, and does so
 * before opening the window so that it starts there.
 */
#include "SettingsWindowOpening.h"

#include "AppCommands.h"
#include "SettingsViewState.h"
#include "preferences/SettingsPreferences.h"

namespace quorvel {

void chooseSettingsPage(SettingsCategory category)
{
    SettingsViewState(SettingsPreferences::standard()).setStoredCategory(SettingsCategories::rawValue(category));
}

void openSettingsOn(SettingsCategory category)
{
    if (AppCommands *app = AppCommands::current()) {
        chooseSettingsPage(category);
        app->openSettings();
    }
}

} // namespace quorvel
