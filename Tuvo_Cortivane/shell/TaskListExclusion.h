#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWindow;

namespace quorvel {

// Keeps every window of the app but its normal ones (the main and Settings windows) out of the desktop's task
// list and pager: the island, its cards, the HUDs, the tray popup, alerts and the About window are parts of the
// app, not places a user switches to, and a panel would show each as one more "Tuvo Cortivane" button.
// On X11 each is given _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER as its native window is made
// and again before every map (a window manager drops a withdrawn window's state), and once more as it shows if the
// manager dropped them at the map; Qt adds its own states to these. Elsewhere it does nothing.
class TaskListExclusion final : public QObject
{
public:
    // Follows every window of the application for the rest of the run.
    static void install();

    // Whether `window` stays out of task lists: every top-level window whose kind is not a normal window.
    static bool excludes(const QWindow &window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    // Shown and not yet exposed: mapped by now or soon.
    QList<QPointer<QWindow>> m_mapping;
};

} // namespace quorvel
