/*
 * Chooses how the dictation key is watched on this desktop and starts the shared trigger service
 * with it. The service reads the coordinator's phase and calls its toggle and cancel through
 * callbacks, so the key code holds no dictation state of its own.
 */
#include "AppDictationKey.h"

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationTriggerService.h"
#include "PortalDictationKeyWatch.h"
#include "session/DesktopSession.h"
#include "PortalShortcutRegistry.h"
#include "preferences/SettingsPreferences.h"
#include "shortcuts/X11RawKeyWatch.h"
#include "support/Clock.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

QByteArray watchableDisplay()
{
    // An empty result means there is no display to watch. The platform test alone is not enough,
    // since an xcb application can also run through XWayland, which the next test rules out.
    if (QGuiApplication::platformName() != u"xcb")
        return {};
    if (DesktopSession::isWayland())
        return {};
    return qgetenv("DISPLAY");
}

void startDictationKey(std::function<void(std::function<void()>)> observeActivation)
{
    DictationTriggerService::Setup setup;
    setup.preferences = &SettingsPreferences::standard();
    setup.clock = &Clock::system();
    // Null on X11, and also on Wayland when the shared registry is of another type.
    auto *portal = DesktopSession::isWayland() ? qobject_cast<PortalShortcutRegistry *>(&GlobalShortcutRegistry::shared())
                                               : nullptr;
    // On Wayland without a portal registry the X11 watch is still created, but watchableDisplay
    // gives it an empty name.
    if (portal)
        setup.watch = std::make_unique<PortalDictationKeyWatch>(*portal, SettingsPreferences::standard(),
                                                                [] { DictationTriggerService::shared().arm(); });
    else
        setup.watch = std::make_unique<X11RawKeyWatch>(watchableDisplay());
    setup.phase = [] { return DictationCoordinator::shared().phase(); };
    setup.toggle = [](std::optional<QString> hint) { DictationCoordinator::shared().toggle(std::move(hint)); };
    setup.cancel = [] { DictationCoordinator::shared().cancel(); };
    setup.observeActivation = std::move(observeActivation);
    DictationTriggerService &service = DictationTriggerService::shared();
    // Configuring comes before starting, and it consumes the setup.
    service.configure(std::move(setup));
    service.start();
}

} // namespace quorvel
