#pragma once

#include "IslandGeometry.h"
#include "QuickActionsWidgetState.h"
#include "IslandServices.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QRegion>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace quorvel {

class Clock;
class ClockTimer;
class IslandDragFilter;
class Preferences;
class QuickActionsWidgetState;
class RecentsBubblePanel;

// The capture island's window: one 520 × 460 translucent floating panel that never activates the app, on
// every desktop, with the island drawn at its top centre and the rest of it letting clicks through (its
// input shape is the island's surface). It is docked at the top of the screen's work area (under the
// desktop's top panel) or floating where the user dropped it; the placement rules are IslandGeometry's, the
// anchor is remembered across runs ("quickActionsWidget.topCenter", forgotten once per reset version). Built on
// `show`, dropped on `hide`; the controller lives on for the next show.
// Docked, the window is typed `_NET_WM_WINDOW_TYPE_DOCK`, floating `_NET_WM_WINDOW_TYPE_UTILITY`, written before
// it maps; both are shown in `FloatingPanel::Layer::overTheApp`. A 20 s timer re-reads the dock state.
// Displayed means shown, exposed, on the desktop the user looks at and some of the drawn surface not covered
// (`X11Stacking::visibleRegion`, followed on every top-level map and restack: X11 calls a covered window
// exposed). On a Wayland session's XWayland (weston's manager ignores input shapes and keeps no
// `_NET_WM_DESKTOP`) the desktop check is skipped and `fitWindowToSurface` cuts the window to the island's
// lowest point: grown at once, cut down once the island held still 300 ms on `Clock`.
// Key focus only through `setIslandKeyFocus`: it clears `Qt::WindowDoesNotAcceptFocus` and activates the panel;
// on release the window that was active before gets `_NET_ACTIVE_WINDOW` back.
class QuickActionsPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the island's coordinator")
    // "welded", "shelf" or "floating", for the island's housing.
    Q_PROPERTY(QString placement READ placement NOTIFY dockStateChanged)

public:
    static constexpr auto topCenterKey = u"quickActionsWidget.topCenter";
    static constexpr auto dockResetVersionKey = u"quickActionsWidget.dockResetVersion";
    static constexpr int currentDockResetVersion = 3;

    struct Setup
    {
        QQmlEngine *engine = nullptr;
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        // The screens as the island sees them; the application's screens unless a test gives its own.
        std::function<QList<IslandGeometry::IslandScreen>()> screens;
        // The launch switches "--debug-island-floating" and "--debug-no-housing".
        bool debugFloating = false;
        bool noHousing = false;
        // What the island's face observes and drives (nothing: a face with nothing running).
        IslandServices services = {};
        // "--debug-island-expanded".
        bool debugExpanded = false;
        // The recent-dictations bubble the island opens (none: no bubble).
        std::function<RecentsBubblePanel *()> recentsBubble;
        // "--debug-open-recents": the bubble opens with the island.
        bool debugOpenRecents = false;
        // The first-run coach ends its beat when the island is torn down.
        std::function<void()> endOnboarding;
        // Pictures and tests: changes what the face read from the services.
        std::function<void(IslandInputs &)> adjustInputs;
    };

    explicit QuickActionsPanelController(Setup setup, QObject *parent = nullptr);
    ~QuickActionsPanelController() override;

    static QList<IslandGeometry::IslandScreen> applicationScreens();

    QQuickWindow *panel() const;
    // The face of the panel shown, if any.
    QuickActionsWidgetState *widget() const { return m_widget.get(); }
    // Builds the panel, or raises the one shown.
    void show();
    // Drops the panel; anchor, intent and dock state stay for the next show.
    void hide();

    // Called whenever what the user sees of the panel may have changed.
    std::function<void()> onDisplayStateChange;
    // Shown on the desktop the user looks at, with some of its drawn surface (pill or bar) not covered by
    // other windows.
    bool isDisplayed() const;

    const IslandGeometry::DockState &dockState() const { return m_dockState; }
    QString placement() const;
    bool isDockedIntent() const { return m_dockedIntent; }
    QPointF anchorTopCenter() const { return m_anchor; }

    void applyLevel();
    // The free space right of a camera housing up to the nearest tray icon. None here: tray icons sit in
    // the desktop's own panel, never beside a housing.
    std::optional<double> measureStatusItemClearance(const IslandGeometry::IslandScreen &screen, double housingWidth) const;
    void updateDockState();
    void dockToDefault();
    // The tray's reset: docked at the default place, remembered there.
    void resetPosition();

    std::optional<QPointF> savedTopCenter() const;
    void saveTopCenter(QPointF topCenter);
    bool resetSavedPositionIfNeeded();
    std::optional<IslandGeometry::IslandScreen> islandScreen() const;

    // The point 8 px below the bottom centre of the island's surface, where other panels hang.
    std::optional<QPointF> anchorBelowIsland() const;
    // The island view reports its drawn surface in window coordinates.
    Q_INVOKABLE void setSurfaceFrame(const QRectF &frame);
    QRectF surfaceFrame() const { return m_surfaceFrame; }

    // The drag, as the panel's drag filter reports it. Only the drag moves the anchor: the filter asks
    // for each step with `dragPanelTo`. The anchor is saved at the drop, and only where the window system
    // put the window: a drop it did not carry out (a window manager that moves no mapped window) keeps the
    // anchor and dock the island had before the drag, and one it is still carrying out is saved when it
    // reports the window there.
    void dragDidBegin();
    QPointF constrainedDragOrigin(QPointF proposedOrigin, QPointF pointer) const;
    void dragPanelTo(QPointF origin);
    void dragDidEnd();
    // A drag the window manager carried out itself (where the app's own moves do not follow the pointer): the
    // place is read from where it left the window and from where it reports it after that; the island docks,
    // if it was let go near the top, once those reports held still 300 ms on `Clock`.
    void windowManagerMoveDidEnd();
    bool isUserDragging() const { return m_userDragging; }

    // The window system reports the panel somewhere (after our own move, the user's drag, or a window
    // manager placing or framing it): hanging panels follow, the anchor stays.
    void handlePanelMoved();

    // Lets the island's panel take the keyboard focus (true) or gives it back (false).
    static void setIslandKeyFocus(bool focus);
    // The same for a window hanging under the island (the first-run coach card), in the island's place.
    static void setIslandKeyFocus(bool focus, QWindow *hanging);
    static bool islandKeyFocus();

