#pragma once

#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QWindow;

namespace quorvel {

class QuickActionsPanelController;

// Keeps every other window of the app off the capture island's hover zone (what takes its hover and clicks, as
// large as the island grows) where the window manager keeps no window above and frames each window with a clear
// margin that takes the pointer (weston's XWayland, ToplevelsUnderLock). There a window the user clicks is raised
// over the island, and its frame's margin alone would take the pill's hover and spend the first click on raising
// the island. So a window the app shows while the island is up is put, before it maps, where its manager's frame
// stays under the zone (shortened to stay in the work area); and the frame of every window, also one mapped before
// the island came or moved since (that manager moves a mapped window only itself), takes no pointer over the zone.
// The island and the cards hanging under it (placed clear already) are left alone; maximised and full-screen
// windows are only kept from taking the pointer there. Elsewhere mutter and KWin keep the island above the app's
// windows. Weston also places a dialog itself (over its parent, where a card hanging under the island covers half
// of the meeting's consent) and maps a card again to move or raise it, which takes the dialog's keyboard: there
// the cards stand aside while a dialog asks and come back once it is answered.
class IslandClearance final : public QObject
{
public:
    // Follows every window of the application for the rest of the run, off `island`'s zone.
    static void follow(QuickActionsPanelController *island);

    // Where a window of `geometry` with its manager's `frame` around it stands clear of `zone`: as it is when its
    // frame misses the zone, else moved down until the frame's top is under the zone, and shortened to keep the
    // frame inside `available` (never under `minimumHeight`).
    static QRect clearOf(const QRect &geometry, const QMargins &frame, const QRect &zone, const QRect &available,
                         int minimumHeight);
    // The island's hover zone and surface on the screen; empty while it shows none.
    static QRect zoneOf(const QuickActionsPanelController &island);
    // A dialog of the app is shown (it asks the user something).
    static bool dialogAsks();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // A window of the app other than the island and its cards.
    bool isOther(const QWindow &window) const;
    // Such a window, on a desktop where the zone is kept clear.
    bool keepsOff(const QWindow &window) const;
    QRect zone() const;
    // The frame the manager puts around `window`: its own once framed, else one of a window framed alike.
    QMargins expectedFrame(const QWindow &window) const;
    void cutFrames();
    static void cardsStandAside(bool aside);

    QPointer<QuickActionsPanelController> m_island;
    QMargins m_frameless;
    QMargins m_decorated;
    bool m_cutting = false;
};

} // namespace quorvel
