/*
 * Paints the board's links as curves between card centres, taking frames, hover, accent and scale
 * from the canvas state at paint time. It repaints when the canvas changes or reports new items;
 * camera moves alone don't trigger one, since the curves are in content coordinates.
 */
#include "BoardLinksItem.h"

#include "BoardCanvasState.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace quorvel {

BoardLinksItem::BoardLinksItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Lets clicks and hover reach the items underneath.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void BoardLinksItem::setCanvas(BoardCanvasState *canvas)
{
    if (m_canvas == canvas)
        return;
    // Without this the previous canvas would go on triggering repaints here.
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (m_canvas)
        connect(m_canvas, &BoardCanvasState::itemsChanged, this, [this] { update(); });
    Q_EMIT canvasChanged();
    update();
}

void BoardLinksItem::paint(QPainter *painter)
{
    if (!m_canvas || m_canvas->scale() < BoardCanvasState::cardsThreshold)
        return;
    const BoardLayout &layout = m_canvas->layout();
    const std::optional<QString> hovered = m_canvas->hoveredEntryID();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const BoardLink &link : m_canvas->board().links) {
        const auto a = layout.entryFrames.constFind(link.sourceId);
        const auto b = layout.entryFrames.constFind(link.targetId);
        // A link is drawn only when both of its ends have a frame in the layout.
        if (a == layout.entryFrames.constEnd() || b == layout.entryFrames.constEnd())
            continue;
        const BoardCanvasState::LinkStyle style = BoardCanvasState::linkStyle(link, hovered);
        if (style.opacity <= 0)
            continue;
        const QPointF p = a->center();
        const QPointF q = b->center();
        QPainterPath path(p);
        path.quadTo(BoardCanvasState::linkControlPoint(p, q), q);
        QColor colour = m_canvas->accentColor();
        colour.setAlphaF(float(style.opacity));
        painter->strokePath(path, QPen(colour, style.lineWidth));
    }
}

} // namespace quorvel
