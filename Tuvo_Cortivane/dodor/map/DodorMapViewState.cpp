/*
 * Keeps the canvas engine and its camera in step with the map's view model. Model signals are
 * merged into one queued flushReactions pass, which compares revisions and the centre with the
 * values last handled and calls syncCanvas when they differ. That method gives the engine its
 * graph and positions, then uses the key of the last framed view to keep the camera, restore it or
 * fit it anew. Until appear() is called, inputs are mostly just stored; appear() hands them to the
 * model, sets up the canvas and starts the loads.
 */
#include "DodorMapViewState.h"
#include "ProbeFrame.h"

#include "AppAppearance.h"
#include "DodorMapCanvas.h"
#include "DodorMapViewModel.h"
#include "ReduceMotion.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapDisposal.h"
#include "gateway/SupabaseService.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"

#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Each probe runs at most once per process.
bool inspectorProbeStarted = false;
bool flightProbeStarted = false;
bool actionsProbeStarted = false;
bool loadingProbeStarted = false;

// The static is built on the first call, so setProbeStarter and startProbes share one slot
// whatever the order of static initialisation. It begins empty, and startProbes tests for that
// before calling it.
DodorMapViewState::ProbeStarter &probeStarter()
{
    static DodorMapViewState::ProbeStarter starter;
    return starter;
}

} // namespace

namespace {

// A null model is passed on as it is, and the constructor then asks
// DodorMapViewModel::createShared() for one. The arguments are read here once, so the application
// object must already exist for launch switches to be found.
DodorMapViewState::Collaborators mapDesktopCollaborators(DodorMapViewModel *model)
{
    return DodorMapViewState::Collaborators{
        .model = model,
        .preferences = SupabaseService::shared().standardPreferences(),
        .clock = Clock::system(),
        .notifications = NotificationCenter::shared(),
        .arguments = QCoreApplication::arguments(),
        .modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); },
    };
}

} // namespace

DodorMapViewState::DodorMapViewState(QObject *parent)
    : DodorMapViewState(mapDesktopCollaborators(nullptr), parent)
{
    followDesktop();
}

// The state takes the model as its QObject child, so the caller must not delete the model or hand
// it to a second state. With a null parent, the returned state is the caller's to delete.
DodorMapViewState *DodorMapViewState::followingDesktop(DodorMapViewModel *model, QObject *parent)
{
    auto *state = new DodorMapViewState(mapDesktopCollaborators(model), parent);
    state->followDesktop();
    return state;
}

// Starting values go straight into the fields, so no change signal is emitted and no frame loop is
// touched during set-up. Later changes go through the setters, which do both.
void DodorMapViewState::followDesktop()
{
    m_reduceMotion = ReduceMotion::shared().reduceMotion();
    connect(&ReduceMotion::shared(), &ReduceMotion::reduceMotionChanged, this,
            [this] { setReduceMotion(ReduceMotion::shared().reduceMotion()); });
    m_isDark = AppAppearance::shared().isDark();
    connect(&AppAppearance::shared(), &AppAppearance::effectiveChanged, this,
            [this] { setDark(AppAppearance::shared().isDark()); });
    // Without a GUI application there is no activation state to follow, and m_windowActive keeps
    // its initial value.
    if (qGuiApp) {
        m_windowActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    }
}

DodorMapViewState::DodorMapViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_vm(collaborators.model ? collaborators.model : DodorMapViewModel::createShared())
    , m_engine(std::make_shared<DodorMapCanvasEngine>())
    , m_preferences(collaborators.preferences)
    , m_clock(collaborators.clock)
    , m_notifications(collaborators.notifications)
    , m_arguments(std::move(collaborators.arguments))
    , m_modifiers(std::move(collaborators.modifiers))
{
    // Reparenting ties the model's lifetime to this object, whether it was passed in or created
    // here.
    m_vm->setParent(this);
    // A preference that was never stored counts as motion switched on.
    m_motionEnabled = m_preferences.boolValue(motionEnabledKey).value_or(true);
    wireModel();
    // The width test is the exact opposite of the one in isInspectorDocked, so the compact
    // inspector is opened this way just where the docked one has no room.
    m_notifications.addObserver(openCompactInspectorNotification, this, [this](const Notification &) {
        if (hasLaunchSwitch(m_arguments, inspectorProbeSwitch) && m_viewport.width() < dockingWidth)
            setShowCompactInspector(true);
    });
}

