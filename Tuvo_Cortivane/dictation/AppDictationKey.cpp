#include "AppDictationKey.h"

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationTriggerService.h"
#include "preferences/SettingsPreferences.h"
#include "shortcuts/X11RawKeyWatch.h"
#include "support/Clock.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

QByteArray watchableDisplay()
{
    if (QGuiApplication::platformName() != u"xcb")
        return {};
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return {};
    return qgetenv("DISPLAY");
}

void startDictationKey(std::function<void(std::function<void()>)> observeActivation)
{
    DictationTriggerService::Setup setup;
    setup.preferences = &SettingsPreferences::standard();
    setup.clock = &Clock::system();
    setup.watch = std::make_unique<X11RawKeyWatch>(watchableDisplay());
    setup.phase = [] { return DictationCoordinator::shared().phase(); };
    setup.toggle = [](std::optional<QString> hint) { DictationCoordinator::shared().toggle(std::move(hint)); };
    setup.cancel = [] { DictationCoordinator::shared().cancel(); };
    setup.observeActivation = std::move(observeActivation);
    DictationTriggerService &service = DictationTriggerService::shared();
    service.configure(std::move(setup));
    service.start();
}

} // namespace quorvel
