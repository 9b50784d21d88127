#pragma once

#include <QtCore/QRect>

class QScreen;

namespace quorvel::DesktopWorkArea {

// The area of a screen the desktop leaves to windows: Qt's available geometry, which on X11 follows the
// window manager's _NET_WORKAREA (the panels' struts). A Wayland session's X server (weston's XWayland) reports
// no work area, though its desktop draws a bar over the top of the screen and gives the pointer there to it:
// there the top `waylandBarHeight` px are kept clear. Everything the app floats at a screen's edge (the island
// and what hangs under it, the HUDs, the corner panels) is placed in this area.
inline constexpr int waylandBarHeight = 32;

// `waylandSessionX`: the app talks to a Wayland session's X server.
QRect of(const QRect &geometry, const QRect &available, bool waylandSessionX);
QRect of(const QScreen &screen);

} // namespace quorvel::DesktopWorkArea
