#pragma once

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QRegion>

#include <memory>

class QSocketNotifier;
class QTimer;
class QWindow;

namespace quorvel {

// How our floating panels stand among the other windows of an X display, in one place: whether a window
// manager runs (someone answers _NET_SUPPORTING_WM_CHECK), what part of a window's area other windows
// leave visible (QWindow::isExposed stays true for a covered window on X11), and raising or restacking a
// panel without taking the keyboard. The watch hears every map, unmap and restack of a top-level window
// over a connection of its own and says so at most once per 20 ms. Away from X11 (Wayland,
// offscreen) the watch is silent, everything counts as visible and the moves do nothing.
// A window kept on top that the manager holds in the normal layer is asked into the top layer again as it is
// restacked. Without a window manager the island and its hanging cards rise over another program's window that
// covers them, and a hanging card is kept above the island. Once made it is what every ItemOnScreenWatch asks
// whether other programs cover an item (main makes it at start).
class X11Stacking final : public QObject
{
    Q_OBJECT

public:
    static X11Stacking &shared();
    ~X11Stacking() override;

    // A window manager keeps stacking (and keeps "above" windows above). Without one nobody does.
    static bool windowManagerPresent();
    // The running manager says it keeps windows above others (_NET_WM_STATE_ABOVE among what it supports).
    // Weston's manager for XWayland does not; mutter and KWin do.
    static bool windowManagerKeepsAbove();
    enum class Coverers { anyWindow, otherPrograms, otherProgramsNotOverlays, managedWindows };
    // What of `area` (window coordinates) no window stacked above `window` covers; `otherPrograms`
    // leaves this application's own windows out (two of our panels must not keep raising over each other);
    // `otherProgramsNotOverlays` also leaves out windows that bypass the manager (menus, tooltips, lockers);
    // `managedWindows` counts only the windows the manager holds, this application's own among them (its
    // panels that bypass the manager are left out, so they never raise over each other). `partsOfIt` (windows
    // drawn as one with `window`) never cover it, nor does any area of a window above that lets clicks through (a
    // frame's clear margin opened over the island).
    static QRegion visibleRegion(QWindow *window, const QRect &area, Coverers coverers = Coverers::anyWindow,
                                 const QList<QWindow *> &partsOfIt = {});
    // Top of the stack, the keyboard staying where it is.
    static void raise(QWindow *window);
    // Directly above `sibling` (a window manager is asked; without one the server does it).
    static void stackAbove(QWindow *window, QWindow *sibling);
    static bool isStackedAbove(QWindow *window, QWindow *sibling);

Q_SIGNALS:
    // A top-level window was mapped, unmapped, moved, resized or restacked, or the manager changed.
    void stackingChanged();

private:
    X11Stacking();
    void readEvents();

    void *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_coalesce;
};

} // namespace quorvel
