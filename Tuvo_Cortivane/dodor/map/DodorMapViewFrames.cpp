// The map screen's frame loop: the clock ticks 30 times a second (15 with reduce motion) while the window
// is active; each tick steps the engine and hands the renderer a fresh input when the frame would show
// something new, so a still map draws nothing.
#include "DodorMapCanvas.h"
#include "ProbeFrame.h"
#include "DodorMapFloatingLayersState.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "GalaxyRenderInput.h"
#include "NeuralMapRenderer.h"
#include "DodorMapFrameGate.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "support/Clock.h"

#include <QtCore/QEvent>
#include <QtQuick/QQuickWindow>

#include <chrono>

namespace quorvel {

bool DodorMapViewState::isFrameLoopRunning() const
{
    return m_frameTimer && m_frameTimer->isActive();
}

// A centred record, a hover, a drag or a pinch holds the network still; so does a while without input.
bool DodorMapViewState::isMotionPaused() const
{
    return m_vm->centerId() || m_inspectorHoveredNodeId || m_canvasHoveredNodeId || !m_dragMode.isNone()
           || m_magnifyBase || isResting();
}

bool DodorMapViewState::isResting() const
{
    return m_clock.monotonic() - m_lastInput >= restAfterInput;
}

void DodorMapViewState::userActed()
{
    m_lastInput = m_clock.monotonic();
    wakeFrameLoop();
}

void DodorMapViewState::wakeFrameLoop()
{
    if (m_frameTimer && !m_frameTimer->isActive())
        restartFrameLoop();
}

// Input anywhere in the window counts: the user is at the map, not away from it.
bool DodorMapViewState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::NativeGesture:
        userActed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DodorMapViewState::watchWindow(QQuickWindow *window)
{
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

void DodorMapViewState::restartFrameLoop()
{
    m_frameTimer.reset();
    const bool flightProbe =
        hasLaunchSwitch(m_arguments, flightProbeSwitch) || hasLaunchSwitch(m_arguments, actionsProbeSwitch) ||
        hasLaunchSwitch(m_arguments, loadingProbeSwitch);
    if (!m_shown || (!m_windowActive && !flightProbe))
        return;
    const std::chrono::milliseconds interval(m_reduceMotion ? reducedFrameIntervalMs : frameIntervalMs);
    m_frameTimer = m_clock.repeating(interval, [this] { renderFrame(); });
}

void DodorMapViewState::renderFrame()
{
    ++m_frameCount;
    m_engine->motionEnabled = m_motionEnabled && !m_reduceMotion;
    m_engine->motionPaused = isMotionPaused();
    m_engine->step(std::chrono::duration<double>(m_clock.monotonic()).count());
    const NeuralMapRenderer renderer{
        DodorNetworkPalette::forColorScheme(m_isDark ? ColorAppearance::dark : ColorAppearance::light), m_engine,
        frameInput()};
    const DodorNetworkRenderInput input = renderer.coreInput();
    const bool changed = m_frameGate.admit(input, *m_engine);
    if (changed) {
        ++m_drawnFrameCount;
        if (m_canvas)
            m_canvas->setRenderInput(input);
    }
    // Nothing on a map without a node (empty, or its dodor could not be read) moves by itself: once a tick
    // finds nothing new the loop sleeps until input, the model or the window changes something.
    if (m_frameTimer && !changed && m_engine->graph.nodes.isEmpty() && !m_engine->isCameraAnimating()
        && !m_engine->emphasisAnimating)
        m_frameTimer->stop();
}

GalaxyRenderInput DodorMapViewState::frameInput() const
{
    GalaxyRenderInput input;
    input.graph = m_engine->graph;
    input.constellation = m_vm->constellation();
    input.hoveredNodeId = m_inspectorHoveredNodeId ? m_inspectorHoveredNodeId : m_canvasHoveredNodeId;
    input.selectedNodeId = m_vm->centerId();
    input.selectedDocumentIds = m_vm->selectedDocumentIds();
    input.searchNeedle = m_vm->searchQuery().trimmed().toLower();
    input.isNarrowing = isNarrowing();
    input.focusedArea = m_focusedArea;
    input.marquee = m_marquee;
    input.isDark = m_isDark;
    input.animateSignals = m_motionEnabled && !m_reduceMotion && !isMotionPaused();
    if (m_vm->isSearchActive()) {
        QSet<QString> ids;
        for (const DodorMapNode &node : m_vm->searchResults())
            ids.insert(node.id);
        input.searchMatchIDs = std::move(ids);
    }
    input.occludedRects = m_surfaceFrames.values();
    // The empty and failed states put their text in the middle of the canvas, where "You" sits.
    const DodorMapFloatingLayersState::StateLayer layer = DodorMapFloatingLayersState::stateLayer(*m_vm);
    input.showsCentre = layer != DodorMapFloatingLayersState::StateLayer::error &&
                        layer != DodorMapFloatingLayersState::StateLayer::empty;
    return input;
}

} // namespace quorvel
