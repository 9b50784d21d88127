#pragma once

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>

#include <optional>

namespace quorvel {

// What the hover and pointer readers share: follows the pointer over an item whether or not its
// window is active, by watching the window's own pointer events (never consuming them, so clicks and
// hover reach the items below), and re-checks the pointer once per event-loop turn after the item or its
// window moved or changed size under a still pointer.
class InactiveWindowTracker : public QQuickItem
{
    Q_OBJECT

public:
    explicit InactiveWindowTracker(QQuickItem *parent = nullptr);
    ~InactiveWindowTracker() override;

    // Queues one re-check; further requests before it runs join it.
    void scheduleResync();
    bool resyncScheduled() const { return m_resyncScheduled; }

protected:
    // The pointer came over the window (at `scenePoint`, window coordinates).
    virtual void pointerEntered(QPointF scenePoint) = 0;
    virtual void pointerMoved(QPointF scenePoint) = 0;
    virtual void pointerLeft() = 0;
    // `local`: the pointer in item coordinates; nothing when the item has no window or nothing of it shows.
    virtual void resync(std::optional<QPointF> local, QRectF visible) = 0;

    // The visible area of the item, in item coordinates (clipped by its window and clipping parents).
    QRectF visibleRect() const;
    bool boundsContain(QPointF local) const;
    // A re-check counts only the visible area; enter and move events count the whole bounds.
    bool visiblyContains(QPointF local, QRectF visible) const { return visible.contains(local) && boundsContain(local); }
    // "<reader> mouseEntered at …" and "<reader> sync frame=…" lines, when the island trace is on.
    void traceEntered(QStringView reader, QPointF scenePoint) const;
    void traceResync(QStringView reader, QPointF local, QRectF visible, bool inside) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watchWindow(QQuickWindow *window);
    void runResync();

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    bool m_resyncScheduled = false;
};

// Whether the pointer is over the item, also in a window that is not active.
class AlwaysOnHoverReader : public InactiveWindowTracker
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isInside READ isInside NOTIFY changed)

public:
    explicit AlwaysOnHoverReader(QQuickItem *parent = nullptr);
    bool isInside() const { return m_isInside; }

Q_SIGNALS:
    // Once per change of isInside.
    void changed(bool inside);

protected:
    void pointerEntered(QPointF scenePoint) override;
    void pointerMoved(QPointF scenePoint) override;
    void pointerLeft() override;
    void resync(std::optional<QPointF> local, QRectF visible) override;

private:
    void report(bool inside);

    bool m_isInside = false;
};

// Where the pointer is inside the item (top-left origin), or nothing when it is outside, also in a
// window that is not active.
class PointerLocationReader : public InactiveWindowTracker
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPoint READ hasPoint NOTIFY changed)
    Q_PROPERTY(QPointF point READ point NOTIFY changed)

public:
    explicit PointerLocationReader(QQuickItem *parent = nullptr);
    bool hasPoint() const { return m_last.has_value(); }
    QPointF point() const { return m_last.value_or(QPointF()); }
    const std::optional<QPointF> &last() const { return m_last; }

Q_SIGNALS:
    // Once per change of the reported point (or its absence).
    void changed();

protected:
    void pointerEntered(QPointF scenePoint) override;
    void pointerMoved(QPointF scenePoint) override;
    void pointerLeft() override;
    void resync(std::optional<QPointF> local, QRectF visible) override;

private:
    void report(std::optional<QPointF> point);
    void reportScenePoint(QPointF scenePoint);

    std::optional<QPointF> m_last;
};

} // namespace quorvel
