/*
 * A registry driven by calls instead of keys, which records binding changes and listens for
 * nothing.
 */
#include "InMemoryShortcutRegistry.h"

namespace quorvel {

InMemoryShortcutRegistry::InMemoryShortcutRegistry(Preferences &preferences, QObject *parent)
    : GlobalShortcutRegistry(preferences, parent)
{
}

bool InMemoryShortcutRegistry::press(const QKeySequence &sequence)
{
    const std::optional<GlobalShortcutName> name = nameBoundTo(sequence);
    if (!name)
        return false;
    // A disabled name still answers true, though keyDown then runs nothing.
    keyDown(*name);
    return true;
}

void InMemoryShortcutRegistry::bindingChanged(GlobalShortcutName name)
{
    m_bindingChanges.append(name);
}

} // namespace quorvel
