/*
 * Turns an exploration and the model's lookups into one cached content value, which QML reads as a
 * map. A change of model, exploration or appearance goes through invalidate(), which rebuilds the
 * content before it signals. Taps run the other way: they call the model directly, or through
 * leaveThen() when the host may have to close its popover first. Hover is a separate path: frames
 * gathered from the item tree and the latest pointer position meet in m_hover, and
 * syncHoveredNode() publishes the hit node when it differs.
 */
#include "DodorMapInspectorState.h"

#include "DodorMapViewModel.h"
#include "InspectorHoverFrameReporter.h"

#include <QtQuick/QQuickItem>

namespace quorvel {

namespace {

QVariantList rowValues(const auto &rows)
{
    QVariantList values;
    values.reserve(rows.size());
    for (const auto &row : rows)
        values.append(row.toVariant());
    return values;
}

// Walks the tree depth first, a parent before its children, so for a key reported twice the later
// item's frame replaces the earlier one. `space` stays the same through the recursion because
// every frame must end up in its coordinates.
void collectInto(QQuickItem *item, QQuickItem *space, InspectorHoverFrames::Value &value)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        // A hidden item is skipped with its whole subtree, so the rows of a hidden section leave
        // no frames to hit.
        if (!child->isVisible())
            continue;
        if (const auto *reporter = qobject_cast<InspectorHoverFrameReporter *>(child))
            InspectorHoverFrames::reduce(value, reporter->report(space));
        collectInto(child, space, value);
    }
}

} // namespace

DodorMapInspectorState::DodorMapInspectorState(QObject *parent)
    : QObject(parent)
{
}

DodorMapInspectorState::~DodorMapInspectorState() = default;

DodorMapViewModel *DodorMapInspectorState::vm() const
{
    return m_vm.data();
}

QObject *DodorMapInspectorState::vmObject() const
{
    return m_vm.data();
}

void DodorMapInspectorState::setVmObject(QObject *vm)
{
    setVm(qobject_cast<DodorMapViewModel *>(vm));
}

void DodorMapInspectorState::setVm(DodorMapViewModel *vm)
{
    // The same model again changes nothing, so its signals are never connected twice.
    if (m_vm == vm)
        return;
    if (m_vm)
        disconnect(m_vm, nullptr, this, nullptr);
    m_vm = vm;
    if (m_vm) {
        // Every published change the inspector shows: status, switch, failed cards, selection, known nodes.
        for (auto signal : {&DodorMapViewModel::explorationChanged, &DodorMapViewModel::statusMessageChanged,
                            &DodorMapViewModel::centreChanged, &DodorMapViewModel::hydrationChanged,
                            &DodorMapViewModel::selectionChanged, &DodorMapViewModel::graphChanged,
                            &DodorMapViewModel::networkChanged}) {
            connect(m_vm, signal, this, &DodorMapInspectorState::invalidate);
        }
    }
    // Invalidating is also needed for a null model: the content then has to be rebuilt with
    // lookups that find nothing.
    Q_EMIT vmChanged();
    invalidate();
}

QVariant DodorMapInspectorState::explorationValue() const
{
    return m_exploration ? QVariant::fromValue(*m_exploration) : QVariant();
}

void DodorMapInspectorState::setExplorationValue(const QVariant &exploration)
{
    // An empty or foreign QVariant cannot convert and so clears the exploration.
    if (exploration.canConvert<DodorMapExploration>())
        setExploration(exploration.value<DodorMapExploration>());
    else
        setExploration(std::nullopt);
}

void DodorMapInspectorState::setExploration(std::optional<DodorMapExploration> exploration)
{
    m_exploration = std::move(exploration);
    invalidate();
}

void DodorMapInspectorState::setHighlightedNodeId(const QString &id)
{
    m_highlightedNodeId = id;
    Q_EMIT highlightedNodeIdChanged();
}

void DodorMapInspectorState::setHoveredNodeId(const QString &id)
{
    m_hoveredNodeId = id;
    Q_EMIT hoveredNodeIdChanged();
}

void DodorMapInspectorState::setClosable(bool closable)
{
    m_closable = closable;
    Q_EMIT flagsChanged();
}

void DodorMapInspectorState::setLeavesFirst(bool leaves)
{
    m_leavesFirst = leaves;
    Q_EMIT flagsChanged();
}

void DodorMapInspectorState::setDarkAppearance(bool dark)
{
    m_dark = dark;
    Q_EMIT flagsChanged();
    // The icon colours are computed into the content for one appearance, so the cached content has
    // to be rebuilt.
    invalidate();
}

void DodorMapInspectorState::setShowOtherProjects(bool show)
{
    m_showOtherProjects = show;
    Q_EMIT flagsChanged();
}

