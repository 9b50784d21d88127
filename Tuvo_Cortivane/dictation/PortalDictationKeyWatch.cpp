/*
 * Turns the press and release of a lone modifier, as reported by the shortcut registry, into calls
 * of a KeyboardWatch handler. start() reads the stored key, maps it both to the name asked of the
 * registry and to the WatchedKey passed to the handler, connects, and then sets the trigger. Later
 * registry signals can show that the key was refused, and m_rearm is then called. stop() cuts the
 * connections and clears the trigger; start() runs it first, so a restart picks up a changed
 * preference.
 */
#include "PortalDictationKeyWatch.h"

#include "PortalShortcutRegistry.h"

namespace quorvel {

PortalDictationKeyWatch::PortalDictationKeyWatch(PortalShortcutRegistry &registry, const Preferences &preferences,
                                                 std::function<void()> rearm)
    : m_registry(&registry)
    , m_preferences(preferences)
    , m_rearm(std::move(rearm))
{
}

PortalDictationKeyWatch::~PortalDictationKeyWatch()
{
    // The connections have the registry as their context object, so the end of this watch does not
    // end them. The recheck lambda captures `this` and would otherwise be called on a destroyed
    // watch.
    QObject::disconnect(m_keys);
    QObject::disconnect(m_answers);
    QObject::disconnect(m_state);
}

std::optional<QString> PortalDictationKeyWatch::triggerFor(DictationTriggerKey key)
{
    switch (key) {
    case DictationTriggerKey::rightCommand: return QStringLiteral("Super_R");
    case DictationTriggerKey::leftCommand: return QStringLiteral("Super_L");
    case DictationTriggerKey::rightOption: return QStringLiteral("Alt_R");
    case DictationTriggerKey::leftOption: return QStringLiteral("Alt_L");
    case DictationTriggerKey::rightControl: return QStringLiteral("Control_R");
    case DictationTriggerKey::leftControl: return QStringLiteral("Control_L");
    case DictationTriggerKey::none:
    case DictationTriggerKey::globe: return std::nullopt;
    }
    return std::nullopt;
}

// Has to cover the same keys as triggerFor(): start() refuses a key for which either of the two
// has no value.
std::optional<WatchedKey> PortalDictationKeyWatch::watchedKeyOf(DictationTriggerKey key)
{
    switch (key) {
    case DictationTriggerKey::rightCommand: return WatchedKey::rightSuper;
    case DictationTriggerKey::leftCommand: return WatchedKey::leftSuper;
    case DictationTriggerKey::rightOption: return WatchedKey::rightAlt;
    case DictationTriggerKey::leftOption: return WatchedKey::leftAlt;
    case DictationTriggerKey::rightControl: return WatchedKey::rightControl;
    case DictationTriggerKey::leftControl: return WatchedKey::leftControl;
    case DictationTriggerKey::none:
    case DictationTriggerKey::globe: return std::nullopt;
    }
    return std::nullopt;
}

bool PortalDictationKeyWatch::start(Handler handler)
{
    stop();
    const DictationTriggerKey key = DictationTriggerKeys::current(m_preferences);
    const std::optional<QString> trigger = triggerFor(key);
    const std::optional<WatchedKey> watched = watchedKeyOf(key);
    // The test for an empty trigger must come before dictationKeyRefused(), which dereferences it.
    // On a refusal stop() has already cleared the registry's trigger, so an earlier key does not
    // stay requested.
    if (!m_registry || m_registry->commandsOnly() || !trigger || !watched || m_registry->dictationKeyRefused(*trigger))
        return false;
    m_keys = QObject::connect(m_registry, &PortalShortcutRegistry::dictationKey, m_registry,
                              [handler = std::move(handler), watched](bool down) { handler(*watched, down); });
    // The portal's answer comes later: a refusal, or a portal that turned out to be missing, re-arms.
    const auto recheck = [this, trigger] {
        if (m_watching && m_registry && (m_registry->commandsOnly() || m_registry->dictationKeyRefused(*trigger)) && m_rearm)
            m_rearm();
    };
    m_answers = QObject::connect(m_registry, &PortalShortcutRegistry::bindingsAnswered, m_registry, recheck);
    m_state = QObject::connect(m_registry, &PortalShortcutRegistry::stateChanged, m_registry, recheck);
    // Set before the trigger is handed over, so that a refusal signalled during that call already
    // passes the m_watching test in recheck.
    m_watching = true;
    m_registry->setDictationKeyTrigger(trigger);
    return true;
}

void PortalDictationKeyWatch::stop()
{
    QObject::disconnect(m_keys);
    QObject::disconnect(m_answers);
    QObject::disconnect(m_state);
    m_watching = false;
    if (m_registry)
        m_registry->setDictationKeyTrigger(std::nullopt);
}

} // namespace quorvel
