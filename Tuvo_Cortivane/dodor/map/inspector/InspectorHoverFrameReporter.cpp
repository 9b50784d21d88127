/*
 * Keeps the frame of one inspector row up to date by asking the inspector to collect frames again
 * whenever something may have moved it. The setters, the item's own geometry and parent changes,
 * and signals from the items above it all lead to requestCollection(), which only schedules. The
 * frame itself is computed in report(), from the layout as it stands when that is called. Both
 * inspector and space must be set and alive before a request goes out.
 */
#include "InspectorHoverFrameReporter.h"

#include "DodorMapInspectorState.h"

namespace quorvel {

InspectorHoverFrameReporter::InspectorHoverFrameReporter(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Mouse presses go past this item to whatever lies under it.
    setAcceptedMouseButtons(Qt::NoButton);
}

InspectorHoverFrameReporter::~InspectorHoverFrameReporter()
{
    // The watches end here because their slots use m_watches, which is destroyed before the
    // QObject base would drop the connections.
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    // The row is going: its entry drops out with the next collection.
    if (m_inspector && m_space)
        m_inspector->scheduleFrameCollection(m_space);
}

void InspectorHoverFrameReporter::setFrameKey(const QString &key)
{
    m_frameKey = key;
    Q_EMIT changed();
    requestCollection();
}

void InspectorHoverFrameReporter::setNodeId(const QString &id)
{
    m_nodeId = id;
    Q_EMIT changed();
    requestCollection();
}

void InspectorHoverFrameReporter::setInspector(DodorMapInspectorState *inspector)
{
    m_inspector = inspector;
    Q_EMIT changed();
    requestCollection();
}

void InspectorHoverFrameReporter::setSpace(QQuickItem *space)
{
    m_space = space;
    Q_EMIT changed();
    // Runs after m_space is assigned, since the walk upwards stops at that item.
    watchAncestors();
    requestCollection();
}

InspectorHoverFrames::Value InspectorHoverFrameReporter::report(QQuickItem *space) const
{
    // Without a key there is nothing to file the frame under, so the reporter contributes no
    // entry.
    if (m_frameKey.isEmpty() || !space)
        return {};
    // Maps the item's own rectangle: a 200 by 40 row whose corner lies at (0, 120) in an unscaled
    // space reports (0, 120, 200, 40).
    const QRectF frame = mapRectToItem(space, QRectF(0, 0, width(), height()));
    return {{m_frameKey, InspectorHoverFrame{m_nodeId.isEmpty() ? std::nullopt : std::optional(m_nodeId), frame}}};
}

void InspectorHoverFrameReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // The base class emits the x, y, width and height signals, so it must still be called.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    requestCollection();
}

void InspectorHoverFrameReporter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        watchAncestors();
        requestCollection();
    } else if (change == ItemVisibleHasChanged || change == ItemSceneChange) {
        requestCollection();
    }
}

// Replaces the whole set of watches, so repeated calls don't stack up duplicates. With no space
// set, the walk goes on to the topmost item.
void InspectorHoverFrameReporter::watchAncestors()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    // Every item between the row and the inspector moves the row when it moves or resizes.
    for (QQuickItem *item = parentItem(); item && item != m_space; item = item->parentItem()) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                            &QQuickItem::heightChanged, &QQuickItem::visibleChanged}) {
            m_watches.append(connect(item, signal, this, &InspectorHoverFrameReporter::requestCollection));
        }
        // A new parent further up changes the chain itself, so the watches are rebuilt before the
        // request. The row's own parent is handled in itemChange().
        m_watches.append(connect(item, &QQuickItem::parentChanged, this, [this] {
            watchAncestors();
            requestCollection();
        }));
    }
}

void InspectorHoverFrameReporter::requestCollection()
{
    if (m_inspector && m_space)
        m_inspector->scheduleFrameCollection(m_space);
}

} // namespace quorvel
