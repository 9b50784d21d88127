#pragma once

#include "SettingsCategory.h"

namespace quorvel {

// Stores `category` as the settings window's page; an open window follows the preference at once.
void chooseSettingsPage(SettingsCategory category);
// The settings window on that page, through the application's commands; nothing without an application.
void openSettingsOn(SettingsCategory category);

} // namespace quorvel
