#include "ClickTargetView.h"

namespace quorvel::TuvoActionsDemo {

ClickTargetView::ClickTargetView(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Transparent to the mouse: the click lands on the element in front.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void ClickTargetView::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void ClickTargetView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window)
        targets().append(WeakTarget{this});
}

QList<WeakTarget> &targets()
{
    static QList<WeakTarget> table;
    return table;
}

} // namespace quorvel::TuvoActionsDemo