DodorMapViewState::~DodorMapViewState() = default;

QObject *DodorMapViewState::vmObject() const
{
    return m_vm.data();
}

void DodorMapViewState::setCanvas(DodorMapCanvas *canvas)
{
    if (canvas == m_canvas)
        return;
    // Drops the old canvas's size and window signals; otherwise a canvas no longer in use could
    // still change m_viewport.
    if (m_canvas)
        m_canvas->disconnect(this);
    m_canvas = canvas;
    m_frameGate.reset();
    watchWindow(nullptr);
    if (m_canvas) {
        m_canvas->setEngine(m_engine);
        watchWindow(m_canvas->window());
        connect(m_canvas, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { watchWindow(window); });
        // Reads m_canvas when the signal arrives instead of capturing the pointer, so a canvas
        // that has since been cleared is skipped.
        const auto resized = [this] {
            if (m_canvas)
                canvasResized(QSizeF(m_canvas->width(), m_canvas->height()));
        };
        // If width and height have both changed by the first signal, the second brings the same
        // size and canvasResized drops it.
        connect(m_canvas, &QQuickItem::widthChanged, this, resized);
        connect(m_canvas, &QQuickItem::heightChanged, this, resized);
        // A canvas that is already laid out may send no further size signal, so its present size
        // is taken at once.
        if (m_canvas->width() > 0 || m_canvas->height() > 0)
            resized();
    }
    Q_EMIT canvasChanged();
}

// ---- inputs ----

void DodorMapViewState::setFocusedProjectId(std::optional<QString> key)
{
    setFocus(std::move(key), m_focusedBoard);
}

// Project and board travel together, so changing both gives one inputsChanged and one focusProject
// call instead of a passing state with the new project and the old board.
void DodorMapViewState::setFocus(std::optional<QString> key, std::optional<ProjectBoard> board)
{
    // An empty key means no project. Folding it into nullopt keeps the comparison below from
    // seeing a change between the two.
    if (key && key->isEmpty())
        key.reset();
    if (key == m_focusedProjectId && board == m_focusedBoard)
        return;
    m_focusedProjectId = std::move(key);
    m_focusedBoard = std::move(board);
    Q_EMIT inputsChanged();
    // While hidden, the focus is just stored; appear() passes it to the model.
    if (m_shown)
        m_vm->focusProject(m_focusedProjectId, m_focusedBoard);
}

