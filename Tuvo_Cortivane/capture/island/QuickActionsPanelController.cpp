#include "QuickActionsPanelController.h"

#include "DesktopWorkArea.h"
#include "IslandDragFilter.h"
#include "IslandClearance.h"
#include "IslandHangingPanel.h"
#include "QuickActionsWidgetState.h"
#include "RecentsBubblePanel.h"
#include "assistant/IslandDockGuard.h"
#include "IslandTrace.h"
#include "preferences/Preferences.h"
#include "FloatingPanel.h"
#include "IslandPresence.h"
#include "ModuleWindow.h"
#include "X11Connection.h"
#include "X11Stacking.h"
#include "X11WindowShape.h"
#include "session/DesktopSession.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

// The controller whose panel is shown: key focus is asked of it from anywhere.
QPointer<QuickActionsPanelController> currentController;

// Docked, the panel is a dock window (placed under the desktop's top panel, in the work area); floating, a
// utility window.
// Both stay above: Qt keeps _NET_WM_STATE_ABOVE for the stays-on-top flag.
void setWindowType(QWindow *window, bool docked)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->handle())
        return;
    const xcb_atom_t type = x11Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t value = x11Atom(connection, docked ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), type, XCB_ATOM_ATOM, 32, 1,
                        &value);
    xcb_flush(connection);
}

// The window the window manager says is active, or none.
xcb_window_t activeWindow(xcb_connection_t *connection)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, x11Root(connection), x11Atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// Asks the window manager to make `window` active again, as a pager would.
void activate(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, x11Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// The window that had the keyboard before the island took it; it gets it back.
xcb_window_t keyboardBefore = XCB_WINDOW_NONE;

const Logger &log()
{
    static const Logger logger(QStringLiteral("QuickActions"));
    return logger;
}

} // namespace

QuickActionsPanelController::QuickActionsPanelController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    if (!m_setup.screens)
        m_setup.screens = applicationScreens;
}

QuickActionsPanelController::~QuickActionsPanelController()
{
    hide();
}

QList<IslandGeometry::IslandScreen> QuickActionsPanelController::applicationScreens()
{
    // The desktop's top panel takes the pointer over its band, and may be drawn over whatever lies there: the
    // island's screen starts under it, so the island docks, snaps and is dragged below it.
    const auto islandScreenOf = [](const QScreen &screen) {
        const QRect workArea = DesktopWorkArea::of(screen);
        QRect frame = screen.geometry();
        frame.setTop(std::max(frame.top(), workArea.top()));
        return IslandGeometry::IslandScreen{QRectF(frame), QRectF(workArea)};
    };
    QList<IslandGeometry::IslandScreen> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    // The primary screen first: it is the island's screen before the panel has one.
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.append(islandScreenOf(*primary));
    for (QScreen *screen : all) {
        if (screen != primary)
            screens.append(islandScreenOf(*screen));
    }
    return screens;
}

QQuickWindow *QuickActionsPanelController::panel() const
{
    return m_panel.get();
}

QString QuickActionsPanelController::placement() const
{
    if (m_dockState.weld)
        return QStringLiteral("welded");
    return m_dockState.isMenuBarShelf ? QStringLiteral("shelf") : QStringLiteral("floating");
}

QuickActionsWidgetState::Setup::Bubble QuickActionsPanelController::recentsBubbleHooks()
{
    RecentsBubblePanel *bubble = m_setup.recentsBubble ? m_setup.recentsBubble() : nullptr;
    if (!bubble)
        return {};
    const QPointer<QuickActionsPanelController> self(this);
    return {
        .show =
            [self, bubble](std::optional<PickFeedback> feedback, std::function<void(const DictationRecord &)> onPick,
                           std::function<void(bool)> onHoverChange) {
                if (!self)
                    return;
                bubble->show(
                    self, [self] { return self ? self->anchorBelowIsland() : std::nullopt; }, std::move(feedback),
                    std::move(onPick), std::move(onHoverChange));
            },
        .hide = [bubble] { bubble->hide(); },
        .updateFeedback = [bubble](std::optional<PickFeedback> feedback) { bubble->updateFeedback(std::move(feedback)); },
        .reposition = [bubble] { bubble->reposition(); },
    };
}

