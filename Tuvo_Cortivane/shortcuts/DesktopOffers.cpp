#include "DesktopOffers.h"

#include "GlobalShortcutRegistry.h"
#include "session/DesktopSession.h"

#include <QtGui/QGuiApplication>

namespace quorvel::DesktopOffers {

bool systemWideKeys(const GlobalShortcutRegistry &registry)
{
    return !registry.commandsOnly();
}

bool systemWideKeys()
{
    return systemWideKeys(GlobalShortcutRegistry::shared());
}

bool typingPermission()
{
    return !DesktopSession::isWayland();
}

bool otherProgramsSelection()
{
    return !DesktopSession::isWayland();
}

bool island()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace quorvel::DesktopOffers
