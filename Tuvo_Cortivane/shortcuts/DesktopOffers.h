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
// Typing into other programs is a permission the app can point to (an X display's XTEST). On a Wayland session
// the desktop's portal asks the user itself, and nothing in the app grants it.
bool typingPermission();
// Text selected in another program can be read (the X selection). A Wayland session hands a selection only to the
// program with the keyboard.
bool otherProgramsSelection();

} // namespace DesktopOffers
} // namespace quorvel
