#include "DesktopWorkArea.h"

#include "session/DesktopSession.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace quorvel::DesktopWorkArea {

QRect of(const QRect &geometry, const QRect &available, bool waylandSessionX)
{
    // Only where the server says nothing: a work area it reports, with or without a top panel, holds.
    if (!waylandSessionX || available != geometry)
        return available;
    return geometry.adjusted(0, waylandBarHeight, 0, 0);
}

QRect of(const QScreen &screen)
{
    const bool waylandSessionX = DesktopSession::isWayland() && QGuiApplication::platformName() == QLatin1String("xcb");
    return of(screen.geometry(), screen.availableGeometry(), waylandSessionX);
}

} // namespace quorvel::DesktopWorkArea
