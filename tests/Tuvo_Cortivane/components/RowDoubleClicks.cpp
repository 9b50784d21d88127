/*
 * Finds the lists in a window's item tree, picks the control in a row that a test should click,
 * clicks it twice at a set distance on a manual clock, and counts the records that changed. Lists
 * are recognised by their Qt Quick class and controls by their `clicked` signal and their words,
 * so pages need no test hooks. rowListsIn comes first; its entries then look up their rows anew on
 * each call, because a click may delete items. Events, deferred deletions and a frame are worked
 * off between steps, so each lookup sees the page as it stands after the last one.
 */
#include "RowDoubleClicks.h"

#include "EventWait.h"
#include "ManualClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

// What a control says it does, by the words a user reads and the name the code gives it.
QString wordsOf(QQuickItem &control)
{
    // A property the control lacks reads as an empty string. The joining space keeps the end of
    // one text from forming a word with the start of the next.
    QStringList words{control.objectName(), control.property("text").toString(), control.property("tip").toString()};
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control))
        words.append(accessible->text(QAccessible::Name));
    return words.join(u' ');
}

// The acts a click does at once, in the order one is chosen from a row that offers several: what takes a record
// away before what marks it.
const QList<QRegularExpression> &acts()
{
    // Built once, and the order is the preference. Patterns match inside names, so "remove" finds
    // "removeButton", while `check\b` finds "taskCheck" but not "checkbox".
    static const QList<QRegularExpression> words = [] {
        QList<QRegularExpression> made;
        for (const QString &word : {u"delete"_s, u"remove"_s, u"revoke"_s, u"dismiss|hide it"_s, u"decline"_s,
                                    u"approve|add to your actions"_s, u"accept"_s, u"undo"_s,
                                    u"mark as done|completion|check\\b|\\bcomplete\\b"_s})
            made.append(QRegularExpression(word, QRegularExpression::CaseInsensitiveOption));
        return made;
    }();
    return words;
}

// Goes by the signal rather than the class, which takes in buttons, mouse areas and QML types that
// declare `clicked` themselves; methodCount includes inherited methods.
bool clickable(const QQuickItem &item)
{
    const QMetaObject *meta = item.metaObject();
    for (int at = 0; at < meta->methodCount(); ++at) {
        const QMetaMethod method = meta->method(at);
        if (method.methodType() == QMetaMethod::Signal && method.name() == "clicked")
            return true;
    }
    return false;
}

// The controls inside `row` that are shown and enabled and can be clicked.
void controlsIn(QQuickItem *row, QList<QQuickItem *> &found)
{
    // A hidden or disabled item ends the search for its whole subtree.
    if (!row->isVisible() || !row->isEnabled())
        return;
    if (clickable(*row))
        found.append(row);
    for (QQuickItem *child : row->childItems())
        controlsIn(child, found);
}

QQuickItem *actionIn(QQuickItem *row)
{
    QList<QQuickItem *> controls;
    controlsIn(row, controls);
    // Acts are the outer loop, so preference beats position: in a row with a tick first and a
    // delete button after it, the delete button is chosen.
    for (const QRegularExpression &act : acts())
        for (QQuickItem *control : controls)
            if (act.match(wordsOf(*control)).hasMatch())
                return control;
    return nullptr;
}

QList<QQuickItem *> rowsOf(QQuickItem &list)
{
    QList<QQuickItem *> rows;
    const int count = list.property("count").toInt();
    // The two kinds of list name their lookup differently. It is invoked by name, as these classes
    // have no public C++ header.
    const char *const at = list.inherits("QQuickRepeater") ? "itemAt" : "itemAtIndex";
    for (int index = 0; index < count; ++index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(&list, at, Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        // A view creates items only for some of its rows, so an index without one is skipped and a
        // position here need not be the model's index.
        if (row)
            rows.append(row);
    }
    return rows;
}

void findLists(QQuickItem *item, QList<RowList> &found)
{
    // With fewer than two rows, no other record could come to stand under the pointer.
    if ((item->inherits("QQuickRepeater") || item->inherits("QQuickItemView")) && item->property("count").toInt() >= 2) {
        QString where = QString::fromLatin1(item->metaObject()->className());
        if (!item->objectName().isEmpty())
            where += u" \""_s + item->objectName() + u'"';
        if (QQuickItem *parent = item->parentItem(); parent && !parent->objectName().isEmpty())
            where += u" in \""_s + parent->objectName() + u'"';
        found.append({where, item});
    }
    // The search goes on below a list, so a list inside another's rows is found as well.
    for (QQuickItem *child : item->childItems())
        findLists(child, found);
}

} // namespace

