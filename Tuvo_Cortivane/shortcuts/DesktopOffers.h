#pragma once

namespace quorvel {

class GlobalShortcutRegistry;

// What this desktop offers the app, asked in one place by every screen that names a key or a surface.
// (Typing into other programs is the text insertion's own answer: TextInsertionService::portalTyping.)
namespace DesktopOffers {

// A combination or a held key pressed in any program reaches the app: X11 grabs, or keys the desktop's shortcuts
// portal bound. Where not, only the `--action` commands the user binds in the desktop's keyboard settings do.
bool systemWideKeys(const GlobalShortcutRegistry &registry);
bool systemWideKeys();
// The capture island and the cards hanging under it can be placed: Qt's X11 platform (XWayland too).
bool island();

} // namespace DesktopOffers
} // namespace quorvel
