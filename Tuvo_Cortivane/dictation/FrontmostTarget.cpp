/*
 * Keeps the last window taken in front and turns it into a target at two moments. take() stores
 * the window and answers at once with what the app lookup knows. When the lookup changes, the same
 * conversion runs again on the stored window and goes to the callback, which hears nothing before
 * a window has been taken.
 */
#include "FrontmostTarget.h"

#include "desktopapps/DesktopAppLookup.h"

namespace quorvel {

std::optional<DictationCoordinator::TargetApp> targetAppOf(const FrontWindow &front, const DesktopAppLookup &apps)
{
    if (!front.pid)
        return std::nullopt;
    DictationCoordinator::TargetApp target;
    target.pid = *front.pid;
    if (!front.windowClass.isEmpty())
        target.bundleID = front.windowClass;
    std::optional<DesktopApp> app = front.windowClass.isEmpty() ? std::nullopt : apps.find(front.windowClass);
    // The instance is tried only when the class finds no program; a name found this way still
    // leaves bundleID as the class.
    if (!app && !front.windowInstance.isEmpty())
        app = apps.find(front.windowInstance);
    if (app) {
        target.name = app->name;
        target.iconPath = app->iconPath;
    } else if (!front.windowClass.isEmpty()) {
        target.name = front.windowClass;
    }
    return target;
}

FrontmostTarget::FrontmostTarget(PasteKeyboard *keyboard, const DesktopAppLookup &apps, QObject *context, Named named)
    : m_keyboard(keyboard)
    , m_apps(apps)
{
    apps.whenChanged(context, [this, named = std::move(named)] {
        if (!m_front)
            return;
        if (const std::optional<DictationCoordinator::TargetApp> target = targetAppOf(*m_front, m_apps))
            named(*target);
    });
}

std::optional<DictationCoordinator::TargetApp> FrontmostTarget::take()
{
    m_front = m_keyboard ? m_keyboard->frontWindow() : std::nullopt;
    return m_front ? targetAppOf(*m_front, m_apps) : std::nullopt;
}

} // namespace quorvel