void QuickActionsPanelController::show()
{
    if (m_panel) {
        m_panel->show();
        m_panel->raise();
        return;
    }
    if (!m_setup.engine)
        return;
    // A new face for every panel, so its view state starts afresh.
    // The face may outlive this controller by one turn (deleted later).
    const QPointer<QuickActionsPanelController> self(this);
    auto widget = std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{
        .services = m_setup.services,
        .dock = [self] { return self ? self->m_dockState : IslandGeometry::DockState{}; },
        .onSurfaceFrameChange =
            [self](QRectF frame) {
                if (self)
                    self->setSurfaceFrame(frame);
            },
        .startExpanded = m_setup.debugExpanded,
        .adjustInputs = m_setup.adjustInputs,
        .bubble = recentsBubbleHooks(),
        .openRecents = m_setup.debugOpenRecents,
    });
    connect(this, &QuickActionsPanelController::dockStateChanged, widget.get(), &QuickActionsWidgetState::refresh);
    std::unique_ptr<QQuickWindow> window(createModuleWindow(*m_setup.engine, QStringLiteral("Capture/island/QuickActionsIsland.qml"),
                                                            {{QStringLiteral("controller"), QVariant::fromValue(this)},
                                                             {QStringLiteral("widgetState"), QVariant::fromValue(widget.get())}}));
    if (!window)
        return;
    m_widget = std::move(widget);
    window->resize(int(IslandGeometry::panelWidth), int(IslandGeometry::panelHeight));
    m_panel = std::move(window);
    currentController = this;
    IslandClearance::follow(this);
    m_dragFilter = std::make_unique<IslandDragFilter>(*m_panel, *this);

    QQuickWindow *panel = m_panel.get();
    connect(panel, &QWindow::xChanged, this, &QuickActionsPanelController::handlePanelMoved);
    connect(panel, &QWindow::yChanged, this, &QuickActionsPanelController::handlePanelMoved);
    connect(panel, &QWindow::visibleChanged, this, [this] {
        if (onDisplayStateChange)
            onDisplayStateChange();
    });
    m_dragFilter->onExposureChange = [this] {
        if (onDisplayStateChange)
            onDisplayStateChange();
    };
    // X11 tells a covered window nothing: another window mapped, moved or raised may cover the island.
    m_stackingWatch = connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, this,
                              &QuickActionsPanelController::handleStackingChanged);

    for (QScreen *screen : QGuiApplication::screens())
        m_workAreaWatches.append(
            connect(screen, &QScreen::availableGeometryChanged, this, &QuickActionsPanelController::followWorkArea));
    positionPanel();
    // The type goes on before the map: a window manager may read it only then, and frame and place a window
    // it took for a normal one.
    FloatingPanel::show(panel, panel->position(), FloatingPanel::Layer::overTheApp, [this] {
        m_appliedDocked.reset();
        applyLevel();
    });
    applyInputShape();
    if (onDisplayStateChange)
        onDisplayStateChange();
    if (m_setup.clock) {
        m_clearanceTimer = m_setup.clock->repeating(20s, [this] {
            updateDockState();
            applyLevel();
        });
    }
}

void QuickActionsPanelController::hide()
{
    m_clearanceTimer.reset();
    // A drop still settling is kept as it would have settled.
    if (std::exchange(m_managerMoveSettle, nullptr))
        dockAnchorIfNearTheTop();
    m_userDragging = false;
    if (!m_panel)
        return;
    if (m_setup.endOnboarding)
        m_setup.endOnboarding();
    QQuickWindow *window = m_panel.release();
    disconnect(m_stackingWatch);
    for (const QMetaObject::Connection &watch : std::exchange(m_workAreaWatches, {}))
        disconnect(watch);
    m_dragFilter.reset();
    window->disconnect(this);
    window->hide();
    // The window may be handling the click that asked for this: delete it after that returns, and its
    // face after it.
    window->deleteLater();
    if (m_widget) {
        m_widget->disconnect();
        disconnect(m_widget.get());
        m_widget.release()->deleteLater();
    }
    if (onDisplayStateChange)
        onDisplayStateChange();
}

bool QuickActionsPanelController::isDisplayed() const
{
    // A Wayland compositor's window manager for XWayland (weston's) has no desktops to leave the island off, and
    // keeps no _NET_WM_DESKTOP: there, shown is on the desktop the user looks at.
    return m_panel && m_panel->isVisible() && m_panel->isExposed()
        && (!x11Connection() || DesktopSession::isWayland() || FloatingPanel::isOnAllDesktops(m_panel.get()))
        && !drawnSurfaceRegion().isEmpty();
}

