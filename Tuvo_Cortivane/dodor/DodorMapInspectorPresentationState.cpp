#include "DodorMapInspectorPresentationState.h"

#include "DodorMapViewModel.h"
#include "ProbeAnchorView.h"

#include "support/NotificationCenter.h"

#include <algorithm>

namespace quorvel {

DodorMapInspectorPresentationState::DodorMapInspectorPresentationState(QObject *parent)
    : DodorMapInspectorPresentationState(nullptr, parent)
{
}

DodorMapInspectorPresentationState::DodorMapInspectorPresentationState(NotificationCenter *notifications,
                                                                       QObject *parent)
    : QObject(parent)
{
    NotificationCenter &centre = notifications ? *notifications : NotificationCenter::shared();
    centre.addObserver(openCompactInspectorNotification, this, [this](const Notification &) { openCompactFromProbe(); });
}

QObject *DodorMapInspectorPresentationState::vmObject() const
{
    return m_vm.data();
}

void DodorMapInspectorPresentationState::setVmObject(QObject *vm)
{
    setVm(qobject_cast<DodorMapViewModel *>(vm));
}

void DodorMapInspectorPresentationState::setVm(DodorMapViewModel *vm)
{
    if (m_vm == vm)
        return;
    if (m_vm)
        disconnect(m_vm, nullptr, this, nullptr);
    m_vm = vm;
    m_centerId = m_vm ? m_vm->centerIdText() : QString();
    if (m_vm) {
        connect(m_vm, &DodorMapViewModel::centreChanged, this, &DodorMapInspectorPresentationState::modelCentreMoved);
        connect(m_vm, &DodorMapViewModel::explorationChanged, this, &DodorMapInspectorPresentationState::changed);
    }
    Q_EMIT vmChanged();
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setViewport(QSizeF viewport)
{
    m_viewport = viewport;
    Q_EMIT changed();
}

void DodorMapInspectorPresentationState::setShowsInspector(bool shows)
{
    m_showsInspector = shows;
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

bool DodorMapInspectorPresentationState::isDocked() const
{
    return m_viewport.width() >= dockingWidth && m_showsInspector && hasExploration();
}

qreal DodorMapInspectorPresentationState::panelHeight() const
{
    return std::clamp(m_viewport.height() - panelInset, panelMinimumHeight, panelMaximumHeight);
}

qreal DodorMapInspectorPresentationState::popoverHeight() const
{
    return std::min(m_viewport.height() - popoverInset, popoverMaximumHeight);
}

void DodorMapInspectorPresentationState::pressDetailsButton()
{
    if (m_viewport.width() < dockingWidth)
        setShowCompactInspector(!m_showCompactInspector);
    else
        setShowsInspector(true);
}

void DodorMapInspectorPresentationState::hideDetails()
{
    setShowsInspector(false);
}

void DodorMapInspectorPresentationState::leave()
{
    setShowCompactInspector(false);
}

void DodorMapInspectorPresentationState::openCompactFromProbe()
{
    if (dodorInspectorProbeEnabled() && m_viewport.width() < dockingWidth)
        setShowCompactInspector(true);
}

void DodorMapInspectorPresentationState::modelCentreMoved()
{
    // The model also announces page and switch changes here; only a new centre resets the presentation.
    const QString centre = m_vm ? m_vm->centerIdText() : QString();
    if (centre == m_centerId)
        return;
    m_centerId = centre;
    m_canvasHovered.clear();
    m_inspectorHovered.clear();
    m_showsInspector = true;
    m_showCompactInspector = false;
    Q_EMIT hoverChanged();
    Q_EMIT changed();
}

} // namespace quorvel
