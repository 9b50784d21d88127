#pragma once

#include "GlobalShortcutName.h"

#include <functional>
#include <optional>

class QObject;
class QString;

namespace quorvel {

class GlobalShortcutRegistry;

// What this desktop offers the app, asked in one place by every screen that names a key or a surface.
// (Typing into other programs is the text insertion's own answer: TextInsertionService::portalTyping.)
namespace DesktopOffers {

// A combination or a held key pressed in any program reaches the app: X11 grabs, or keys the desktop's shortcuts
// portal bound. Where not, only the `--action` commands the user binds in the desktop's keyboard settings do.
bool systemWideKeys(const GlobalShortcutRegistry &registry);
bool systemWideKeys();
// What a sentence names for running `name` here: the bound combination's display text where keys reach the app,
// else the `--action` command (ShortcutActions::switchText), which a sentence says to run, not press.
QString shortcutOrCommand(const GlobalShortcutRegistry &registry, GlobalShortcutName name);
// The bound combination's display text where keys reach the app; empty where they do not (a hint beside a
// control names nothing then).
QString reachableShortcut(const GlobalShortcutRegistry &registry, GlobalShortcutName name);
// What a tooltip or help text puts after its words for `name`: " (<combination>)" where a bound combination
// reaches the app, and nothing at all where none is bound or keys do not reach it.
QString shortcutSuffix(const GlobalShortcutRegistry &registry, GlobalShortcutName name);
// The same for a combination's display text already read: nothing for an empty one or the "—" of none.
QString shortcutSuffix(const QString &shortcutText);
// The desktop has settings that give a command a key (DesktopSession::hasKeyboardShortcutSettings): a sentence
// sends the user to "the desktop's keyboard settings" only then; weston and bare window managers have none.
bool keyboardShortcutSettings();
// The capture island and the cards hanging under it can be placed: Qt's X11 platform (XWayland too).
bool island();
// Typing into other programs is a permission the app can point to (an X display's XTEST). On a Wayland session
// the desktop's portal asks the user itself, and nothing in the app grants it.
bool typingPermission();
// Text selected in another program can be read (the X selection). A Wayland session hands a selection only to the
// program with the keyboard.
bool otherProgramsSelection();
// What another program copied can be read while the app's own window is not in front. A native Wayland client
// is handed the clipboard only while it has the keyboard.
bool otherProgramsClipboard();
// A screen area can be taken here. On X11 a screenshot tool does it (the capture itself knows which); a Wayland
// session has only the desktop's screenshot portal, which some desktops (weston) do not run: false there once the
// session bus said so, true until then.
bool screenAreaCapture();
// Asks the session bus once (asynchronously) whether its portal offers screenshots, on a Wayland session only;
// `answered` runs in `context` once the answer is in, at once when it already is.
void checkScreenAreaCapture(QObject *context, std::function<void()> answered);

} // namespace DesktopOffers
} // namespace quorvel
