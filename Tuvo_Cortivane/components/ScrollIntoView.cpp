#include "ScrollIntoView.h"

#include <QtQuick/QQuickItem>

#include <algorithm>

namespace quorvel {

qreal ScrollIntoView::revealedContentY(qreal contentY, qreal viewHeight, qreal contentHeight, qreal itemTop,
                                       qreal itemHeight, qreal margin)
{
    qreal wanted = contentY;
    if (itemTop - margin < contentY)
        wanted = itemTop - margin;
    else if (itemTop + itemHeight + margin > contentY + viewHeight)
        // An item taller than the view shows its top.
        wanted = std::min(itemTop - margin, itemTop + itemHeight + margin - viewHeight);
    // A ListView's content height is an estimate: a view its own positioning put past it stays there.
    const qreal last = std::max<qreal>({0, contentHeight - viewHeight, contentY});
    return std::clamp<qreal>(wanted, 0, last);
}

void ScrollIntoView::reveal(QQuickItem *flickable, QQuickItem *item, qreal margin) const
{
    if (!flickable || !item)
        return;
    auto *content = qvariant_cast<QQuickItem *>(flickable->property("contentItem"));
    // What took the focus elsewhere (a sheet, another pane) is not this view's to scroll to.
    if (!content || !content->isAncestorOf(item))
        return;
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal contentY = flickable->property("contentY").toReal();
    // A ListView's content may start above zero; its offsets are in the content's own frame.
    const qreal originY = flickable->property("originY").toReal();
    const qreal next = revealedContentY(contentY - originY, flickable->height(),
                                        flickable->property("contentHeight").toReal(), top - originY,
                                        item->height(), margin) + originY;
    if (!qFuzzyCompare(next + 1, contentY + 1))
        flickable->setProperty("contentY", next);
}

void ScrollIntoView::revealInViews(QQuickItem *item, qreal margin) const
{
    if (!item)
        return;
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->inherits("QQuickFlickable"))
            reveal(at, item, margin);
    }
}

} // namespace quorvel
