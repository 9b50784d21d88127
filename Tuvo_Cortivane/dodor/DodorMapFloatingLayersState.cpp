#include "DodorMapFloatingLayersState.h"

#include "DodorMapViewModel.h"
#include "VoiceCaptureCoordinator.h"

#include "support/FireAndForget.h"

#include <algorithm>

namespace quorvel {

DodorMapFloatingLayersState::DodorMapFloatingLayersState(QObject *parent)
    : DodorMapFloatingLayersState([] { VoiceCaptureCoordinator::shared().toggleVoiceNote(std::nullopt, std::nullopt); },
                                  parent)
{
}

DodorMapFloatingLayersState::DodorMapFloatingLayersState(VoiceNoteToggle toggleVoiceNote, QObject *parent)
    : QObject(parent)
    , m_toggleVoiceNote(std::move(toggleVoiceNote))
{
    connect(this, &DodorMapFloatingLayersState::layoutChanged, this, &DodorMapFloatingLayersState::widthsChanged);
    connect(this, &DodorMapFloatingLayersState::modelChanged, this, &DodorMapFloatingLayersState::widthsChanged);
}

double DodorMapFloatingLayersState::searchRowWidth(double viewportWidth, bool offersOrganizing, bool hasExploration)
{
    if (!offersOrganizing)
        return resultsWidth(viewportWidth);
    const double inset = viewportWidth >= 980 || !hasExploration ? 32 : 92;
    return std::clamp(viewportWidth - inset, 260.0, 450.0);
}

double DodorMapFloatingLayersState::resultsWidth(double viewportWidth)
{
    return std::clamp(viewportWidth - 90, 220.0, 310.0);
}

double DodorMapFloatingLayersState::trailMaxWidth(double viewportWidth, bool inspectorDocked)
{
    return std::max(viewportWidth - (inspectorDocked ? 340 : 32), 220.0);
}

DodorMapFloatingLayersState::StateLayer DodorMapFloatingLayersState::stateLayer(const DodorMapViewModel &vm)
{
    if (vm.isLoading() && !vm.hasLoadedHome())
        return StateLayer::loading;
    if (vm.homeError() && !vm.hasLoadedHome())
        return StateLayer::error;
    if (vm.isDodorEmpty())
        return StateLayer::empty;
    return StateLayer::none;
}

std::optional<QString> DodorMapFloatingLayersState::currentProjectID(const DodorMapViewModel &vm)
{
    if (!vm.centerId())
        return std::nullopt;
    const auto centre = vm.node(*vm.centerId());
    if (!centre)
        return std::nullopt;
    if (centre->isProject())
        return centre->id;
    if (centre->isTheme())
        return centre->parentId();
    return centre->projectId;
}

QList<DodorMapOrganizationProject> DodorMapFloatingLayersState::organizationProjects(const DodorMapViewModel &vm)
{
    return DodorMapOrganizationProject::ofGraph(vm.network().graph);
}

void DodorMapFloatingLayersState::setVm(DodorMapViewModel *vm)
{
    if (vm == m_vm)
        return;
    for (const auto &connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        for (auto signal : {&DodorMapViewModel::centreChanged, &DodorMapViewModel::explorationChanged,
                            &DodorMapViewModel::selectionChanged, &DodorMapViewModel::loadStateChanged,
                            &DodorMapViewModel::networkChanged, &DodorMapViewModel::graphChanged,
                            &DodorMapViewModel::searchStateChanged, &DodorMapViewModel::statusMessageChanged})
            m_vmConnections.append(connect(vm, signal, this, &DodorMapFloatingLayersState::modelChanged));
    }
    Q_EMIT modelChanged();
}

QObject *DodorMapFloatingLayersState::vmObject() const
{
    return m_vm;
}

void DodorMapFloatingLayersState::setVmObject(QObject *vm)
{
    setVm(qobject_cast<DodorMapViewModel *>(vm));
}

void DodorMapFloatingLayersState::setViewportWidth(double width)
{
    if (width == m_viewportWidth)
        return;
    m_viewportWidth = width;
    Q_EMIT layoutChanged();
}

void DodorMapFloatingLayersState::setOffersOrganizing(bool offers)
{
    if (offers == m_offersOrganizing)
        return;
    m_offersOrganizing = offers;
    Q_EMIT layoutChanged();
}

void DodorMapFloatingLayersState::setInspectorDocked(bool docked)
{
    if (docked == m_inspectorDocked)
        return;
    m_inspectorDocked = docked;
    Q_EMIT layoutChanged();
}

DodorMapFloatingLayersState::StateLayer DodorMapFloatingLayersState::stateLayer() const
{
    return m_vm ? stateLayer(*m_vm) : StateLayer::none;
}

QString DodorMapFloatingLayersState::homeError() const
{
    return m_vm ? m_vm->homeErrorText() : QString();
}

bool DodorMapFloatingLayersState::showsProjectCard() const
{
    return m_vm && m_vm->centerId() && !m_vm->exploration() && m_vm->hasLoadedHome();
}

bool DodorMapFloatingLayersState::projectFailed() const
{
    return m_vm && m_vm->networkFailed();
}

bool DodorMapFloatingLayersState::showsInspectorColumn() const
{
    return m_vm && m_vm->exploration().has_value();
}

int DodorMapFloatingLayersState::selectedCount() const
{
    return m_vm ? int(m_vm->selectedDocumentIds().size()) : 0;
}

bool DodorMapFloatingLayersState::showsTrail() const
{
    return m_vm && !m_vm->trail().isEmpty();
}

bool DodorMapFloatingLayersState::showsResults() const
{
    return m_vm && m_vm->isSearchActive();
}

int DodorMapFloatingLayersState::searchResultCount() const
{
    return m_vm ? int(m_vm->searchResults().size()) : 0;
}

QString DodorMapFloatingLayersState::statusMessage() const
{
    return m_vm ? m_vm->statusMessageText() : QString();
}

double DodorMapFloatingLayersState::searchRowWidth() const
{
    return searchRowWidth(m_viewportWidth, m_offersOrganizing, showsInspectorColumn());
}

QString DodorMapFloatingLayersState::currentProjectIdText() const
{
    return m_vm ? currentProjectID(*m_vm).value_or(QString()) : QString();
}

QVariantList DodorMapFloatingLayersState::organizationProjects() const
{
    return m_vm ? DodorMapOrganizationMenuState::rowsOf(organizationProjects(*m_vm)) : QVariantList();
}

qint64 DodorMapFloatingLayersState::unfiledCount() const
{
    return m_vm && m_vm->home() ? m_vm->home()->unfiled.entryCount : 0;
}

void DodorMapFloatingLayersState::reload()
{
    if (m_vm)
        m_vm->startLoad(true);
}

void DodorMapFloatingLayersState::recordVoiceNote()
{
    if (m_toggleVoiceNote)
        m_toggleVoiceNote();
}

void DodorMapFloatingLayersState::showWholeDodor()
{
    if (m_vm)
        m_vm->clearSelection();
}

void DodorMapFloatingLayersState::editQuery(const QString &text)
{
    if (m_vm)
        m_vm->setSearchQuery(text);
}

void DodorMapFloatingLayersState::queryChanged()
{
    if (m_vm)
        m_vm->searchQueryChanged();
}

void DodorMapFloatingLayersState::clearQuery()
{
    if (!m_vm)
        return;
    m_vm->setSearchQuery(QString());
    m_vm->searchQueryChanged();
}

void DodorMapFloatingLayersState::editFilter(const QVariant &filter)
{
    if (m_vm && filter.canConvert<DocumentFilter>())
        m_vm->setFilter(filter.value<DocumentFilter>());
}

void DodorMapFloatingLayersState::goToTrailStop(const QString &id)
{
    if (m_vm)
        m_vm->returnToTrailStop(id);
}

void DodorMapFloatingLayersState::copySelection()
{
    if (m_vm)
        m_vm->startCopySelectedNotes();
}

void DodorMapFloatingLayersState::askAboutSelection()
{
    if (m_vm)
        m_vm->askAboutSelection();
}

void DodorMapFloatingLayersState::clearSelectedRecords()
{
    if (!m_vm)
        return;
    m_vm->setSelectedDocumentIds({});
    m_vm->syncSelectedNode();
}

} // namespace quorvel
