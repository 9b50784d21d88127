#include "DesktopOffers.h"

#include "GlobalShortcutRegistry.h"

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

bool island()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace quorvel::DesktopOffers