QQuickItem *RowList::firstRowAction(QQuickWindow &window) const
{
    if (!list)
        return nullptr;
    for (QQuickItem *row : rowsOf(*list)) {
        if (!row->isVisible() || row->width() <= 0 || row->height() <= 0)
            continue;
        // Some controls show only while the pointer is over their row, so the pointer is moved
        // there and a frame drawn before looking.
        QTest::mouseMove(&window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        settleWithFrame(window);
        if (QQuickItem *action = actionIn(row))
            return action;
    }
    return nullptr;
}

QQuickItem *RowList::firstRowTaker(QQuickWindow &window) const
{
    if (!list)
        return nullptr;
    const QRectF shown(QPointF(), QSizeF(window.size()));
    const std::function<QQuickItem *(QQuickItem *)> takerIn = [&](QQuickItem *item) -> QQuickItem * {
        if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
            return nullptr;
        bool takes = item->acceptedMouseButtons() & Qt::LeftButton;
        // Pointer handlers are not items; they appear among the item's QObject children and can
        // take a press the item itself does not accept.
        for (const QObject *child : item->children())
            takes = takes || child->inherits("QQuickPointerHandler");
        const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        bool inside = shown.contains(bounds.center());
        // The centre must also lie inside each clipping ancestor, or a row scrolled out of its
        // view would count as reachable.
        for (QQuickItem *up = item->parentItem(); up && inside; up = up->parentItem())
            inside = !up->clip() || up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(bounds.center());
        if (takes && inside)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = takerIn(child))
                return found;
        return nullptr;
    };
    for (QQuickItem *row : rowsOf(*list))
        if (QQuickItem *taker = takerIn(row))
            return taker;
    return nullptr;
}

QList<RowList> rowListsIn(QQuickWindow &window)
{
    QList<RowList> found;
    findLists(window.contentItem(), found);
    return found;
}

// From {a: open, b: open} to {a: done, c: open} gives 3: a changed, b is gone and c is new. The
// first loop counts the changed and the gone, the second the new.
int changedBetween(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    int changed = 0;
    for (auto record = before.cbegin(); record != before.cend(); ++record)
        changed += after.value(record.key(), u"<gone>"_s) != record.value() ? 1 : 0;
    for (auto record = after.cbegin(); record != after.cend(); ++record)
        changed += before.contains(record.key()) ? 0 : 1;
    return changed;
}

void settleWithFrame(QQuickWindow &window)
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        // processEvents alone can leave deleteLater requests waiting, so they are sent explicitly;
        // several rounds let work posted by one round run in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int frames = 0;
    const QMetaObject::Connection counted =
        QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&frames] { ++frames; });
    window.update();
    waitUntil([&] { return frames > 0; }, 5000);
    // The slot refers to the local counter, so it must be disconnected before this function
    // returns.
    QObject::disconnect(counted);
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void doubleClick(QQuickWindow &window, QQuickItem &control, ManualClock &clock, std::chrono::milliseconds apart)
{
    // Worked out before the first click, which may delete the control; the second click uses the
    // point alone.
    const QPoint at = control.mapToScene(QPointF(control.width() / 2, control.height() / 2)).toPoint();
    QTest::mouseMove(&window, at);
    settleWithFrame(window);
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    settleWithFrame(window);
    clock.advance(apart);
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    settleWithFrame(window);
}

} // namespace quorvel::test