QRegion QuickActionsPanelController::drawnSurfaceRegion() const
{
    // Before the island reports its surface, the top-centre band where it is drawn.
    const QRect surface = m_surfaceFrame.isEmpty()
        ? QRect(int(IslandGeometry::panelWidth / 2) - 100, 0, 200, 60)
        : m_surfaceFrame.toAlignedRect();
    return X11Stacking::visibleRegion(m_panel.get(), surface, X11Stacking::Coverers::anyWindow,
                                      IslandHangingPanel::hangingCards());
}

void QuickActionsPanelController::handleStackingChanged()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    // Nobody keeps an "above" window above without a window manager: the island rises itself over a
    // window that covers it, leaving the keyboard where it is.
    if (!m_surfaceFrame.isEmpty() && !X11Stacking::windowManagerPresent()) {
        const QRect surface = m_surfaceFrame.toAlignedRect();
        if (X11Stacking::visibleRegion(m_panel.get(), surface, X11Stacking::Coverers::otherPrograms) != QRegion(surface))
            X11Stacking::raise(m_panel.get());
    }
    if (onDisplayStateChange)
        onDisplayStateChange();
}

void QuickActionsPanelController::followWorkArea()
{
    if (!m_panel || !m_dockedIntent || m_userDragging)
        return;
    updateDockState();
    movePanelProgrammatically();
}

std::optional<IslandGeometry::IslandScreen> QuickActionsPanelController::islandScreen() const
{
    const QList<IslandGeometry::IslandScreen> screens = m_setup.screens();
    if (screens.isEmpty())
        return std::nullopt;
    if (m_panel) {
        const QPointF centre = IslandGeometry::topCenterOf(QRectF(m_panel->geometry())) + QPointF(0, 1);
        for (const IslandGeometry::IslandScreen &screen : screens) {
            if (screen.frame.contains(centre))
                return screen;
        }
    }
    return screens.first();
}

void QuickActionsPanelController::positionPanel()
{
    const std::optional<IslandGeometry::IslandScreen> screen = islandScreen();
    if (m_setup.debugFloating && screen) {
        const IslandGeometry::Placement placement = IslandGeometry::debugFloating(*screen);
        m_dockedIntent = placement.dockedIntent;
        m_anchor = placement.anchor;
        updateDockState();
        movePanelProgrammatically();
        return;
    }
    const bool reset = resetSavedPositionIfNeeded();
    const std::optional<QPointF> saved = savedTopCenter();
    if (IslandTrace::enabled()) {
        IslandTrace::write(QStringLiteral("positionPanel reset=%1 saved=%2 dockY=%3")
                               .arg(reset ? u"true" : u"false", saved ? IslandTrace::text(*saved) : QStringLiteral("nil"),
                                    screen ? QString::number(screen->frame.top(), 'f', 1) : QStringLiteral("nil")));
    }
    if (IslandTrace::enabled() && !reset && saved && screen) {
        const QRectF frame = IslandGeometry::panelFrame(*saved);
        const bool visible = IslandGeometry::isVisibleOnSomeScreen(frame, m_setup.screens());
        IslandTrace::write(QStringLiteral("positionPanel origin=%1 visibleOnScreen=%2")
                               .arg(IslandTrace::text(frame.topLeft()), visible ? u"true" : u"false"));
    }
    const std::optional<IslandGeometry::Placement> placement =
        IslandGeometry::positionPanel(reset, saved, screen, m_setup.screens(), m_setup.noHousing);
    if (!placement)
        return;
    m_dockedIntent = placement->dockedIntent;
    m_anchor = placement->anchor;
    updateDockState();
    movePanelProgrammatically();
}

void QuickActionsPanelController::movePanelProgrammatically()
{
    if (!m_panel)
        return;
    m_savesManagerMoves = false;
    ++m_programmaticMoveDepth;
    const QPointF top = IslandGeometry::expectedTopCenter(m_dockedIntent, m_anchor, islandScreen(), m_setup.noHousing);
    FloatingPanel::place(m_panel.get(), QRect(IslandGeometry::panelFrame(top).topLeft().toPoint(), m_panel->size()));
    --m_programmaticMoveDepth;
    Q_EMIT panelMoved();
}

void QuickActionsPanelController::publishDockState(const IslandGeometry::DockState &state)
{
    if (state == m_dockState)
        return;
    m_dockState = state;
    Q_EMIT dockStateChanged();
}

std::optional<double> QuickActionsPanelController::measureStatusItemClearance(const IslandGeometry::IslandScreen &,
                                                                              double) const
{
    return std::nullopt;
}

