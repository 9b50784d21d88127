#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace quorvel {

// The map screen's registry of the floating panels' rectangles, by panel name, in the canvas item's
// coordinates. The renderer keeps labels out of them and the pointer handlers leave input over them to
// the panels. Panels are merged in the order they first reported: when two share a name the later one's
// rectangle counts; a hidden or destroyed panel contributes nothing.
class DodorMapSurfaceFrames : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
    Q_PROPERTY(QVariantMap frames READ framesMap NOTIFY framesChanged)

public:
    explicit DodorMapSurfaceFrames(QObject *parent = nullptr);
    ~DodorMapSurfaceFrames() override;

    // The item whose coordinates the rectangles are in.
    QQuickItem *canvas() const { return m_canvas; }
    void setCanvas(QQuickItem *canvas);

    // A panel's rectangle, or none while it is hidden. The first report places the panel in the order.
    void setFrame(const QObject *surface, const QString &name, std::optional<QRectF> frame);
    void forget(const QObject *surface);

    QHash<QString, QRectF> frames() const;
    QVariantMap framesMap() const;
    QList<QRectF> occludedRects() const;
    bool isOverSurface(QPointF point) const;

    // Follows the item from now on: its rectangle in the canvas whenever it or an ancestor moves, resizes
    // or shows; nothing while hidden; gone with the item.
    Q_INVOKABLE void reportDodorMapSurfaceFrame(const QString &name, QQuickItem *surface);

Q_SIGNALS:
    void canvasChanged();
    void framesChanged();

private:
    struct Entry
    {
        const QObject *surface = nullptr;
        QString name;
        std::optional<QRectF> frame;
    };
    struct Tracked;

    void measure(Tracked &tracked);
    void watch(Tracked &tracked);
    void publishIfChanged();

private Q_SLOTS:
    // Also run by a moving transform (a Translate, a Scale) of a panel or an ancestor.
    void measureAll();

private:
    QPointer<QQuickItem> m_canvas;
    QList<QMetaObject::Connection> m_canvasConnections;
    QList<Entry> m_entries;
    QList<Tracked *> m_tracked;
    QHash<QString, QRectF> m_published;
};

} // namespace quorvel
