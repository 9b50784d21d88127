#pragma once

#include <QtCore/QByteArray>

#include <optional>

namespace quorvel::DesktopSession {

// The user's desktop session is Wayland (even when this process talks to XWayland).
bool isWayland();
// The desktop has settings in which a key can be given to a command (GNOME, KDE Plasma, Xfce, Cinnamon, MATE,
// LXQt, Budgie…, by $XDG_CURRENT_DESKTOP); weston, bare window managers and unknown desktops have none.
bool hasKeyboardShortcutSettings();
// A Wayland session that also runs XWayland, so X11 windows (keep-above, shapes, placement) are possible.
bool hasXWayland();
// The Qt platform list to start on when the user chose none: xcb first on a Wayland session with XWayland, so the
// floating panels keep their place and shape, then Wayland itself where the X server refuses the app or is gone;
// none otherwise (Qt's own choice).
std::optional<QByteArray> preferredQtPlatform();

} // namespace quorvel::DesktopSession
