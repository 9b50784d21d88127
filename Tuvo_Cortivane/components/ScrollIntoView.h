#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace quorvel {

// Scrolls a Flickable (a ScrollView's content, a ListView) so that an item inside it shows whole: every
// list that moves the keyboard focus by keys calls it for what took the focus. Whatever control Tab reaches, in
// any window of the app, is revealed so by itself.
class ScrollIntoView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The content offset that shows [itemTop, itemTop + itemHeight] with `margin` around it, moving as
    // little as it can from `contentY` and staying inside the content.
    static qreal revealedContentY(qreal contentY, qreal viewHeight, qreal contentHeight, qreal itemTop,
                                  qreal itemHeight, qreal margin);

    // Does nothing for an item outside the flickable's content. `coveredBottom`: the band at the view's bottom
    // that something floating over it hides (a page's capture card), which the item is brought above.
    Q_INVOKABLE void reveal(QQuickItem *flickable, QQuickItem *item, qreal margin = 12, qreal coveredBottom = 0) const;
    // Reveals the item in every flickable around it, the innermost first: for a part (a section of rows) that does
    // not know the view a page places it in.
    Q_INVOKABLE void revealInViews(QQuickItem *item, qreal margin = 12) const;
};

} // namespace quorvel
