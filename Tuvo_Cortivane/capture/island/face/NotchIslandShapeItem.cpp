/*
 * Draws the housing and answers hit tests from the same geometry. paint(), outline() and
 * contains() each narrow the item by the flare and build a NotchIslandShape from the current
 * fields, so what is drawn and what takes presses agree.
 */
#include "NotchIslandShapeItem.h"

#include "NotchIslandShape.h"

#include <QtGui/QPainter>

namespace quorvel {

NotchIslandShapeItem::NotchIslandShapeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The two colours are MEMBER properties with this same notify signal, so writing them from QML
    // repaints too, without a setter.
    connect(this, &NotchIslandShapeItem::shapeChanged, this, [this] { update(); });
}

void NotchIslandShapeItem::changed(double &field, double value)
{
    // An unchanged value emits nothing, so writing the same number again costs no repaint.
    if (field == value)
        return;
    field = value;
    Q_EMIT shapeChanged();
}

void NotchIslandShapeItem::setFlare(double value)
{
    changed(m_flare, value);
}

void NotchIslandShapeItem::setTopRadius(double value)
{
    changed(m_topRadius, value);
}

void NotchIslandShapeItem::setBottomRadius(double value)
{
    changed(m_bottomRadius, value);
}

void NotchIslandShapeItem::paint(QPainter *painter)
{
    // The item's own area less the flare on each side, so the flare tips stay inside what is painted.
    const double inset = std::max(m_flare, 0.0);
    // With a width of 320 and a flare of 10 the body runs from 10 to 310, and the flare tips reach
    // 0 and 320.
    const QRectF body(inset, 0, width() - 2 * inset, height());
    const NotchIslandShape shape{m_flare, m_topRadius, m_bottomRadius};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape.path(body), m_fill);
    painter->strokePath(shape.rimPath(body), QPen(m_rim, 1));
}

QPolygonF NotchIslandShapeItem::outline() const
{
    const double inset = std::max(m_flare, 0.0);
    const QRectF body(inset, 0, width() - 2 * inset, height());
    return NotchIslandShape{m_flare, m_topRadius, m_bottomRadius}.path(body).toFillPolygon();
}

bool NotchIslandShapeItem::contains(const QPointF &point) const
{
    const double inset = std::max(m_flare, 0.0);
    const QRectF body(inset, 0, width() - 2 * inset, height());
    return NotchIslandShape{m_flare, m_topRadius, m_bottomRadius}.path(body).contains(point);
}

} // namespace quorvel
