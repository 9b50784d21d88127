#pragma once

#include "DodorMapCanvas.h"
#include "DodorMapDragMode.h"
#include "DodorMapFrameGate.h"

#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "dodormap/DodorMapCamera.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;
class QWheelEvent;

namespace quorvel {

class Clock;
class ClockTimer;
class DodorMapCanvasEngine;
class DodorMapViewModel;
class NotificationCenter;
class Preferences;
struct GalaxyRenderInput;

// The dodor map screen: owns its model and canvas engine for as long as the screen lives, takes the
// host's focus and actions, frames the camera when the view changes, runs the frame loop, and turns
// pointer input on the canvas into selection, centring, opening and camera moves. UI thread only.
//
// It reacts to the model once the model's update is over (a queued flush, like a declarative view's change
// handlers). The camera is framed per view key ("whole-dodor" or the centre; the whole-dodor camera is saved and
// restored); a centre framed before any of its records had a place is framed again when they arrive, unless the
// user panned or zoomed since. No "You" node is drawn while the map is empty or failed. The frame loop runs on
// `Clock::repeating` and stops while the application is inactive (unless "--probe-dodor-flight"). The canvas
// item's own events (`DodorMapPointerCanvas`) feed the handlers: Ctrl stands for Command, the wheel pans by
// pixel deltas (or a fraction of a 120 notch, or a scroll phase), whole vertical notches zoom and an all-zero
// event does nothing. The exploration's
// page holds 4, 6 or 10 cards by the canvas width. `floatingLayers` hosts the panels, which report
// `surfaceFrames`; the screen starts the flight and inspector probes under their switches.
//
// Split by concern: DodorMapViewState.cpp (inputs and reactions), DodorMapViewFraming.cpp (camera
// set, zoom step, fit), DodorMapViewFrames.cpp (frame loop and frame input), DodorMapViewGestures.cpp
// (pointer handlers).
class DodorMapViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *vm READ vmObject CONSTANT)
    Q_PROPERTY(quorvel::DodorMapCanvas *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
    // Host inputs.
    Q_PROPERTY(QString focusedProjectId READ focusedProjectIdText WRITE setFocusedProjectIdText NOTIFY inputsChanged)
    Q_PROPERTY(QVariant focusedBoard READ focusedBoardValue WRITE setFocusedBoardValue NOTIFY inputsChanged)
    Q_PROPERTY(QVariant focusedArea READ focusedAreaValue WRITE setFocusedAreaValue NOTIFY inputsChanged)
    Q_PROPERTY(bool isOrganizing READ isOrganizing WRITE setOrganizing NOTIFY inputsChanged)
    Q_PROPERTY(qint64 refreshRevision READ refreshRevision WRITE setRefreshRevision NOTIFY inputsChanged)
    // All three organisation actions were handed in: the organisation menu is offered.
    Q_PROPERTY(bool offersOrganizing READ offersOrganizing NOTIFY inputsChanged)
    // Screen state.
    Q_PROPERTY(QSizeF viewportSize READ viewportSize NOTIFY viewportChanged)
    Q_PROPERTY(bool isInspectorDocked READ isInspectorDocked NOTIFY dockingChanged)
    Q_PROPERTY(bool showsInspector READ showsInspector WRITE setShowsInspector NOTIFY dockingChanged)
    Q_PROPERTY(bool showCompactInspector READ showCompactInspector WRITE setShowCompactInspector NOTIFY dockingChanged)
    Q_PROPERTY(QString canvasHoveredNodeId READ canvasHoveredNodeIdText NOTIFY hoverChanged)
    Q_PROPERTY(QString inspectorHoveredNodeId READ inspectorHoveredNodeIdText WRITE setInspectorHoveredNodeIdText NOTIFY hoverChanged)
    // Surface id → frame in canvas points; the panels above the canvas report theirs here.
    Q_PROPERTY(QVariantMap surfaceFrames READ surfaceFramesValue WRITE setSurfaceFramesValue NOTIFY surfaceFramesChanged)
    Q_PROPERTY(bool motionEnabled READ motionEnabled WRITE setMotionEnabled NOTIFY motionEnabledChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY environmentChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY environmentChanged)
    Q_PROPERTY(QVariant marquee READ marqueeValue NOTIFY dragStateChanged)
    Q_PROPERTY(bool isNarrowing READ isNarrowing NOTIFY narrowingChanged)

public:
    static inline const QString motionEnabledKey = QStringLiteral("dodorMapMotionEnabled");
    static inline const QString wholeDodorKey = QStringLiteral("whole-dodor");
    static inline const QString inspectorProbeSwitch = QStringLiteral("--probe-dodor-inspector");
    static inline const QString flightProbeSwitch = QStringLiteral("--probe-dodor-flight");
    static inline const QString actionsProbeSwitch = QStringLiteral("--probe-dodor-actions");
    static inline const QString loadingProbeSwitch = QStringLiteral("--probe-dodor-loading");
    static inline const QString openCompactInspectorNotification = QStringLiteral("Quorvel.Probe.OpenCompactInspector");
    // The map's probe switches among `arguments` (whole, exact arguments), in the order the map starts them.
    static QStringList requestedProbes(const QStringList &arguments);
    // Starts the map probe of `probeSwitch` over this screen's model, canvas engine and the screen itself;
    // the probes install it at start-up, and without it a requested probe starts nothing.
    using ProbeStarter = std::function<void(const QString &probeSwitch, QPointer<DodorMapViewModel> model,
                                            std::shared_ptr<DodorMapCanvasEngine> engine, DodorMapViewState *screen)>;
    static void setProbeStarter(ProbeStarter starter);

    static constexpr double dockingWidth = 980;
    static constexpr double dockedInspectorWidth = 324;
    static constexpr double zoomStepFactor = 1.3;
    static constexpr double wheelZoomFactor = 1.1;
    static constexpr double dragThreshold = 3;
    static constexpr double pinchThreshold = 0.01;
    static constexpr int frameIntervalMs = 33;
    static constexpr int reducedFrameIntervalMs = 66;
    // How long the network drifts on after the last input in the window: then it rests, and a map nobody
    // moves over draws no frame, until the next input.
    static constexpr std::chrono::milliseconds restAfterInput{5000};

    // The host's actions; a missing one is an action the host does not offer.
    struct HostActions
    {
        std::function<void(std::optional<QString>)> focusProject;
        std::function<void(QString)> openDocument;
        std::function<void()> fileUnfiled;
        std::function<void(QString)> organizeProject;
        std::function<void()> groupAreas;
    };

    struct Collaborators
    {
        // Made once with the screen and owned by it.
        DodorMapViewModel *model = nullptr;
        Preferences &preferences;
        Clock &clock;
        NotificationCenter &notifications;
        // The process's arguments, program name first.
        QStringList arguments;
        // The keyboard modifiers now (Ctrl stands for the platform's Command).
        std::function<Qt::KeyboardModifiers()> modifiers;
    };

    // Over the shared model services, preferences, clock and notification centre; follows the desktop's
    // reduce-motion and colour scheme.
    explicit DodorMapViewState(QObject *parent = nullptr);
    explicit DodorMapViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~DodorMapViewState() override;
    // Like the plain one, over the given model (taken over) in place of the shared services' one.
    static DodorMapViewState *followingDesktop(DodorMapViewModel *model, QObject *parent);

    DodorMapViewModel &vm() const { return *m_vm; }
    Clock &clock() const { return m_clock; }
    QObject *vmObject() const;
    const std::shared_ptr<DodorMapCanvasEngine> &engine() const { return m_engine; }
    DodorMapCanvas *canvas() const { return m_canvas; }
    void setCanvas(DodorMapCanvas *canvas);

    // ---- inputs ----
    const std::optional<QString> &focusedProjectId() const { return m_focusedProjectId; }
    void setFocusedProjectId(std::optional<QString> key);
    QString focusedProjectIdText() const { return m_focusedProjectId.value_or(QString()); }
    void setFocusedProjectIdText(const QString &key);
    const std::optional<ProjectBoard> &focusedBoard() const { return m_focusedBoard; }
    void setFocusedBoard(std::optional<ProjectBoard> board);
    // Both at once, as the board page hands them: the map never sees the new project with the old board.
    void setFocus(std::optional<QString> key, std::optional<ProjectBoard> board);
    QVariant focusedBoardValue() const;
    void setFocusedBoardValue(const QVariant &board);
    const std::optional<ThemeArea> &focusedArea() const { return m_focusedArea; }
    void setFocusedArea(std::optional<ThemeArea> area);
    QVariant focusedAreaValue() const;
    void setFocusedAreaValue(const QVariant &area);
    bool isOrganizing() const { return m_isOrganizing; }
    void setOrganizing(bool organizing);
    qint64 refreshRevision() const { return m_refreshRevision; }
    void setRefreshRevision(qint64 revision);
    const HostActions &hostActions() const { return m_actions; }
    void setHostActions(HostActions actions);
    bool offersOrganizing() const;
    Q_INVOKABLE void fileUnfiled();
    Q_INVOKABLE void organizeProject(const QString &projectKey);
    Q_INVOKABLE void groupAreas();

    // ---- state ----
    QSizeF viewportSize() const { return m_viewport; }
    bool isInspectorDocked() const;
    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool shows);
    bool showCompactInspector() const { return m_showCompactInspector; }
    void setShowCompactInspector(bool shows);
    const std::optional<QString> &canvasHoveredNodeId() const { return m_canvasHoveredNodeId; }
    QString canvasHoveredNodeIdText() const { return m_canvasHoveredNodeId.value_or(QString()); }
    const std::optional<QString> &inspectorHoveredNodeId() const { return m_inspectorHoveredNodeId; }
    QString inspectorHoveredNodeIdText() const { return m_inspectorHoveredNodeId.value_or(QString()); }
    void setInspectorHoveredNodeIdText(const QString &id);
    const QHash<QString, QRectF> &surfaceFrames() const { return m_surfaceFrames; }
    void setSurfaceFrames(QHash<QString, QRectF> frames);
    QVariantMap surfaceFramesValue() const;
    void setSurfaceFramesValue(const QVariantMap &frames);
    bool motionEnabled() const { return m_motionEnabled; }
    void setMotionEnabled(bool enabled);
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool isDark() const { return m_isDark; }
    void setDark(bool dark);
    bool didInitialFit() const { return m_didInitialFit; }
    const std::optional<QString> &lastFramedView() const { return m_lastFramedView; }
    const std::optional<DodorMapCamera> &networkCamera() const { return m_networkCamera; }
    const DragMode &dragMode() const { return m_dragMode; }
    const std::optional<QRectF> &marquee() const { return m_marquee; }
    QVariant marqueeValue() const;
    const std::optional<double> &magnifyBase() const { return m_magnifyBase; }
    bool isNarrowing() const;

    static int pageCapacity(double width);
    QString frameKey() const;

    // ---- lifecycle and reactions ----
    // The screen was shown: hands the actions and focus to the model, loads, frames, starts the probes.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The canvas area got its size (first time) or a new size.
    void canvasResized(QSizeF size);
    void syncCanvas();
    // The model's record graph into the engine (with the state a worker made of it, when there is one).
    void takeRecordGraph();
    Q_INVOKABLE void handleEscape();
    void applicationStateChanged(Qt::ApplicationState state);

    // ---- camera ----
    Q_INVOKABLE void setCamera(bool animated, bool quick, double scale, QPointF offset);
    Q_INVOKABLE void zoomByStep(double factor);
    Q_INVOKABLE void fitCurrentView(bool animated, bool quick);

    // ---- frame loop ----
    bool isFrameLoopRunning() const;
    bool isMotionPaused() const;
    // The pointer, a key or a wheel moved in the map's window: the network drifts again.
    void userActed();
    bool isResting() const;
    // One tick: engine flags, step, input, and a draw when the frame shows something new.
    void renderFrame();
    GalaxyRenderInput frameInput() const;
    // Ticks run since the screen was made (for the frame measurement).
    quint64 frameCount() const { return m_frameCount; }
    // Frames handed to the canvas since the screen was made: none while the map is still.
    quint64 drawnFrameCount() const { return m_drawnFrameCount; }

    // ---- pointer ----
    Q_INVOKABLE bool isOverSurface(QPointF point) const;
    std::optional<QString> hitTestId(QPointF location) const;
    // Active at a location, or ended (none).
    void handleHover(std::optional<QPointF> location);
    void handleTap(QPointF location);
    void handleDoubleTap(QPointF location);
    void dragChanged(QPointF start, QPointF location);
    void dragEnded();
    void magnifyChanged(double magnification);
    void magnifyEnded();
    bool handleScroll(const QWheelEvent &event, QPointF point);

