/*
 * Keeps track of the rectangles that named surfaces cover on the canvas, in canvas coordinates. A
 * reported item is watched together with its ancestors, and a change in their geometry measures it
 * again. Measurements land in m_entries, one per surface; frames() merges them by name, and
 * m_published holds the last merged result, which the readers use. framesChanged is emitted only
 * when that result differs.
 */
#include "DodorMapSurfaceFrames.h"

#include <QtCore/QMetaMethod>
#include <QtQml/QQmlListReference>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

// Allocated on the heap because the connected lambdas hold its address, which must stay the same
// while m_tracked grows or shrinks.
struct DodorMapSurfaceFrames::Tracked
{
    QPointer<QQuickItem> item;
    QString name;
    QList<QMetaObject::Connection> connections;
};

namespace {

// Every signal of an item that can move its rectangle within the scene.
QList<QMetaObject::Connection> watchSurfaceGeometry(QQuickItem *item, QObject *context, const std::function<void()> &changed)
{
    return {QObject::connect(item, &QQuickItem::xChanged, context, changed),
            QObject::connect(item, &QQuickItem::yChanged, context, changed),
            QObject::connect(item, &QQuickItem::widthChanged, context, changed),
            QObject::connect(item, &QQuickItem::heightChanged, context, changed),
            QObject::connect(item, &QQuickItem::scaleChanged, context, changed),
            QObject::connect(item, &QQuickItem::visibleChanged, context, changed),
            QObject::connect(item, &QQuickItem::windowChanged, context, changed)};
}

// Every change signal of the item's transforms (a Translate's x and y, a Scale's factors).
QList<QMetaObject::Connection> watchSurfaceTransforms(QQuickItem *item, QObject *receiver, const QMetaMethod &slot)
{
    QList<QMetaObject::Connection> connections;
    QQmlListReference transforms(item, "transform");
    // isValid() is tested first, so an item without a readable transform list gives no
    // connections.
    for (qsizetype i = 0; transforms.isValid() && i < transforms.count(); ++i) {
        QObject *transform = transforms.at(i);
        const QMetaObject *meta = transform->metaObject();
        for (int p = 0; p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            // The signals are found by reflection, so any kind of transform works; a property
            // without a notify signal cannot be followed and is skipped.
            if (property.hasNotifySignal())
                connections += QObject::connect(transform, property.notifySignal(), receiver, slot);
        }
    }
    return connections;
}

void dropSurfaceConnections(QList<QMetaObject::Connection> &connections)
{
    for (const auto &connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace

DodorMapSurfaceFrames::DodorMapSurfaceFrames(QObject *parent)
    : QObject(parent)
{
}

DodorMapSurfaceFrames::~DodorMapSurfaceFrames()
{
    for (Tracked *tracked : std::as_const(m_tracked)) {
        // The connections go before the object, since their lambdas point to it.
        dropSurfaceConnections(tracked->connections);
        delete tracked;
    }
    dropSurfaceConnections(m_canvasConnections);
}

void DodorMapSurfaceFrames::setCanvas(QQuickItem *canvas)
{
    if (canvas == m_canvas)
        return;
    dropSurfaceConnections(m_canvasConnections);
    m_canvas = canvas;
    // The ancestors are watched too: moving or scaling one of them moves the canvas in the scene
    // while its own x and y stay the same.
    for (QQuickItem *item = canvas; item; item = item->parentItem())
        m_canvasConnections += watchSurfaceGeometry(item, this, [this] { measureAll(); });
    if (canvas)
        m_canvasConnections += connect(canvas, &QQuickItem::parentChanged, this, [this] {
            QQuickItem *same = m_canvas;
            // With the canvas left in place, setCanvas() would return early. Clearing it first
            // makes the call connect to the new chain of ancestors.
            m_canvas = nullptr;
            setCanvas(same);
        });
    Q_EMIT canvasChanged();
    measureAll();
}

// An empty frame keeps the surface's entry but takes it out of frames(), as happens while it is
// hidden.
void DodorMapSurfaceFrames::setFrame(const QObject *surface, const QString &name, std::optional<QRectF> frame)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.surface == surface; });
    if (found == m_entries.end())
        m_entries.append({surface, name, frame});
    else {
        found->name = name;
        found->frame = frame;
    }
    publishIfChanged();
}