Q_SIGNALS:
    void dockStateChanged();
    // The panel moved on screen (owners of hanging panels follow it).
    void panelMoved();
    void surfaceFrameChanged();

private:
    QuickActionsWidgetState::Setup::Bubble recentsBubbleHooks();
    void positionPanel();
    void movePanelProgrammatically();
    void settleAfterMove();
    // Docks the anchor, and saves it, if it lies near the top of the island's screen.
    bool dockAnchorIfNearTheTop();
    // After the window manager's own move: settled once its reports held still.
    void settleOnceTheManagerHeldStill();
    void publishDockState(const IslandGeometry::DockState &state);
    void applyInputShape();
    // Where the window system has the panel now (asked of the X server; elsewhere, where it was last put).
    QPoint windowSystemPosition() const;
    void saveDrop(QPoint origin);
    void fitWindowToSurface();
    // What of the island's drawn surface other windows leave visible, in window coordinates.
    QRegion drawnSurfaceRegion() const;
    void handleStackingChanged();
    // A docked island moves with the top of the work area (a panel that reserves its band late, or goes).
    void followWorkArea();

    Setup m_setup;
    std::unique_ptr<QuickActionsWidgetState> m_widget;
    std::unique_ptr<QQuickWindow> m_panel;
    std::unique_ptr<IslandDragFilter> m_dragFilter;
    std::unique_ptr<ClockTimer> m_clearanceTimer;
    // The window cut down to the island once it has held still (XWayland under a Wayland compositor only).
    std::unique_ptr<ClockTimer> m_fitTimer;
    bool m_userDragging = false;
    // Since the window manager's own move ended: where it reports the window is the island's place.
    bool m_savesManagerMoves = false;
    std::unique_ptr<ClockTimer> m_managerMoveSettle;
    struct DragStart
    {
        QPoint position;
        QPointF anchor;
        bool dockedIntent = true;
    };
    std::optional<DragStart> m_dragStart;
    std::optional<QPoint> m_lastDragTarget;
    // The drag took the island off its anchor.
    bool m_dragMovedAnchor = false;
    // A drop the window system had not carried out yet when the button went up.
    std::optional<QPoint> m_unconfirmedDrop;
    int m_programmaticMoveDepth = 0;
    IslandGeometry::DockState m_dockState;
    bool m_dockedIntent = true;
    QPointF m_anchor;
    QRectF m_surfaceFrame;
    std::optional<bool> m_appliedDocked;
    QMetaObject::Connection m_stackingWatch;
    QList<QMetaObject::Connection> m_workAreaWatches;
};

} // namespace quorvel
