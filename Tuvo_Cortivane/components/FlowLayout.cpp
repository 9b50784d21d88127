/*
 * Places visible child items from left to right in rows that wrap at the item's own width. Changes
 * to the children, the spacing or the size only ask for a polish, so several of them share one
 * `updatePolish`, which measures, sets the implicit size and then positions. Measuring and placing
 * are separate passes with the same wrapping rule; change both together, or the reported height no
 * longer fits the rows.
 */
#include "FlowLayout.h"

#include <algorithm>
#include <limits>

namespace quorvel {

FlowLayout::FlowLayout(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

QSizeF FlowLayout::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing)
{
    const qreal limit = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const QSizeF &size : sizes) {
        if (x + size.width() > limit) {
            // `x` includes the gap after the last item, which is taken off here. Three items of 40
            // × 20 with spacing 10 and limit 100: the third would end at 140, so it wraps, and the
            // result is 90 × 50.
            widest = std::max(widest, x - spacing);
            y += rowHeight + spacing;
            x = size.width() + spacing;
            rowHeight = size.height();
        } else {
            x += size.width() + spacing;
            rowHeight = std::max(rowHeight, size.height());
        }
    }
    // The last row never reaches the wrapping branch, so it is counted here.
    widest = std::max(widest, x - spacing);
    // An item wider than the limit does not make the reported width exceed it.
    return QSizeF(std::min(widest, limit), y + rowHeight);
}

QList<QPointF> FlowLayout::placeSubviews(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing)
{
    QList<QPointF> corners;
    corners.reserve(sizes.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF &size : sizes) {
        if (x + size.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        corners.append(QPointF(x, y));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return corners;
}

QList<QQuickItem *> FlowLayout::placedChildren() const
{
    QList<QQuickItem *> children;
    for (QQuickItem *child : childItems()) {
        // A Repeater is an item of its own but only stands for its delegates.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            children.append(child);
    }
    return children;
}

void FlowLayout::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    // Hidden children take no room, so showing or hiding one needs a new pass.
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes.append(child->size());

    // Only an explicit width limits the rows. The implicit width is set by this method, and
    // wrapping at it would feed one pass's result into the next.
    const std::optional<qreal> proposed = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    const QSizeF measured = sizeThatFits(sizes, proposed, m_spacing);
    setImplicitSize(measured.width(), measured.height());

    // Without a width of its own the row is unbounded, so sums that round differently never wrap.
    const qreal boundsWidth = proposed.value_or(std::numeric_limits<qreal>::infinity());
    const QList<QPointF> corners = placeSubviews(sizes, QRectF(0, 0, boundsWidth, height()), m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i)
        children[i]->setPosition(corners[i]);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent, where its changes must not cause a
        // layout here.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Child positions are relative to this item, so a move alone changes none of them.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void FlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

} // namespace quorvel
