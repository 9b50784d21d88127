#pragma once

#include "SettingsCategory.h"

#include <QtCore/QString>

namespace quorvel {

class Preferences;

// The preference holding the settings window's page (a raw value); "account" while none is stored.
inline constexpr auto settingsPageKey = u"settingsSelectedCategory";
inline constexpr auto defaultSettingsPage = u"account";

QString storedSettingsPage(const Preferences &preferences);
// Stores the raw value; an empty text (nothing selected) stores "account". Writes nothing when it is stored
// already.
void storeSettingsPage(Preferences &preferences, const QString &category);

// Stores `category` as the settings window's page; an open window follows the preference at once.
void chooseSettingsPage(SettingsCategory category);
// The settings window on that page, through the application's commands; nothing without an application.
void openSettingsOn(SettingsCategory category);

} // namespace quorvel
