/*
 * Decides which layers float over the map, how wide they are and what they hold, and passes the
 * user's actions to the view model. State flows in through the watched model and three layout
 * setters, and getters read it on demand. The static functions hold the rules and the members of
 * the same name apply them to the current model. Without a model, getters return neutral values
 * and model actions do nothing. Only the organizing menu's rows are cached.
 */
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
    // Widths depend on the layout inputs and, through the exploration, on the model, so both
    // signals must lead to widthsChanged.
    connect(this, &DodorMapFloatingLayersState::layoutChanged, this, &DodorMapFloatingLayersState::widthsChanged);
    connect(this, &DodorMapFloatingLayersState::modelChanged, this, &DodorMapFloatingLayersState::widthsChanged);
}

// Without organizing the row is as wide as the results list. Otherwise an exploration in a
// viewport under 980 costs 92 instead of 32: at 400 wide the row is 308 with one and 368 without.
// At 1000 the upper limit of 450 applies.
double DodorMapFloatingLayersState::searchRowWidth(double viewportWidth, bool offersOrganizing, bool hasExploration)
{
    if (!offersOrganizing)
        return resultsWidth(viewportWidth);
    const double inset = viewportWidth >= 980 || !hasExploration ? 32 : 92;
    return std::clamp(viewportWidth - inset, 260.0, 450.0);
}

double DodorMapFloatingLayersState::resultsWidth(double viewportWidth)
{
    // A viewport of 350 gives 260; below 310 the width stays at 220, and from 400 up at 310.
    return std::clamp(viewportWidth - 90, 220.0, 310.0);
}

double DodorMapFloatingLayersState::trailMaxWidth(double viewportWidth, bool inspectorDocked)
{
    // There is a floor but no upper limit: with the inspector docked, 1000 gives 660, while 500
    // would give 160 and is raised to 220.
    return std::max(viewportWidth - (inspectorDocked ? 340 : 32), 220.0);
}

// The first match wins, so loading hides an earlier error. Once home has loaded, neither a reload
// nor its failure covers the map; only the empty state can still show.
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

// A project node answers with its own id, a theme with its parent's and any other node with the
// project it belongs to. No centre, or one whose node isn't found, means no project.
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
    // A revision number only means something within one model, so the cached rows are dropped on a
    // switch. This comes before modelChanged, whose listeners may read them at once.
    if (vm != this->vm())
        m_organizationRowsFor.reset();
    if (m_model.watch(vm, this, [this] { Q_EMIT modelChanged(); }))
        Q_EMIT modelChanged();
}

QObject *DodorMapFloatingLayersState::vmObject() const
{
    return m_model.vm();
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
    return vm() ? stateLayer(*vm()) : StateLayer::none;
}

QString DodorMapFloatingLayersState::homeError() const
{
    return vm() ? vm()->homeErrorText() : QString();
}

bool DodorMapFloatingLayersState::showsProjectCard() const
{
    // The card needs a centre and a loaded home, and gives way as soon as an exploration exists or
    // is being built.
    return vm() && vm()->centerId() && !vm()->exploration() && !vm()->isBuildingExploration() && vm()->hasLoadedHome();
}

bool DodorMapFloatingLayersState::projectFailed() const
{
    return vm() && vm()->networkFailed();
}

bool DodorMapFloatingLayersState::showsInspectorColumn() const
{
    return vm() && vm()->exploration().has_value();
}

int DodorMapFloatingLayersState::selectedCount() const
{
    return vm() ? int(vm()->selectedDocumentIds().size()) : 0;
}

bool DodorMapFloatingLayersState::showsTrail() const
{
    return vm() && !vm()->trail().isEmpty();
}

bool DodorMapFloatingLayersState::showsResults() const
{
    return vm() && vm()->isSearchActive();
}

int DodorMapFloatingLayersState::searchResultCount() const
{
    return vm() ? int(vm()->searchResults().size()) : 0;
}

QString DodorMapFloatingLayersState::statusMessage() const
{
    return vm() ? vm()->statusMessageText() : QString();
}

double DodorMapFloatingLayersState::searchRowWidth() const
{
    return searchRowWidth(m_viewportWidth, m_offersOrganizing, showsInspectorColumn());
}

QString DodorMapFloatingLayersState::currentProjectIdText() const
{
    // No model and no current project both read as an empty string.
    return vm() ? currentProjectID(*vm()).value_or(QString()) : QString();
}

QVariantList DodorMapFloatingLayersState::organizationProjects() const
{
    if (!vm())
        return QVariantList();
    // Sorted by name once per network, not on each of the model's signals.
    if (m_organizationRowsFor != vm()->networkRevision()) {
        m_organizationRows = DodorMapOrganizationMenuState::rowsOf(organizationProjects(*vm()));
        m_organizationRowsFor = vm()->networkRevision();
    }
    return m_organizationRows;
}

qint64 DodorMapFloatingLayersState::unfiledCount() const
{
    // Zero also stands for a home that isn't there yet.
    return vm() && vm()->home() ? vm()->home()->unfiled.entryCount : 0;
}

void DodorMapFloatingLayersState::reload()
{
    if (vm())
        vm()->startLoad(true);
}

// An empty toggle makes this a no-op.
void DodorMapFloatingLayersState::recordVoiceNote()
{
    if (m_toggleVoiceNote)
        m_toggleVoiceNote();
}

void DodorMapFloatingLayersState::showWholeDodor()
{
    if (vm())
        vm()->clearSelection();
}

// Only stores the text; queryChanged() is the separate step that tells the model to react to it.
void DodorMapFloatingLayersState::editQuery(const QString &text)
{
    if (vm())
        vm()->setSearchQuery(text);
}

void DodorMapFloatingLayersState::queryChanged()
{
    if (vm())
        vm()->searchQueryChanged();
}

void DodorMapFloatingLayersState::clearQuery()
{
    if (!vm())
        return;
    // Both steps of an edit in order, so the model reacts to the text already emptied.
    vm()->setSearchQuery(QString());
    vm()->searchQueryChanged();
}

void DodorMapFloatingLayersState::editFilter(const QVariant &filter)
{
    // A value that isn't a filter leaves the current one in place.
    if (vm() && filter.canConvert<DocumentFilter>())
        vm()->setFilter(filter.value<DocumentFilter>());
}

void DodorMapFloatingLayersState::goToTrailStop(const QString &id)
{
    if (vm())
        vm()->returnToTrailStop(id);
}

void DodorMapFloatingLayersState::copySelection()
{
    if (vm())
        vm()->startCopySelectedNotes();
}

void DodorMapFloatingLayersState::askAboutSelection()
{
    if (vm())
        vm()->askAboutSelection();
}

void DodorMapFloatingLayersState::clearSelectedRecords()
{
    if (!vm())
        return;
    // The selection is emptied first, so that syncing the selected node works from the new set.
    vm()->setSelectedDocumentIds({});
    vm()->syncSelectedNode();
}

} // namespace quorvel
