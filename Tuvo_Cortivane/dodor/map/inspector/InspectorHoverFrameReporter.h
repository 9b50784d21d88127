#pragma once

#include "InspectorHover.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>

namespace quorvel {

class DodorMapInspectorState;

// A clear item filling a row of the map inspector (or its visible list) that reports the row's frame in
// the inspector's coordinates under `frameKey`. Any move of the row or of an item above it (scrolling,
// a section opening, a new layout) asks the inspector to collect the frames again.
class InspectorHoverFrameReporter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString frameKey READ frameKey WRITE setFrameKey NOTIFY changed)
    // Empty for an area that only bounds the search (the visible list).
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY changed)
    Q_PROPERTY(quorvel::DodorMapInspectorState *inspector READ inspector WRITE setInspector NOTIFY changed)
    // The inspector's root item: the coordinate space of the frames.
    Q_PROPERTY(QQuickItem *space READ space WRITE setSpace NOTIFY changed)

public:
    explicit InspectorHoverFrameReporter(QQuickItem *parent = nullptr);
    ~InspectorHoverFrameReporter() override;

    const QString &frameKey() const { return m_frameKey; }
    void setFrameKey(const QString &key);
    const QString &nodeId() const { return m_nodeId; }
    void setNodeId(const QString &id);
    DodorMapInspectorState *inspector() const { return m_inspector; }
    void setInspector(DodorMapInspectorState *inspector);
    QQuickItem *space() const { return m_space; }
    void setSpace(QQuickItem *space);

    // The one-entry value this reporter publishes, its frame mapped into `space`.
    InspectorHoverFrames::Value report(QQuickItem *space) const;

Q_SIGNALS:
    void changed();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watchAncestors();
    void requestCollection();

    QString m_frameKey;
    QString m_nodeId;
    QPointer<DodorMapInspectorState> m_inspector;
    QPointer<QQuickItem> m_space;
    QList<QMetaObject::Connection> m_watches;
};

} // namespace quorvel
