#pragma once

#include <QtCore/QMargins>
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
// too and take the clicks where they are drawn.
// A Wayland compositor's X window manager that keeps no window above (weston's) draws every window that passes
// it by over its own lock screen, which tells an X client nothing: there every panel stays managed and typed as
// a normal window (ToplevelsUnderLock), shown where the app puts it as it maps, under the lock, and under any
// window the user clicks after it. A Wayland desktop whose manager keeps windows above (mutter, KWin) keeps
// `overTheApp` panels managed too.
// `beforeMapping` runs once the native window exists and before it maps: what a window manager reads only
// at map time (the window's type, for one) is written there.
enum class Layer { aboveOthers, overTheApp, overFullScreen };
void show(QWindow *window, QPoint position, Layer layer = Layer::aboveOthers,
          const std::function<void()> &beforeMapping = {});

// Whether a panel, once mapped, moves only by being mapped again: weston's manager places a window as it maps it
// and ignores every move asked after that.
bool movesOnlyAsItMaps();
// Puts a panel at `frame`. Where a panel moves only as it maps, a shown panel whose place changes is hidden and
// shown again there, as it was last shown (which takes the keyboard on weston, as every map does); so is a shown
// panel `show` puts elsewhere. Every move of a shown floating window goes through here.
void place(QWindow *window, const QRect &frame);
// Puts a hidden window at `position` before it shows, for a window shown otherwise than by `show` (the tray's
// popup): where a window moves only as it maps, it gets a new native window, which maps where it is put.
void putBeforeMapping(QWindow *window, QPoint position);

// Hands a drag to the window manager's own move (`QWindow::startSystemMove`), for a manager that moves a mapped window
// no other way (where a panel moves only as it maps). That manager (weston's) moves the window's frame and tells the
// window nothing: until the window hides, each move of the frame is passed on to Qt, so what follows the window's
// moves (hanging cards, a saved corner) sees them.
void startManagerMove(QWindow *window);
// Where the X server has the window now, which Qt and the panel's own record take as its place. For the end of a
// manager's move (the frame may still move once more after the pointer let go).
QPoint takeInManagerMove(QWindow *window);

// Raises `window` over `below`, the keyboard staying where it is. Where a panel moves only as it maps, a restack
// would change only the X server's order: there `window` is shown again if `below` was mapped after it.
void keepAbove(QWindow *window, QWindow *below);

// Whether a panel of `layer` shown now can take the keyboard when the user clicks into it: not where it bypasses
// the window manager of a Wayland compositor's XWayland, which hands the keyboard only to the windows it manages.
bool takesKeyboard(Layer layer);

// Whether mapping a panel now would take the keyboard from the program in front: natively on Wayland, and on
// weston's XWayland, while none of the app's windows is active. Compositors there may give every new window the
// keyboard (weston does, to an X window that asks for none too), and Qt 6.4 has no kind of window that maps
// without it; a panel already shown is only redrawn and keeps nothing from anyone.
bool mappingTakesKeyboard();

// How far the window manager's frame around a shown window reaches past it on each side: weston's manager frames
// each managed window, a frameless one too, with a clear shadow margin that takes the pointer. None where no
// manager frames the window, or before it is framed.
QMargins managerFrameMargins(QWindow *window);

// Where the window manager frames `window` (weston's manager, with its clear margin), its frame takes no pointer over
// `area` (the screen's coordinates) outside the window itself: the pointer there reaches what lies beneath. An
// empty area gives the frame back its whole input.
void keepFrameOff(QWindow *window, const QRect &area);

// The desktop the window was put on (X11 only; none elsewhere): for tests.
bool isOnAllDesktops(QWindow *window);

} // namespace quorvel::FloatingPanel