void DodorMapViewState::setFocusedProjectIdText(const QString &key)
{
    setFocusedProjectId(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
}

void DodorMapViewState::setFocusedBoard(std::optional<ProjectBoard> board)
{
    setFocus(m_focusedProjectId, std::move(board));
}

QVariant DodorMapViewState::focusedBoardValue() const
{
    return m_focusedBoard ? QVariant::fromValue(*m_focusedBoard) : QVariant();
}

void DodorMapViewState::setFocusedBoardValue(const QVariant &board)
{
    // An invalid QVariant cannot be converted and so clears the board. It is also what
    // focusedBoardValue returns for no board, so the value survives a round trip.
    setFocusedBoard(board.canConvert<ProjectBoard>() ? std::optional(board.value<ProjectBoard>()) : std::nullopt);
}

void DodorMapViewState::setFocusedArea(std::optional<ThemeArea> area)
{
    if (area == m_focusedArea)
        return;
    m_focusedArea = std::move(area);
    Q_EMIT inputsChanged();
}

QVariant DodorMapViewState::focusedAreaValue() const
{
    return m_focusedArea ? QVariant::fromValue(*m_focusedArea) : QVariant();
}

void DodorMapViewState::setFocusedAreaValue(const QVariant &area)
{
    setFocusedArea(area.canConvert<ThemeArea>() ? std::optional(area.value<ThemeArea>()) : std::nullopt);
}

void DodorMapViewState::setOrganizing(bool organizing)
{
    if (organizing == m_isOrganizing)
        return;
    m_isOrganizing = organizing;
    Q_EMIT inputsChanged();
}

void DodorMapViewState::setRefreshRevision(qint64 revision)
{
    if (revision == m_refreshRevision)
        return;
    m_refreshRevision = revision;
    Q_EMIT inputsChanged();
    // Any different positive number forces a load, even a lower one: 5 to 4 loads, 4 to 0 just
    // notifies. A number set while hidden is made good by appear().
    if (m_shown && revision > 0)
        startLoad(true);
}

void DodorMapViewState::setHostActions(HostActions actions)
{
    m_actions = std::move(actions);
    // A model already on screen gets the new callbacks at once; otherwise appear() installs them.
    // There is no equality check here, so inputsChanged goes out on every call.
    if (m_shown) {
        m_vm->onFocusRequest = m_actions.focusProject;
        m_vm->onOpenDocument = m_actions.openDocument;
    }
    Q_EMIT inputsChanged();
}

// Organizing is offered when all three callbacks are set. The calls below still test their own
// callback, so a partly filled HostActions does no harm.
bool DodorMapViewState::offersOrganizing() const
{
    return m_actions.fileUnfiled && m_actions.organizeProject && m_actions.groupAreas;
}

void DodorMapViewState::fileUnfiled()
{
    if (m_actions.fileUnfiled)
        m_actions.fileUnfiled();
}

void DodorMapViewState::organizeProject(const QString &projectKey)
{
    if (m_actions.organizeProject)
        m_actions.organizeProject(projectKey);
}

void DodorMapViewState::groupAreas()
{
    if (m_actions.groupAreas)
        m_actions.groupAreas();
}

// ---- state ----

bool DodorMapViewState::isInspectorDocked() const
{
    // A centre whose exploration a worker is building is framed as it will be shown.
    return m_viewport.width() >= dockingWidth && m_showsInspector &&
           (m_vm->exploration().has_value() || m_vm->isBuildingExploration());
}

void DodorMapViewState::setShowsInspector(bool shows)
{
    m_showsInspector = shows;
    announceDocking();
}

// This flag plays no part in isInspectorDocked, so setting it announces a docking change but does
// not by itself cause a refit.
void DodorMapViewState::setShowCompactInspector(bool shows)
{
    m_showCompactInspector = shows;
    announceDocking();
}

void DodorMapViewState::setInspectorHoveredNodeIdText(const QString &id)
{
    std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_inspectorHoveredNodeId)
        return;
    m_inspectorHoveredNodeId = std::move(next);
    Q_EMIT hoverChanged();
}

void DodorMapViewState::setSurfaceFrames(QHash<QString, QRectF> frames)
{
    // A layout pass that reports the same rectangles again must not wake the frame loop.
    if (frames == m_surfaceFrames)
        return;
    m_surfaceFrames = std::move(frames);
    Q_EMIT surfaceFramesChanged();
    wakeFrameLoop();
}

QVariantMap DodorMapViewState::surfaceFramesValue() const
{
    QVariantMap frames;
    for (auto it = m_surfaceFrames.cbegin(); it != m_surfaceFrames.cend(); ++it)
        frames.insert(it.key(), it.value());
    return frames;
}

void DodorMapViewState::setSurfaceFramesValue(const QVariantMap &frames)
{
    QHash<QString, QRectF> next;
    // A value that is not a rectangle becomes an empty one under its key; it is not left out.
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        next.insert(it.key(), it.value().toRectF());
    setSurfaceFrames(std::move(next));
}

void DodorMapViewState::setMotionEnabled(bool enabled)
{
    // Stored before the equality check, so choosing the value already in force still records it.
    // With nothing stored, motion is on by default, and setting it to true writes that down as an
    // explicit choice.
    m_preferences.setBool(motionEnabledKey, enabled);
    if (enabled == m_motionEnabled)
        return;
    m_motionEnabled = enabled;
    Q_EMIT motionEnabledChanged();
}

void DodorMapViewState::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    Q_EMIT searchFocusedChanged();
}

void DodorMapViewState::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT environmentChanged();
    restartFrameLoop();
}

void DodorMapViewState::setDark(bool dark)
{
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    Q_EMIT environmentChanged();
    wakeFrameLoop();
    // The whole map changes colour with the window around it, not a tick later.
    if (m_shown)
        renderFrame();
}

QVariant DodorMapViewState::marqueeValue() const
{
    return m_marquee ? QVariant(*m_marquee) : QVariant();
}

bool DodorMapViewState::isNarrowing() const
{
    return m_vm->filter().sourceType || m_vm->filter().window || m_vm->isSearchActive();
}

// The limits belong to the larger step: 519 gives 4, 520 gives 6, 739 gives 6 and 740 gives 10.
int DodorMapViewState::pageCapacity(double width)
{
    if (width < 520)
        return 4;
    if (width < 740)
        return 6;
    return 10;
}