void DodorMapInspectorState::setShowTasks(bool show)
{
    m_showTasks = show;
    Q_EMIT flagsChanged();
}

bool DodorMapInspectorState::includeOtherProjects() const
{
    return m_vm && m_vm->includeOtherProjects();
}

void DodorMapInspectorState::setIncludeOtherProjects(bool include)
{
    // The model goes back to the first page, rebuilds the exploration and asks for missing cards.
    if (m_vm)
        m_vm->setIncludeOtherProjects(include);
}

// Bundles what the content may read of the model. The status message and the failure flag are
// values taken now, while the two functions ask the model when called. They hold a guarded
// pointer: once the model is gone, no node is found and nothing can be centred.
DodorMapInspectorContent::Lookup DodorMapInspectorState::lookup() const
{
    DodorMapInspectorContent::Lookup lookup;
    QPointer<DodorMapViewModel> vm = m_vm;
    lookup.node = [vm](const QString &id) { return vm ? vm->node(id) : std::nullopt; };
    lookup.canCenter = [vm](const QString &id) { return vm && vm->canCenter(id); };
    if (m_vm) {
        lookup.statusMessage = m_vm->statusMessage();
        lookup.hydrationFailed = m_vm->hydrationFailed();
    }
    lookup.appearance = m_dark ? ColorAppearance::dark : ColorAppearance::light;
    return lookup;
}

// Builds the content on first use and keeps it in the mutable cache; without an exploration it is
// the default content with centre kind none. The returned reference points into that cache, so it
// holds only until the next invalidate().
const DodorMapInspectorContent &DodorMapInspectorState::content() const
{
    if (!m_content) {
        m_content = m_exploration ? DodorMapInspectorContent::make(*m_exploration, lookup())
                                  : DodorMapInspectorContent();
    }
    return *m_content;
}

QVariantMap DodorMapInspectorState::contentValue() const
{
    const DodorMapInspectorContent &c = content();
    // Indexed by the enum's value, so the names must keep the order of CenterKind: record has the
    // value 3 and gives "record". A new kind needs its name at the same position.
    static const char *const kinds[] = {"none", "project", "category", "record", "task"};
    return {{QStringLiteral("centerKind"), QString::fromLatin1(kinds[int(c.centerKind)])},
            {QStringLiteral("centerId"), c.centerId},
            {QStringLiteral("title"), c.title},
            {QStringLiteral("topLabel"), c.topLabel},
            {QStringLiteral("topSymbol"), c.topSymbol},
            {QStringLiteral("sourceLabel"), c.sourceLabel},
            {QStringLiteral("recordCountText"), c.recordCountText},
            {QStringLiteral("categoryCountText"), c.categoryCountText},
            {QStringLiteral("showsOpenRecord"), c.showsOpenRecord},
            {QStringLiteral("showsOpenProject"), c.showsOpenProject},
            {QStringLiteral("statusMessage"), c.statusMessage},
            {QStringLiteral("snippet"), c.snippet},
            {QStringLiteral("listTitle"), c.listTitle},
            {QStringLiteral("itemCount"), int(c.itemCount)},
            {QStringLiteral("emptyText"), c.emptyText},
            {QStringLiteral("itemRows"), rowValues(c.items)},
            {QStringLiteral("showsBetween"), c.showsBetween},
            {QStringLiteral("pairRows"), rowValues(c.pairs)},
            {QStringLiteral("tasksTitle"), c.tasksTitle},
            {QStringLiteral("taskRows"), rowValues(c.tasks)},
            {QStringLiteral("showsIncludeSwitch"), c.showsIncludeSwitch},
            {QStringLiteral("includeTitle"), c.includeTitle},
            {QStringLiteral("othersTitle"), c.othersTitle},
            {QStringLiteral("otherRows"), rowValues(c.others)},
            {QStringLiteral("showsOthers"), c.showsOthers},
            {QStringLiteral("showsRetry"), c.showsRetry}};
}

// Every change that affects the content ends here. The content is rebuilt at once, because the new
// centre must be known to compare it with the old key. When the centre differs, centerKeyChanged()
// goes out before contentChanged(); a refresh with the same centre leaves the key alone, so the
// scroll area keeps its identity.
void DodorMapInspectorState::invalidate()
{
    m_content.reset();
    const QString key = content().centerId;
    if (key != m_centerKey) {
        m_centerKey = key;
        Q_EMIT centerKeyChanged();
    }
    Q_EMIT contentChanged();
}

// ---- taps ----

void DodorMapInspectorState::explore(const QString &nodeId)
{
    if (!m_vm)
        return;
    // The selection is emptied and synced before centring, so the step to the new node starts
    // without the old selection.
    m_vm->setSelectedDocumentIds({});
    m_vm->syncSelectedNode();
    m_vm->centerOn(nodeId, true);
}

