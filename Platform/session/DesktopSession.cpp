#include "DesktopSession.h"

#include <QtCore/QtGlobal>

namespace quorvel::DesktopSession {

bool isWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

bool hasXWayland()
{
    return isWayland() && !qEnvironmentVariableIsEmpty("DISPLAY");
}

std::optional<QByteArray> preferredQtPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !hasXWayland())
        return std::nullopt;
    // Qt tries each in turn: an X server that refuses the app, or is gone, leaves it the native platform.
    return QByteArrayLiteral("xcb;wayland");
}

} // namespace quorvel::DesktopSession