// syncCanvas tells one view from another by this key alone, so no centre id may equal
// wholeDodorKey.
QString DodorMapViewState::frameKey() const
{
    return m_vm->centerId().value_or(wholeDodorKey);
}

// ---- lifecycle and reactions ----

void DodorMapViewState::wireModel()
{
    // Like a declarative view, the screen reacts once the model's update is over, to the values it
    // ended with: a focus change that rebuilds the graph and centres a project is one change.
    for (auto changed : {&DodorMapViewModel::graphChanged, &DodorMapViewModel::networkChanged,
                         &DodorMapViewModel::hydrationChanged, &DodorMapViewModel::filterChanged,
                         &DodorMapViewModel::centreChanged, &DodorMapViewModel::explorationChanged})
        connect(m_vm, changed, this, &DodorMapViewState::scheduleReactions);
    // isNarrowing reads both the filter and the search state, so either signal can change its
    // answer. These connections are direct and do not wait for the queued pass.
    connect(m_vm, &DodorMapViewModel::filterChanged, this, &DodorMapViewState::narrowingChanged);
    connect(m_vm, &DodorMapViewModel::searchStateChanged, this, &DodorMapViewState::narrowingChanged);
}

// Five model signals in one turn of the event loop lead to a single flush. The call is queued, so
// it needs a running event loop, and Qt drops it if this object is destroyed first.
void DodorMapViewState::scheduleReactions()
{
    if (m_reactionsQueued)
        return;
    m_reactionsQueued = true;
    QMetaObject::invokeMethod(this, &DodorMapViewState::flushReactions, Qt::QueuedConnection);
}

void DodorMapViewState::flushReactions()
{
    // Cleared before the work, so a model signal raised by the reactions below queues another pass
    // and is not lost.
    m_reactionsQueued = false;
    wakeFrameLoop();
    // When both graph and centre have changed on a shown map, the syncCanvas call in here already
    // uses the new centre's key. The one in reactToCentre then normally finds that view framed and
    // leaves the camera alone.
    reactToRecordGraph();
    reactToCentre();
    // Counted, not compared: two explorations of thousands of catalogued nodes take long to compare.
    if (m_vm->explorationRevision() != m_lastExplorationRevision) {
        m_lastExplorationRevision = m_vm->explorationRevision();
        if (m_shown)
            syncCanvas();
    }
    // Runs even if nothing above reacted, because docking also depends on whether an exploration
    // exists or is being built.
    announceDocking();
}

void DodorMapViewState::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    userActed();
    // Taken before focusProject, so a centre already present is not treated as new, while one set
    // by that call still is in the next flush.
    m_lastCentre = m_vm->centerId();
    m_lastExplorationRevision = m_vm->explorationRevision();
    m_vm->onFocusRequest = m_actions.focusProject;
    m_vm->onOpenDocument = m_actions.openDocument;
    m_vm->focusProject(m_focusedProjectId, m_focusedBoard);
    takeRecordGraph();
    syncCanvas();
    startProbes();
    // Does nothing while the viewport is empty; the first usable size in canvasResized then does
    // this step.
    canvasAppear();
    restartFrameLoop();
    // The loads answer after the screen has taken its focus, as they would from the network.
    startLoad(false);
    if (m_refreshRevision > 0)
        startLoad(true);
}

// The engine, its camera and the framed key are kept, so showing the same view again finds its key
// unchanged in syncCanvas.
void DodorMapViewState::disappear()
{
    m_shown = false;
    m_frameTimer.reset();
    m_frameGate.reset();
}

void DodorMapViewState::canvasResized(QSizeF size)
{
    if (size == m_viewport)
        return;
    m_viewport = size;
    Q_EMIT viewportChanged();
    wakeFrameLoop();
    if (!m_shown)
        return;
    // canvasAppear leaves the flag unset for a size with a zero side, so set-up is tried again at
    // the next resize.
    if (!m_canvasAppeared) {
        canvasAppear();
        return;
    }
    updatePageCapacity();
    // Every resize refits at once, in every view.
    fitCurrentView(false, true);
    announceDocking();
}

void DodorMapViewState::canvasAppear()
{
    if (m_viewport.isEmpty())
        return;
    m_canvasAppeared = true;
    updatePageCapacity();
    takeRecordGraph();
    syncCanvas();
    announceDocking();
}

