/*
 * Installs one application-wide event filter that shifts a window on its Show event and cuts its
 * frame once it is exposed. Changes in the window stacking or in the island cut the frames of all
 * visible windows again. Frame margins measured on exposed windows are remembered, since a window
 * about to map has no frame to measure yet. Hiding and bringing back cards around dialogs runs
 * through the same filter, but under its own condition.
 */
#include "IslandClearance.h"

#include "IslandHangingPanel.h"
#include "QuickActionsPanelController.h"
#include "DesktopWorkArea.h"
#include "FloatingPanel.h"
#include "ToplevelsUnderLock.h"
#include "X11Stacking.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>

namespace quorvel {

namespace {

IslandClearance *clearance = nullptr;

} // namespace

void IslandClearance::follow(QuickActionsPanelController *island)
{
    // The filter is made once and owned by qApp, so the application object must exist before the
    // first call.
    if (!clearance) {
        clearance = new IslandClearance(qApp);
        qApp->installEventFilter(clearance);
        // Another window mapped, or one moved by the manager: its frame is cut anew.
        connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, clearance, &IslandClearance::cutFrames);
    }
    if (clearance->m_island == island)
        return;
    // This drops only the old island's connections; the stacking connection has another sender and
    // stays.
    if (clearance->m_island)
        clearance->m_island->disconnect(clearance);
    clearance->m_island = island;
    if (!island)
        return;
    connect(island, &QuickActionsPanelController::surfaceFrameChanged, clearance, &IslandClearance::cutFrames);
    connect(island, &QuickActionsPanelController::panelMoved, clearance, &IslandClearance::cutFrames);
    clearance->cutFrames();
}

QRect IslandClearance::clearOf(const QRect &geometry, const QMargins &frame, const QRect &zone, const QRect &available,
                               int minimumHeight)
{
    if (zone.isEmpty() || !geometry.marginsAdded(frame).intersects(zone))
        return geometry;
    // With a zone ending at y 59, a frame of 30 above and 10 below, and a work area ending at y
    // 799, the window's top becomes 90 and its room 700: a height of 900 shrinks to 700, one of
    // 500 stays.
    QRect cleared = geometry;
    cleared.moveTop(zone.bottom() + 1 + frame.top());
    if (!available.isEmpty()) {
        const int room = available.bottom() - frame.bottom() - cleared.top() + 1;
        // The minimum height wins over the room, so a tall minimum may reach past the work area.
        cleared.setHeight(std::max({minimumHeight, 1, std::min(geometry.height(), room)}));
    }
    return cleared;
}

QRect IslandClearance::zoneOf(const QuickActionsPanelController &island)
{
    QQuickWindow *panel = island.panel();
    if (!panel || !panel->isVisible() || island.surfaceFrame().isEmpty())
        return {};
    QRectF zone = island.surfaceFrame();
    // Scene coordinates are relative to the panel's window, hence the shift by its position below.
    // The aligned rectangle rounds outwards, so fractional edges stay covered.
    if (const auto *hover = panel->contentItem()->findChild<QQuickItem *>(QStringLiteral("quickActionsHoverZone")))
        zone |= hover->mapRectToScene(QRectF(0, 0, hover->width(), hover->height()));
    return zone.translated(panel->position()).toAlignedRect();
}

bool IslandClearance::isOther(const QWindow &window) const
{
    if (!window.isTopLevel() || window.type() == Qt::Desktop)
        return false;
    QWindow *island = m_island ? m_island->panel() : nullptr;
    return &window != island && !IslandHangingPanel::hangingCards().contains(&window);
}

bool IslandClearance::keepsOff(const QWindow &window) const
{
    return ToplevelsUnderLock::applies() && isOther(window);
}

QRect IslandClearance::zone() const
{
    return m_island ? zoneOf(*m_island) : QRect();
}

// Null margins mean no frame is known yet. The remembered ones are zero until a window of that
// kind has been measured.
QMargins IslandClearance::expectedFrame(const QWindow &window) const
{
    if (const QMargins own = FloatingPanel::managerFrameMargins(const_cast<QWindow *>(&window)); !own.isNull())
        return own;
    return window.flags() & Qt::FramelessWindowHint ? m_frameless : m_decorated;
}

void IslandClearance::cutFrames()
{
    // Cutting a frame may raise a signal that leads back here; the flag makes such a nested call
    // return at once.
    if (m_cutting || !ToplevelsUnderLock::applies())
        return;
    m_cutting = true;
    const QRect kept = zone();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->handle() && keepsOff(*window))
            FloatingPanel::keepFrameOff(window, kept);
    }
    m_cutting = false;
}

bool IslandClearance::dialogAsks()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Cards carry the mark, so one of dialog type doesn't count as a question.
        if (window->isVisible() && window->type() == Qt::Dialog && !window->property(IslandHangingPanel::hangingCardMark).toBool())
            return true;
    }
    return false;
}

void IslandClearance::cardsStandAside(bool aside)
{
    for (QWindow *card : IslandHangingPanel::hangingCards()) {
        if (aside) {
            card->hide();
        } else if (auto *host = qobject_cast<IslandHangingPanel *>(card->property("host").value<QObject *>())) {
            // The host brings its card back through its own update, not by a plain show here.
            host->updatePresentation();
        }
    }
}

// Each path returns false, so events are watched and still reach their windows.
bool IslandClearance::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    // Weston places a dialog itself, and a card moved or raised there is mapped again and takes the dialog's
    // keyboard: while a dialog asks, the cards stand aside, and come back once it is answered.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && window->type() == Qt::Dialog
        && FloatingPanel::movesOnlyAsItMaps() && isOther(*window)) {
        if (event->type() == QEvent::Show)
            cardsStandAside(true);
        else
            QTimer::singleShot(0, this, [] {
                // Asked on a later turn of the event loop: a second dialog opened as the first
                // closes keeps the cards aside.
                if (!dialogAsks())
                    cardsStandAside(false);
            });
    }
    if (event->type() != QEvent::Show && event->type() != QEvent::Expose)
        return false;
    if (!keepsOff(*window))
        return false;
    if (event->type() == QEvent::Show) {
        // A window's Show comes before Qt maps it: put there, it maps there. The manager places maximised and
        // full-screen windows itself.
        if (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return false;
        // Without a screen the work area is empty, and the window is moved but not shortened.
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect place = clearOf(window->geometry(), expectedFrame(*window), zone(),
                                    screen ? DesktopWorkArea::of(*screen) : QRect(), window->minimumHeight());
        if (place != window->geometry())
            window->setGeometry(place);
        return false;
    }
    // Expose also arrives when a window stops being exposed.
    if (!window->isExposed())
        return false;
    // The measured margins go to the matching kind: a decorated window with 30 on top makes the
    // next decorated one start 30 lower under the zone.
    if (const QMargins frame = FloatingPanel::managerFrameMargins(window); !frame.isNull())
        (window->flags() & Qt::FramelessWindowHint ? m_frameless : m_decorated) = frame;
    FloatingPanel::keepFrameOff(window, zone());
    return false;
}

} // namespace quorvel
