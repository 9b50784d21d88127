/*
 * Holds the layout and hover values the screen writes in, and turns button presses into request
 * signals without touching its own flags. A press therefore takes effect only once the screen
 * answers through the setters, whose changed() signal refreshes the popover's visibility and both
 * heights. The model is watched only for whether it has an exploration.
 */
#include "DodorMapInspectorPresentationState.h"

#include "DodorMapViewModel.h"

#include <algorithm>

namespace quorvel {

DodorMapInspectorPresentationState::DodorMapInspectorPresentationState(QObject *parent)
    : QObject(parent)
{
}

DodorMapViewModel *DodorMapInspectorPresentationState::vm() const
{
    return m_vm.data();
}

QObject *DodorMapInspectorPresentationState::vmObject() const
{
    return m_vm.data();
}

void DodorMapInspectorPresentationState::setVmObject(QObject *vm)
{
    // An object of another type casts to null, which clears the model.
    setVm(qobject_cast<DodorMapViewModel *>(vm));
}

void DodorMapInspectorPresentationState::setVm(DodorMapViewModel *vm)
{
    // Returning early for the same model keeps the connection below from being made twice.
    if (m_vm == vm)
        return;
    // The null arguments drop every connection from the old model to this object.
    if (m_vm)
        disconnect(m_vm, nullptr, this, nullptr);
    m_vm = vm;
    if (m_vm)
        connect(m_vm, &DodorMapViewModel::explorationChanged, this, &DodorMapInspectorPresentationState::changed);
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setViewport(QSizeF viewport)
{
    m_viewport = viewport;
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setDocked(bool docked)
{
    m_docked = docked;
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setShowCompactInspector(bool shows)
{
    m_showCompactInspector = shows;
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setInspectorHoveredNodeId(const QString &id)
{
    m_inspectorHovered = id;
    Q_EMIT hoverChanged();
}

void DodorMapInspectorPresentationState::setCanvasHoveredNodeId(const QString &id)
{
    m_canvasHovered = id;
    Q_EMIT hoverChanged();
}

bool DodorMapInspectorPresentationState::hasExploration() const
{
    return m_vm && m_vm->exploration().has_value();
}

qreal DodorMapInspectorPresentationState::panelHeight() const
{
    // A height of 600 gives 435; 400 gives 235, raised to 260; 900 gives 735, cut to 590.
    return std::clamp(m_viewport.height() - panelInset, panelMinimumHeight, panelMaximumHeight);
}

qreal DodorMapInspectorPresentationState::popoverHeight() const
{
    return std::min(m_viewport.height() - popoverInset, popoverMaximumHeight);
}

void DodorMapInspectorPresentationState::pressDetailsButton()
{
    // A width of exactly 980 already counts as wide.
    if (m_viewport.width() < dockingWidth)
        Q_EMIT compactInspectorRequested(!m_showCompactInspector);
    else
        Q_EMIT showsInspectorRequested(true);
}

void DodorMapInspectorPresentationState::hideDetails()
{
    Q_EMIT showsInspectorRequested(false);
}

void DodorMapInspectorPresentationState::leave()
{
    Q_EMIT compactInspectorRequested(false);
}

} // namespace quorvel
