/*
 * Keeps an on/off switch in the preferences and signals each write, holding no copy of the value
 * itself.
 */
#include "claudecode/ClaudeCodeBridge.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

namespace quorvel {

ClaudeCodeBridge::ClaudeCodeBridge(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

ClaudeCodeBridge &ClaudeCodeBridge::shared()
{
    // Created on first use and never deleted, so references to it stay valid until the process
    // ends.
    static auto *bridge = new ClaudeCodeBridge(SettingsPreferences::standard());
    return *bridge;
}

bool ClaudeCodeBridge::isEnabled() const
{
    return m_preferences.boolValue(enabledKey).value_or(false);
}

void ClaudeCodeBridge::setEnabled(bool enabled)
{
    m_preferences.setBool(enabledKey, enabled);
    Q_EMIT changed();
}

} // namespace quorvel