void QuickActionsPanelController::updateDockState()
{
    const std::optional<IslandGeometry::IslandScreen> screen = islandScreen();
    std::optional<double> clearance;
    if (screen) {
        if (const std::optional<IslandGeometry::HousingSize> housing = IslandGeometry::housingGeometry(*screen, m_setup.noHousing))
            clearance = measureStatusItemClearance(*screen, housing->width);
    }
    publishDockState(IslandGeometry::dockStateFor(m_dockedIntent, screen, clearance, m_setup.noHousing));
}

void QuickActionsPanelController::applyLevel()
{
    if (!m_panel)
        return;
    const bool docked = m_dockState.docked();
    if (m_appliedDocked == docked)
        return;
    m_appliedDocked = docked;
    setWindowType(m_panel.get(), docked);
    log().info(u"🏝️", docked ? u"level → menu-bar+1" : u"level → floating");
}

void QuickActionsPanelController::dockToDefault()
{
    const std::optional<IslandGeometry::IslandScreen> screen = islandScreen();
    if (!screen)
        return;
    const IslandGeometry::Placement placement = IslandGeometry::dockedDefault(*screen, m_setup.noHousing);
    m_dockedIntent = true;
    m_anchor = placement.anchor;
    updateDockState();
    movePanelProgrammatically();
}

void QuickActionsPanelController::resetPosition()
{
    if (!m_panel)
        return;
    dockToDefault();
    saveTopCenter(m_anchor);
    applyLevel();
    m_panel->raise();
}

void QuickActionsPanelController::handlePanelMoved()
{
    // A window manager reparenting the panel into its frame reports positions the user never chose (the
    // frame's margin, before the frame itself is placed): taking them for a drop would save a wrong
    // anchor and move the panel again against the window manager's placement.
    if (!m_panel || m_programmaticMoveDepth > 0)
        return;
    Q_EMIT panelMoved();
    if (m_savesManagerMoves && !m_userDragging) {
        saveDrop(m_panel->position());
        settleOnceTheManagerHeldStill();
        return;
    }
    if (m_unconfirmedDrop && !m_userDragging && m_panel->position() == *m_unconfirmedDrop) {
        saveDrop(*std::exchange(m_unconfirmedDrop, std::nullopt));
        settleAfterMove();
    }
}

void QuickActionsPanelController::dragPanelTo(QPointF origin)
{
    if (!m_panel)
        return;
    const QPoint target = origin.toPoint();
    const QPointF expected = IslandGeometry::expectedTopCenter(m_dockedIntent, m_anchor, islandScreen(), m_setup.noHousing);
    // The window system confirms the move later: while the drag runs, the anchor is where the user put the
    // panel, not where Qt last heard it was. It is saved at the drop.
    if (IslandDockGuard::movedAway(QPointF(target), IslandGeometry::panelFrame(expected).topLeft(), 2)) {
        m_anchor = IslandGeometry::topCenterOf(QRectF(QPointF(target), QSizeF(m_panel->size())));
        m_dockedIntent = false;
        m_dragMovedAnchor = true;
        updateDockState();
        applyLevel();
    }
    m_lastDragTarget = target;
    m_panel->setPosition(target);
}

QPoint QuickActionsPanelController::windowSystemPosition() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_panel->handle())
        return m_lastDragTarget.value_or(m_panel->position());
    // A round trip on Qt's own connection: the server has handled every move asked before it.
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(m_panel->winId()), x11Root(connection), 0, 0), nullptr);
    const QPoint at = origin ? QPoint(origin->dst_x, origin->dst_y) : m_panel->position();
    std::free(origin);
    return at;
}

void QuickActionsPanelController::saveDrop(QPoint origin)
{
    m_anchor = IslandGeometry::topCenterOf(QRectF(QPointF(origin), QSizeF(m_panel->size())));
    m_dockedIntent = false;
    saveTopCenter(m_anchor);
    updateDockState();
    applyLevel();
}

bool QuickActionsPanelController::dockAnchorIfNearTheTop()
{
    const std::optional<IslandGeometry::IslandScreen> screen = islandScreen();
    if (!m_panel || !screen || !IslandGeometry::snapsToDock(m_anchor.y(), *screen))
        return false;
    m_dockedIntent = true;
    m_anchor.setY(screen->frame.top());
    if (IslandGeometry::housingGeometry(*screen, m_setup.noHousing))
        m_anchor.setX(screen->frame.center().x());
    saveTopCenter(m_anchor);
    return true;
}

