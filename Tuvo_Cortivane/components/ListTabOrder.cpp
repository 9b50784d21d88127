#include "ListTabOrder.h"

#include <QtQuick/QQuickItem>

namespace quorvel {

bool ListTabOrder::step(QQuickItem *list, QQuickItem *row, int index, bool forward) const
{
    if (!list || !row)
        return false;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const int next = index + (forward ? 1 : -1);
    if (next >= 0 && next < list->property("count").toInt()) {
        // Scrolled to, the row is made at once and laid out in its place, wherever the list was.
        constexpr int contain = 4; // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, next), Q_ARG(int, contain));
        QQuickItem *target = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, target), Q_ARG(int, next));
        if (!target)
            return false;
        target->forceActiveFocus(reason);
        return true;
    }
    // Past the ends the rows' places in the chain mean nothing: skip every one of them.
    QQuickItem *outside = row->nextItemInFocusChain(forward);
    for (int guard = 0; outside && outside != row && list->isAncestorOf(outside) && guard < 10000; ++guard)
        outside = outside->nextItemInFocusChain(forward);
    if (!outside || outside == row || list->isAncestorOf(outside))
        return false;
    outside->forceActiveFocus(reason);
    return true;
}

} // namespace quorvel