Q_SIGNALS:
    void canvasChanged();
    void inputsChanged();
    void viewportChanged();
    void dockingChanged();
    void hoverChanged();
    void surfaceFramesChanged();
    void motionEnabledChanged();
    void searchFocusedChanged();
    void environmentChanged();
    void dragStateChanged();
    void narrowingChanged();
    // The pointer should show a pointing hand over a node, else the arrow.
    void cursorChanged(bool pointingHand);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);
    void followDesktop();
    void wireModel();
    void scheduleReactions();
    void flushReactions();
    void reactToCentre();
    void reactToRecordGraph();
    void canvasAppear();
    void updatePageCapacity();
    void announceDocking();
    void startLoad(bool force);
    QCoro::Task<> loadGuarded(bool force);
    void startProbes();
    void restartFrameLoop();
    // Starts the loop again where it slept over a map on which nothing moves by itself.
    void wakeFrameLoop();
    void setCanvasHoveredNodeId(std::optional<QString> id);
    Qt::KeyboardModifiers modifiers() const;
    void setCursor(bool pointingHand);
    // What the current view frames, read in one pass over the graph: its centre, the box around its
    // nodes' places and whether a record of a centred view has a place on the canvas.
    struct FramedView
    {
        std::optional<DodorMapNode> centre;
        QRectF box;
        bool holdsRecords = false;
    };
    FramedView framedView() const;
    // Frames the view; what it framed.
    FramedView fitView(bool animated, bool quick);

    QPointer<DodorMapViewModel> m_vm;
    std::shared_ptr<DodorMapCanvasEngine> m_engine;
    QPointer<DodorMapCanvas> m_canvas;
    Preferences &m_preferences;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    QStringList m_arguments;
    std::function<Qt::KeyboardModifiers()> m_modifiers;

    std::optional<QString> m_focusedProjectId;
    std::optional<ProjectBoard> m_focusedBoard;
    std::optional<ThemeArea> m_focusedArea;
    bool m_isOrganizing = false;
    qint64 m_refreshRevision = 0;
    HostActions m_actions;

    std::optional<QString> m_canvasHoveredNodeId;
    std::optional<QString> m_inspectorHoveredNodeId;
    bool m_showCompactInspector = false;
    bool m_showsInspector = true;
    QHash<QString, QRectF> m_surfaceFrames;
    bool m_motionEnabled = true;
    bool m_didInitialFit = false;
    QSizeF m_viewport;
    std::optional<QString> m_lastFramedView;
    std::optional<DodorMapCamera> m_networkCamera;
    DragMode m_dragMode;
    std::optional<QRectF> m_marquee;
    std::optional<double> m_magnifyBase;
    bool m_searchFocused = false;
    bool m_reduceMotion = false;
    bool m_isDark = false;
    bool m_pointingHand = false;

    bool m_shown = false;
    bool m_reactionsQueued = false;
    quint64 m_frameCount = 0;
    quint64 m_drawnFrameCount = 0;
    DodorMapFrameGate m_frameGate;
    bool m_canvasAppeared = false;
    bool m_windowActive = true;
    bool m_wasDocked = false;
    std::optional<QString> m_lastCentre;
    // The monotonic time of the last input in the map's window (or of the map's appearing).
    std::chrono::milliseconds m_lastInput{0};
    QPointer<QQuickWindow> m_watchedWindow;
    quint64 m_lastExplorationRevision = 0;
    // The centre was framed before any of its records had a place; they are framed when they arrive.
    bool m_awaitingCentreRecords = false;
    // The user panned or zoomed since the last framing.
    bool m_cameraMovedByUser = false;
    DodorMapGraph m_lastRecordGraph;
    quint64 m_lastRecordRevision = 0;
    std::unique_ptr<ClockTimer> m_frameTimer;
};

} // namespace quorvel
