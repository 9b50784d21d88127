#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <functional>

class QWindow;

namespace quorvel::FloatingPanel {

// Where a panel of `size` sits: centred at the bottom of `available` (a screen's available geometry in
// Qt's y-down coordinates) with its bottom edge `bottomOffset` above the area's bottom.
QPoint bottomCentre(const QRect &available, const QSize &size, int bottomOffset);
// At the top right, `margin` from both edges.
QPoint topRight(const QRect &available, const QSize &size, int margin);

// Shows a tool window that stays on top without taking the focus, on every desktop (X11: _NET_WM_DESKTOP
// 0xFFFFFFFF); without a compositing manager a translucent Qt Quick panel is cut to what it draws
// (OpaquePanelShape).
// Wayland places windows and desktops itself: there the position and desktop are only wishes.
// `overFullScreen` is for the panels that say a recording runs when nothing else on screen does: on X11
// they bypass the window manager (no manager stacks a window of its own above a full-screen one; openbox
// keeps even "above" windows under it) and rise again over another program's window that covers them.
// `overTheApp` is for the capture island and the cards hanging from it, which stay above the app's own windows
// too and take the clicks where they are drawn. A Wayland compositor's X window manager (weston's) keeps no
// window above, places and moves them as it likes, and raises a clicked window in X's stacking while still
// drawing the island over it, so the clicks meant for the island reach the window under it: there they
// bypass the manager, stand where the app puts them and rise again over any managed window that covers them,
// the app's own included. A Wayland desktop whose manager keeps windows above (mutter, KWin) keeps them managed.
// `beforeMapping` runs once the native window exists and before it maps: what a window manager reads only
// at map time (the window's type, for one) is written there.
enum class Layer { aboveOthers, overTheApp, overFullScreen };
void show(QWindow *window, QPoint position, Layer layer = Layer::aboveOthers,
          const std::function<void()> &beforeMapping = {});

// Whether a panel of `layer` shown now can take the keyboard when the user clicks into it: not where it bypasses
// the window manager of a Wayland compositor's XWayland, which hands the keyboard only to the windows it manages.
bool takesKeyboard(Layer layer);

// Whether mapping a panel now would take the keyboard from the program in front: natively on Wayland while
// none of the app's windows is active. Compositors there may give every new window the keyboard (weston does),
// whatever it asks, and Qt 6.4 has no kind of window that maps without it; a panel already shown is only
// redrawn and keeps nothing from anyone.
bool mappingTakesKeyboard();

// The desktop the window was put on (X11 only; none elsewhere): for tests.
bool isOnAllDesktops(QWindow *window);

} // namespace quorvel::FloatingPanel
