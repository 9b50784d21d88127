/*
 * Connects a board page to a map: model changes push fresh inputs into the map, and map requests
 * call back into the page or its current model. Page and map may be set in either order, since
 * each setter hands over what it can and the helpers return early while a side is missing. Both
 * are held by guarded pointers, so a destroyed one reads as null.
 */
#include "DodorBoardMapLens.h"

#include "BoardViewModel.h"
#include "DodorBoardViewState.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString unfiledKey = u"unfiled"_s;

} // namespace

DodorBoardMapLens::DodorBoardMapLens(QObject *parent)
    : QObject(parent)
{
}

DodorBoardMapLens::~DodorBoardMapLens() = default;

void DodorBoardMapLens::setPage(DodorBoardViewState *page)
{
    if (page == m_page)
        return;
    if (m_page)
        m_page->disconnect(this);
    m_page = page;
    // The page can swap its model, so this connection leads back to watchModel, which is also
    // called directly below for the model already there.
    if (m_page)
        connect(m_page, &DodorBoardViewState::vmChanged, this, &DodorBoardMapLens::watchModel);
    watchModel();
    handActions();
    Q_EMIT pageChanged();
}

void DodorBoardMapLens::setMap(DodorMapViewState *map)
{
    if (map == m_map)
        return;
    m_map = map;
    handInputs();
    handActions();
    Q_EMIT mapChanged();
}

BoardViewModel *DodorBoardMapLens::model() const
{
    return m_page ? m_page->vm() : nullptr;
}

void DodorBoardMapLens::watchModel()
{
    // The old model's connection must go first, or a replaced model would still push updates.
    disconnect(m_modelConnection);
    if (BoardViewModel *vm = model()) {
        m_modelConnection = connect(vm, &BoardViewModel::changed, this, [this] {
            handInputs();
            Q_EMIT bannerChanged();
        });
    }
    handInputs();
    Q_EMIT bannerChanged();
}

// Sends the complete set of inputs on each change; nothing is compared with earlier values here.
void DodorBoardMapLens::handInputs()
{
    const BoardViewModel *vm = model();
    if (!vm || !m_map)
        return;
    m_map->setFocus(focusedProjectKey(vm->selection()), vm->board());
    m_map->setFocusedArea(vm->selectedArea());
    m_map->setOrganizing(vm->isGenerating());
    m_map->setRefreshRevision(vm->mapRevision());
}

void DodorBoardMapLens::handActions()
{
    if (!m_map || !m_page)
        return;
    // The actions reach the model through the page each time, as the page remakes it for another account.
    QPointer<DodorBoardViewState> page = m_page;
    DodorMapViewState::HostActions actions;
    // Each action captures the guarded page, not this object, and checks it when called, so a call
    // after the page is gone does nothing.
    actions.focusProject = [page](std::optional<QString> key) {
        if (page && page->vm())
            page->vm()->setSelection(selectionForKey(key));
    };
    actions.openDocument = [page](QString id) {
        if (page && page->vm())
            page->vm()->openEntryById(id);
    };
    actions.fileUnfiled = [page] {
        if (page)
            page->setTriaging(true);
    };
    actions.organizeProject = [page](QString key) {
        if (page && page->vm())
            fireAndForget(page->vm()->regenerateThemes(key), u"MacBoardVM"_s);
    };
    actions.groupAreas = [page] {
        if (page && page->vm())
            fireAndForget(page->vm()->regenerateAreas(), u"MacBoardVM"_s);
    };
    m_map->setHostActions(std::move(actions));
}

bool DodorBoardMapLens::showsErrorBanner() const
{
    const BoardViewModel *vm = model();
    return vm && vm->boardError().has_value();
}

QString DodorBoardMapLens::errorText() const
{
    const BoardViewModel *vm = model();
    return vm ? vm->boardError().value_or(QString()) : QString();
}

void DodorBoardMapLens::retry()
{
    if (m_page)
        m_page->retryBoard();
}

// A project selection without an id becomes "unfiled", and selectionForKey turns that back into a
// project without an id. A project "p7" maps to "p7" and back.
std::optional<QString> DodorBoardMapLens::focusedProjectKey(const std::optional<BoardScope> &selection)
{
    if (!selection || !selection->isProject())
        return std::nullopt;
    return selection->id.value_or(unfiledKey);
}

std::optional<BoardScope> DodorBoardMapLens::selectionForKey(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    // The reserved key has to be tested before the general case, which would treat it as a real
    // project id.
    if (*key == unfiledKey)
        return BoardScope::project(std::nullopt);
    return BoardScope::project(*key);
}

} // namespace quorvel
