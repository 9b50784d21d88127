#pragma once

#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationCoordinator.h"

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

class DesktopAppLookup;

// A window as a dictation's or a polish's target: its process, its class standing in for a bundle identifier,
// and the name and icon `apps` knows now for the program behind its class (else its instance); an unknown
// program is named by its class, without an icon. None without a process.
std::optional<DictationCoordinator::TargetApp> targetAppOf(const FrontWindow &front, const DesktopAppLookup &apps);

// The window in front at each press as a target, kept so that it is named again each time `apps` reads the
// installed programs again (a press before the session's first read gets its program's name and icon then):
// `named` hears the same window's target, until `context` goes (which must not outlive this object).
class FrontmostTarget
{
public:
    using Named = std::function<void(const DictationCoordinator::TargetApp &)>;

    FrontmostTarget(PasteKeyboard *keyboard, const DesktopAppLookup &apps, QObject *context, Named named);

    std::optional<DictationCoordinator::TargetApp> take();

private:
    PasteKeyboard *m_keyboard;
    const DesktopAppLookup &m_apps;
    std::optional<FrontWindow> m_front;
};

} // namespace quorvel