void QuickActionsPanelController::settleAfterMove()
{
    if (!dockAnchorIfNearTheTop())
        return;
    updateDockState();
    movePanelProgrammatically();
    applyLevel();
}

void QuickActionsPanelController::settleOnceTheManagerHeldStill()
{
    // The X server hears where the manager put the window later than the pointer's return: the first places
    // reported may lie on the way, near the top where the drag began, and snapping there would dock an
    // island the user dropped elsewhere.
    if (!m_setup.clock) {
        settleAfterMove();
        return;
    }
    constexpr auto stillFor = 300ms;
    m_managerMoveSettle = m_setup.clock->singleShot(stillFor, [this] {
        m_managerMoveSettle.reset();
        settleAfterMove();
    });
}

void QuickActionsPanelController::dragDidBegin()
{
    m_managerMoveSettle.reset();
    m_userDragging = true;
    m_savesManagerMoves = false;
    m_unconfirmedDrop.reset();
    m_lastDragTarget.reset();
    m_dragMovedAnchor = false;
    if (m_panel)
        m_dragStart = DragStart{windowSystemPosition(), m_anchor, m_dockedIntent};
}

QPointF QuickActionsPanelController::constrainedDragOrigin(QPointF proposedOrigin, QPointF pointer) const
{
    return IslandGeometry::constrainedDragOrigin(proposedOrigin, pointer, m_setup.screens(), islandScreen());
}

void QuickActionsPanelController::dragDidEnd()
{
    m_userDragging = false;
    const std::optional<DragStart> start = std::exchange(m_dragStart, std::nullopt);
    const bool movedAnchor = std::exchange(m_dragMovedAnchor, false);
    if (!m_panel || !start || !m_lastDragTarget || !movedAnchor) {
        m_lastDragTarget.reset();
        settleAfterMove();
        return;
    }
    const QPoint drop = *m_lastDragTarget;
    if (FloatingPanel::movesOnlyAsItMaps()) {
        // The window stayed where the drag began; mapped anew at the drop, it is placed there as it maps.
        m_lastDragTarget.reset();
        FloatingPanel::place(m_panel.get(), QRect(drop, m_panel->size()));
        saveDrop(drop);
        settleAfterMove();
        return;
    }
    const QPoint at = windowSystemPosition();
    m_lastDragTarget.reset();
    if (at == drop) {
        saveDrop(drop);
        settleAfterMove();
        return;
    }
    if (at != start->position) {
        // On its way (a window manager carries the move out later): saved once it is reported there.
        m_unconfirmedDrop = drop;
        return;
    }
    // The window stayed where it was: so does the island's place.
    log().info(u"🏝️", u"drop not carried out by the window system; the island keeps its place");
    m_anchor = start->anchor;
    m_dockedIntent = start->dockedIntent;
    updateDockState();
    applyLevel();
}

void QuickActionsPanelController::windowManagerMoveDidEnd()
{
    m_userDragging = false;
    m_lastDragTarget.reset();
    m_dragMovedAnchor = false;
    const std::optional<DragStart> start = std::exchange(m_dragStart, std::nullopt);
    if (!m_panel || !start)
        return;
    const QPoint at = FloatingPanel::takeInManagerMove(m_panel.get());
    // The manager may put the window where the pointer let go only after that: that place is saved as it comes.
    m_savesManagerMoves = true;
    if (at != start->position)
        saveDrop(at);
    settleOnceTheManagerHeldStill();
}

std::optional<QPointF> QuickActionsPanelController::savedTopCenter() const
{
    if (!m_setup.preferences)
        return std::nullopt;
    const QVariantMap saved = m_setup.preferences->value(QString::fromUtf16(topCenterKey)).toMap();
    const QVariant x = saved.value(QStringLiteral("x"));
    const QVariant y = saved.value(QStringLiteral("y"));
    if (x.typeId() != QMetaType::Double || y.typeId() != QMetaType::Double)
        return std::nullopt;
    return QPointF(x.toDouble(), y.toDouble());
}

void QuickActionsPanelController::saveTopCenter(QPointF topCenter)
{
    if (m_setup.preferences)
        m_setup.preferences->setValue(QString::fromUtf16(topCenterKey),
                                      QVariantMap{{QStringLiteral("x"), topCenter.x()}, {QStringLiteral("y"), topCenter.y()}});
}