void DodorMapSurfaceFrames::forget(const QObject *surface)
{
    m_entries.removeIf([&](const Entry &entry) { return entry.surface == surface; });
    publishIfChanged();
}

QHash<QString, QRectF> DodorMapSurfaceFrames::frames() const
{
    QHash<QString, QRectF> merged;
    for (const Entry &entry : m_entries)
        if (entry.frame)
            merged.insert(entry.name, *entry.frame);
    return merged;
}

QVariantMap DodorMapSurfaceFrames::framesMap() const
{
    QVariantMap map;
    for (auto it = m_published.cbegin(); it != m_published.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QList<QRectF> DodorMapSurfaceFrames::occludedRects() const
{
    // Sorted by name so a frame's input does not follow the hash's order.
    QStringList names = m_published.keys();
    names.sort();
    QList<QRectF> rects;
    for (const QString &name : std::as_const(names))
        rects.append(m_published.value(name));
    return rects;
}

bool DodorMapSurfaceFrames::isOverSurface(QPointF point) const
{
    return std::any_of(m_published.cbegin(), m_published.cend(), [&](const QRectF &rect) { return rect.contains(point); });
}

// Starts tracking a surface. Reporting the same item again only updates its name and measures it,
// without a second set of connections.
void DodorMapSurfaceFrames::reportDodorMapSurfaceFrame(const QString &name, QQuickItem *surface)
{
    if (!surface)
        return;
    for (Tracked *tracked : std::as_const(m_tracked))
        if (tracked->item == surface) {
            tracked->name = name;
            measure(*tracked);
            return;
        }
    auto *tracked = new Tracked{surface, name, {}};
    m_tracked.append(tracked);
    // The raw pointer is used here only as the key for forget(), never dereferenced, because the
    // item is already being destroyed.
    connect(surface, &QObject::destroyed, this, [this, tracked, surface] {
        dropSurfaceConnections(tracked->connections);
        m_tracked.removeOne(tracked);
        delete tracked;
        forget(surface);
    });
    watch(*tracked);
    measure(*tracked);
}

// Connects to the item and its whole chain of ancestors. It runs again when one of them gets a new
// parent, so the old connections are dropped first; otherwise they would pile up and former
// ancestors would still trigger measuring.
void DodorMapSurfaceFrames::watch(Tracked &tracked)
{
    dropSurfaceConnections(tracked.connections);
    Tracked *self = &tracked;
    // The transforms' signals are known only at run time, and connecting such a signal takes a
    // QMetaMethod as the target instead of a lambda.
    const QMetaMethod remeasure = metaObject()->method(metaObject()->indexOfSlot("measureAll()"));
    for (QQuickItem *item = tracked.item; item; item = item->parentItem()) {
        tracked.connections += watchSurfaceGeometry(item, this, [this, self] { measure(*self); });
        tracked.connections += watchSurfaceTransforms(item, this, remeasure);
        tracked.connections += connect(item, &QQuickItem::parentChanged, this, [this, self] {
            watch(*self);
            measure(*self);
        });
    }
}

void DodorMapSurfaceFrames::measure(Tracked &tracked)
{
    QQuickItem *item = tracked.item;
    if (!item)
        return;
    std::optional<QRectF> frame;
    // A hidden surface, or one that does not share a window with the canvas, gets no frame and so
    // covers nothing.
    if (item->isVisible() && m_canvas && item->window() && item->window() == m_canvas->window())
        frame = item->mapRectToItem(m_canvas, QRectF(0, 0, item->width(), item->height()));
    setFrame(item, tracked.name, frame);
}

void DodorMapSurfaceFrames::measureAll()
{
    for (Tracked *tracked : std::as_const(m_tracked))
        measure(*tracked);
}

// Many signals can lead here for one move, so listeners hear of it only if the merged frames
// differ from those published last.
void DodorMapSurfaceFrames::publishIfChanged()
{
    QHash<QString, QRectF> merged = frames();
    if (merged == m_published)
        return;
    m_published = std::move(merged);
    Q_EMIT framesChanged();
}

} // namespace quorvel