void DodorMapInspectorState::centerOnPairNode(const QString &nodeId)
{
    if (m_vm)
        m_vm->centerOn(nodeId, true);
}

void DodorMapInspectorState::openRecord()
{
    leaveThen(content().centerId, [](DodorMapViewModel &vm, const QString &id) { vm.openDocument(id); });
}

void DodorMapInspectorState::openProject()
{
    leaveThen(content().centerProjectID, [](DodorMapViewModel &vm, const QString &id) { vm.open(id); });
}

void DodorMapInspectorState::openNode(const QString &nodeId)
{
    // An id the model does not know takes the record branch; without a model, leaveThen() drops
    // the request.
    const std::optional<DodorMapNode> node = m_vm ? m_vm->node(nodeId) : std::nullopt;
    if (node && node->isProject())
        leaveThen(nodeId, [](DodorMapViewModel &vm, const QString &id) { vm.open(id); });
    else
        leaveThen(nodeId, [](DodorMapViewModel &vm, const QString &id) { vm.openDocument(id); });
}

void DodorMapInspectorState::openTask(const QString &entryId)
{
    leaveThen(entryId, [](DodorMapViewModel &vm, const QString &id) { vm.openDocument(id); });
}

void DodorMapInspectorState::copy()
{
    if (!m_vm)
        return;
    // Clearing first means the toggle below works on an empty selection, leaving the centre as the
    // only document to copy.
    m_vm->setSelectedDocumentIds({});
    m_vm->syncSelectedNode();
    m_vm->toggleDocument(content().centerId);
    m_vm->startCopySelectedNotes();
}

void DodorMapInspectorState::retry()
{
    if (m_vm)
        m_vm->retryHydration();
}

void DodorMapInspectorState::close()
{
    if (m_closable)
        Q_EMIT closeRequested();
}

// Shared by all the open taps. An empty id, such as a task without a record or content without a
// centre, does nothing: the host is not even asked to leave.
void DodorMapInspectorState::leaveThen(const QString &id, std::function<void(DodorMapViewModel &, const QString &)> open)
{
    if (!m_vm || id.isEmpty())
        return;
    if (!m_leavesFirst) {
        open(*m_vm, id);
        return;
    }
    Q_EMIT leaveRequested();
    // Queued on the model, which outlives the popover (and this inspector) that leaving closes.
    QPointer<DodorMapViewModel> vm = m_vm;
    // The model is the context object, so Qt discards the queued call if the model is destroyed
    // first. The lambda owns copies of the id and the action and does not capture this inspector.
    QMetaObject::invokeMethod(
        vm.data(),
        [vm, id, open = std::move(open)] {
            if (vm)
                open(*vm, id);
        },
        Qt::QueuedConnection);
}

// ---- hover tracking ----

void DodorMapInspectorState::applyPointer(const QPointF &point)
{
    m_hover.pointer = point;
    syncHoveredNode();
}

void DodorMapInspectorState::endPointer()
{
    m_hover.pointer.reset();
    syncHoveredNode();
}

void DodorMapInspectorState::applyFrames(InspectorHoverFrames::Value frames)
{
    // Layout can yield the same frames again; equal ones need no new hit test.
    if (frames == m_hover.frames)
        return;
    m_hover.frames = std::move(frames);
    syncHoveredNode();
}

// Only items below `space` are visited, not `space` itself; a null `space` gives an empty set.
InspectorHoverFrames::Value DodorMapInspectorState::collectFrames(QQuickItem *space)
{
    InspectorHoverFrames::Value value = InspectorHoverFrames::defaultValue();
    if (space)
        collectInto(space, space, value);
    return value;
}

void DodorMapInspectorState::scheduleFrameCollection(QQuickItem *space)
{
    // Stored before the early return, so when several requests come in one turn the last `space`
    // is the one collected.
    m_collectSpace = space;
    if (m_collectScheduled)
        return;
    m_collectScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before collecting, so a request made while the new frames are applied
            // schedules another turn instead of being lost. If the space is gone by now, the
            // previous frames stay.
            m_collectScheduled = false;
            if (m_collectSpace)
                applyFrames(collectFrames(m_collectSpace));
        },
        Qt::QueuedConnection);
}

void DodorMapInspectorState::clearHover()
{
    m_hover.pointer.reset();
    if (!m_hoveredNodeId.isEmpty())
        setHoveredNodeId(QString());
}

void DodorMapInspectorState::syncHoveredNode()
{
    // No hit becomes an empty string, the same value that stands for no hovered node. The
    // comparison is with the current property, which the host may have written too.
    const QString hit = m_hover.hitNodeID().value_or(QString());
    if (hit != m_hoveredNodeId)
        setHoveredNodeId(hit);
}

} // namespace quorvel