bool QuickActionsPanelController::resetSavedPositionIfNeeded()
{
    if (!m_setup.preferences)
        return false;
    Preferences &preferences = *m_setup.preferences;
    if (preferences.intValue(QString::fromUtf16(dockResetVersionKey)).value_or(0) >= currentDockResetVersion)
        return false;
    preferences.setInt(QString::fromUtf16(dockResetVersionKey), currentDockResetVersion);
    preferences.remove(QString::fromUtf16(topCenterKey));
    return true;
}

std::optional<QPointF> QuickActionsPanelController::anchorBelowIsland() const
{
    if (!m_panel || m_surfaceFrame.isEmpty())
        return std::nullopt;
    return QPointF(m_panel->x() + m_surfaceFrame.center().x(), m_panel->y() + m_surfaceFrame.bottom() + 8);
}

void QuickActionsPanelController::setSurfaceFrame(const QRectF &frame)
{
    if (frame == m_surfaceFrame)
        return;
    m_surfaceFrame = frame;
    applyInputShape();
    fitWindowToSurface();
    Q_EMIT surfaceFrameChanged();
    // A pill that grew out from under a covering window is seen again (and the other way round).
    if (m_panel && onDisplayStateChange)
        onDisplayStateChange();
}

void QuickActionsPanelController::applyInputShape()
{
    // Only the island takes the pointer: the transparent rest of the panel lets clicks through.
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_panel || !m_panel->handle())
        return;
    const QRect area = m_surfaceFrame.toAlignedRect();
    X11WindowShape::setInput(m_panel.get(), area.isEmpty() ? QList<QRect>{} : QList<QRect>{area});
}

void QuickActionsPanelController::fitWindowToSurface()
{
    // A Wayland compositor's window manager for XWayland (weston's) ignores the input shape: the whole window would
    // take clicks meant for the windows under its clear part and get the compositor's shadow. There the window is
    // cut to the island's lowest point; its width stays (the island is centred on it, and such a manager leaves a
    // window where it first mapped), so only the strip beside the island still takes clicks.
    if (!m_panel || m_surfaceFrame.isEmpty() || !DesktopSession::isWayland() || !x11Connection())
        return;
    constexpr int belowIsland = 12;
    // Grown at once, with room for the rest of a growing island's animation; cut down once it held still.
    constexpr int growthRoom = 200;
    constexpr auto stillFor = 300ms;
    const int full = int(IslandGeometry::panelHeight);
    const int needed = std::min(full, int(std::ceil(m_surfaceFrame.bottom())) + belowIsland);
    if (needed > m_panel->height()) {
        m_fitTimer.reset();
        m_panel->resize(m_panel->width(), std::min(full, needed + growthRoom));
        return;
    }
    if (needed == m_panel->height() || !m_setup.clock)
        return;
    m_fitTimer = m_setup.clock->singleShot(stillFor, [this, needed] {
        m_fitTimer.reset();
        if (m_panel)
            m_panel->resize(m_panel->width(), needed);
    });
}

void QuickActionsPanelController::setIslandKeyFocus(bool focus)
{
    setIslandKeyFocus(focus, nullptr);
}

void QuickActionsPanelController::setIslandKeyFocus(bool focus, QWindow *hanging)
{
    QuickActionsPanelController *controller = currentController.data();
    QWindow *panel = hanging;
    if (!hanging) {
        IslandPresence::shared().noteKeyFocus(focus);
        panel = controller ? controller->panel() : nullptr;
    }
    if (!panel)
        return;
    panel->setFlag(Qt::WindowDoesNotAcceptFocus, !focus);
    // Qt writes the window type again with the flags.
    if (!hanging && controller->m_appliedDocked)
        setWindowType(panel, *controller->m_appliedDocked);
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t taker = xcb_window_t(panel->winId());
    if (focus) {
        if (connection) {
            const xcb_window_t active = activeWindow(connection);
            if (active != taker)
                keyboardBefore = active;
        }
        panel->show();
        panel->raise();
        panel->requestActivate();
        return;
    }
    // Giving the keys back: the window that had them before, if the taker still holds them.
    const xcb_window_t before = std::exchange(keyboardBefore, xcb_window_t(XCB_WINDOW_NONE));
    if (connection && before != XCB_WINDOW_NONE && activeWindow(connection) == taker)
        activate(connection, before);
}

bool QuickActionsPanelController::islandKeyFocus()
{
    return IslandPresence::shared().keyFocus();
}

} // namespace quorvel