void DodorMapViewState::updatePageCapacity()
{
    const int capacity = pageCapacity(m_viewport.width());
    // Growing from 530 to 700 wide stays at 6 and ends here; going on to 760 gives 10 and
    // rebuilds.
    if (capacity == m_vm->mapPageCapacity())
        return;
    m_vm->setMapPageCapacity(capacity);
    // A page number chosen under the old capacity would point at different entries, so paging
    // starts over before the rebuild.
    m_vm->setMapPage(0);
    m_vm->rebuildExploration();
}

void DodorMapViewState::reactToRecordGraph()
{
    // The cheap revision test comes first, so the full graph comparison runs just for a revision
    // not seen before.
    if (m_vm->recordRevision() == m_lastRecordRevision)
        return;
    // Stored even if the graphs turn out equal; otherwise later flushes would repeat the
    // comparison and syncCanvas would load the same graph again.
    m_lastRecordRevision = m_vm->recordRevision();
    const DodorMapGraph &next = m_vm->recordGraph();
    if (next == m_lastRecordGraph)
        return;
    takeRecordGraph();
    // A hidden map still gets its graph and positions, but the camera is not framed until appear()
    // calls syncCanvas.
    if (m_shown)
        syncCanvas();
    else
        m_engine->positions = m_vm->canvasPositions();
}

void DodorMapViewState::reactToCentre()
{
    if (m_vm->centerId() == m_lastCentre)
        return;
    m_lastCentre = m_vm->centerId();
    // The hovered ids belong to the view being left and could name nodes the new one does not
    // show.
    m_canvasHoveredNodeId.reset();
    m_inspectorHoveredNodeId.reset();
    Q_EMIT hoverChanged();
    // Each new centre brings the docked inspector back, even if the user had closed it, and closes
    // the compact one.
    m_showsInspector = true;
    m_showCompactInspector = false;
    if (m_lastCentre && !m_reduceMotion)
        m_engine->startEmphasis(0.75);
    if (m_shown)
        syncCanvas();
    announceDocking();
}

// dockingChanged is sent on every call, but a refit needs a real flip of the docked state, a shown
// map and a centre. m_wasDocked is updated while hidden too, so a flip made then causes no refit
// later.
void DodorMapViewState::announceDocking()
{
    const bool docked = isInspectorDocked();
    Q_EMIT dockingChanged();
    if (docked == m_wasDocked)
        return;
    m_wasDocked = docked;
    if (m_shown && m_vm->centerId())
        fitCurrentView(true, true);
}

void DodorMapViewState::takeRecordGraph()
{
    // Graph and revision are stored together because syncCanvas takes an equal revision as proof
    // that the engine holds this graph. The graph must come first, as isOf checks the prepared
    // state against it.
    m_lastRecordGraph = m_vm->recordGraph();
    m_lastRecordRevision = m_vm->recordRevision();
    // A graph a worker made the engine's state for is taken as made; the former state dies on a worker.
    if (const std::shared_ptr<const DodorMapEngineGraph> prepared = m_vm->recordEngineGraph();
        prepared && prepared->isOf(m_lastRecordGraph))
        disposeOnWorker(m_engine->adoptGraph(*prepared));
    else
        m_engine->setGraph(m_lastRecordGraph);
}

void DodorMapViewState::syncCanvas()
{
    m_engine->isNeural = true;
    // An unchanged revision is the graph the engine holds; comparing thousands of nodes again would be waste.
    if (m_vm->recordRevision() != m_lastRecordRevision) {
        takeRecordGraph();
    }
    // Refreshed on every call, even when the camera is left alone below, since positions can
    // change within one view.
    m_engine->positions = m_vm->canvasPositions();
    const QString key = frameKey();
    // Returns before the framed key is touched, so the first graph with nodes still gets its
    // framing.
    if (m_engine->graph.nodes.isEmpty())
        return;
    if (m_lastFramedView == key && m_didInitialFit) {
        // A centre framed before its records arrived is framed again once they are here, unless the user
        // has moved the camera since.
        if (m_awaitingCentreRecords && framedView().holdsRecords) {
            // Cleared even if the user has moved the camera, so late records cause at most one
            // refit.
            m_awaitingCentreRecords = false;
            if (!m_cameraMovedByUser)
                fitCurrentView(true, false);
        }
        return;
    }
    // Must run before m_lastFramedView is overwritten. Going from the whole map to centre A and on
    // to centre B saves the camera once, at the first step, so the way back leads to the whole
    // map's view and not to A's.
    if (m_lastFramedView == wholeDodorKey && m_vm->centerId())
        m_networkCamera = m_engine->camera;
    const bool wasExploration = m_lastFramedView && *m_lastFramedView != wholeDodorKey;
    m_lastFramedView = key;
    m_awaitingCentreRecords = false;
    // A map opened directly on a centre has no saved camera, so its first return to the whole map
    // falls through to fitView.
    if (!m_vm->centerId() && wasExploration && m_networkCamera) {
        setCamera(m_didInitialFit, false, m_networkCamera->scale, m_networkCamera->offset);
        // Putting the camera back is not a move by the user, so it must not block later automatic
        // framing.
        m_cameraMovedByUser = false;
        return;
    }
    const FramedView framed = fitView(m_didInitialFit, false);
    // Remembers that this centre was framed without its records, so that a later call can frame it
    // again when they arrive.
    m_awaitingCentreRecords = m_vm->centerId() && !framed.holdsRecords;
}

