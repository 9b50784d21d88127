#include "ScrollIntoView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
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

void ScrollIntoView::reveal(QQuickItem *flickable, QQuickItem *item, qreal margin, qreal coveredBottom) const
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
    const qreal shown = std::max<qreal>(flickable->height() - coveredBottom, item->height() + 2 * margin);
    const qreal next = revealedContentY(contentY - originY, shown,
                                        flickable->property("contentHeight").toReal() - (flickable->height() - shown),
                                        top - originY, item->height(), margin) + originY;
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

namespace {

// While the app handles a Tab or Backtab press: what takes the focus then was reached by the keys.
class TabPresses : public QObject
{
public:
    using QObject::QObject;
    bool handling = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            handling = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            if (handling)
                // Ends once this press has been handled, or at the next input.
                QTimer::singleShot(0, this, [this] { handling = false; });
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            handling = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// What Tab or Backtab gave the keyboard to is scrolled into every view around it, in every window of the app:
// Tab through a settings page, a list of rows or a grid reaches stops below the fold. A click moves no view.
void revealWhatTabReaches()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    auto *presses = new TabPresses(application);
    application->installEventFilter(presses);
    QObject::connect(application, &QGuiApplication::focusObjectChanged, presses, [presses](QObject *object) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item)
            return;
        const bool byTab = presses->handling;
        // A control sets its reason as it takes the focus, which may come after this news.
        QTimer::singleShot(0, item, [byTab, item = QPointer<QQuickItem>(item)] {
            if (!item || !item->hasActiveFocus())
                return;
            QQuickItem *stop = item;
            while (stop->parentItem() && !stop->inherits("QQuickControl") && !stop->activeFocusOnTab())
                stop = stop->parentItem();
            const int reason = stop->property("focusReason").toInt();
            if (byTab || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                quorvel::ScrollIntoView().revealInViews(stop);
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(revealWhatTabReaches)
