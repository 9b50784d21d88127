#pragma once

#include <QtCore/QObject>

class QWindow;

namespace quorvel {

// Keeps every window of the app under the lock screen of a Wayland compositor whose X window manager keeps no
// window above (weston's). That lock tells an XWayland program nothing (no screen saver, no event), and it covers
// only the windows the manager maps as toplevels: one that passes by the manager, or is typed as a utility,
// tooltip, menu or drag window, is drawn over "Unlock your desktop" and takes the clicks there. So on such a
// desktop every window the app shows is typed as a normal window before each map (Qt writes its own type as the
// native window is made, the island its dock or utility type); it stays out of task lists all the same
// (TaskListExclusion). Elsewhere it does nothing.
class ToplevelsUnderLock final : public QObject
{
public:
    // Follows every window of the application for the rest of the run.
    static void install();

    // An X11 platform in a Wayland session whose window manager does not keep windows above.
    static bool applies();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace quorvel