// One press undoes one level: first the document selection, then a step back along the trail, and
// at its start the remaining selection.
void DodorMapViewState::handleEscape()
{
    if (!m_vm->selectedDocumentIds().isEmpty()) {
        m_vm->setSelectedDocumentIds({});
        m_vm->syncSelectedNode();
        return;
    }
    const auto &trail = m_vm->trail();
    if (trail.size() < 2) {
        if (!m_vm->centerId())
            m_vm->setSelectedNodeId(std::nullopt);
        else
            m_vm->clearSelection();
        return;
    }
    // The last stop is the current one, so the target is the one before it: with three stops,
    // index 1.
    m_vm->returnToTrailStop(trail.at(trail.size() - 2).id);
}

void DodorMapViewState::applicationStateChanged(Qt::ApplicationState state)
{
    // Every state other than active counts as inactive, so going from inactive to hidden changes
    // nothing here.
    const bool active = state == Qt::ApplicationActive;
    if (active == m_windowActive)
        return;
    m_windowActive = active;
    if (active)
        userActed();
    restartFrameLoop();
    // Every return to the app refreshes the map quietly; the task outlives the screen.
    if (active)
        m_vm->startLoad(false);
}

void DodorMapViewState::startLoad(bool force)
{
    m_vm->startLoad(force);
}

// The result follows the order of this list, not that of the command line, and names a probe once
// even if its switch is repeated.
QStringList DodorMapViewState::requestedProbes(const QStringList &arguments)
{
    QStringList requested;
    for (const QString &probe : {inspectorProbeSwitch, flightProbeSwitch, actionsProbeSwitch, loadingProbeSwitch})
        if (hasLaunchSwitch(arguments, probe))
            requested.append(probe);
    return requested;
}

// Install the starter before the first appear(): startProbes marks a requested probe as started
// even when the slot is empty, and it will not be tried again.
void DodorMapViewState::setProbeStarter(ProbeStarter starter)
{
    probeStarter() = std::move(starter);
}

void DodorMapViewState::startProbes()
{
    const QStringList requested = requestedProbes(m_arguments);
    const auto start = [this](const QString &probe) {
        if (const ProbeStarter &starter = probeStarter())
            starter(probe, m_vm, m_engine, this);
    };
    if (requested.contains(inspectorProbeSwitch) && !inspectorProbeStarted) {
        // Set before the call, so a starter that brings another map state on screen does not start
        // the same probe twice.
        inspectorProbeStarted = true;
        start(inspectorProbeSwitch);
    }
    if (requested.contains(flightProbeSwitch) && !flightProbeStarted) {
        flightProbeStarted = true;
        start(flightProbeSwitch);
    }
    if (requested.contains(actionsProbeSwitch) && !actionsProbeStarted) {
        actionsProbeStarted = true;
        start(actionsProbeSwitch);
    }
    if (requested.contains(loadingProbeSwitch) && !loadingProbeStarted) {
        loadingProbeStarted = true;
        start(loadingProbeSwitch);
    }
}

Qt::KeyboardModifiers DodorMapViewState::modifiers() const
{
    // Falls back to the window system when the collaborators supplied no function.
    // queryKeyboardModifiers asks for the keys held now, not those known from the last event.
    return m_modifiers ? m_modifiers() : QGuiApplication::queryKeyboardModifiers();
}

} // namespace quorvel
