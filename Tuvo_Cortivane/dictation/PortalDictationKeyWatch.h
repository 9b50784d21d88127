#pragma once

#include "dictation/DictationTriggerKey.h"
#include "shortcuts/KeyboardWatch.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace quorvel {

class Preferences;
class PortalShortcutRegistry;

// The dictation key on a Wayland session: the desktop portal is asked to bind the stored modifier alone
// ("Super_R"), and its activation and deactivation are that key's press and release, so holding and
// double-tapping work as on X11. A desktop that binds nothing to a lone modifier makes the watch refuse
// the key; `rearm` then lets the trigger service see that (the settings say what to bind instead).
class PortalDictationKeyWatch final : public KeyboardWatch
{
public:
    PortalDictationKeyWatch(PortalShortcutRegistry &registry, const Preferences &preferences, std::function<void()> rearm);
    ~PortalDictationKeyWatch() override;

    bool start(Handler handler) override;
    void stop() override;
    bool isWatching() const override { return m_watching; }
    QList<WatchedKey> heldKeys() const override { return {}; }

    // The keysym name the portal is asked for; none for keys that do not arm.
    static std::optional<QString> triggerFor(DictationTriggerKey key);
    static std::optional<WatchedKey> watchedKeyOf(DictationTriggerKey key);

private:
    QPointer<PortalShortcutRegistry> m_registry;
    const Preferences &m_preferences;
    std::function<void()> m_rearm;
    bool m_watching = false;
    QMetaObject::Connection m_keys;
    QMetaObject::Connection m_answers;
    QMetaObject::Connection m_state;
};

} // namespace quorvel
