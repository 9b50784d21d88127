#pragma once

// The list keys walked as a user walks them while a list holds the keyboard: Home to its first row that can be
// selected, Down to the next, Up back, Page Down more than a row on, End to the last row, Down there stays,
// Home back to the first. `selected` reads the row the list shows as selected (its current row by default). Each
// row the keys reach shows whole in every view that scrolls around it.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeySequence>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {

// Where the row the keys reached does not show whole in a view that scrolls around it, that view's name; empty
// when it shows. The row is what holds the keyboard, or the list's current row while the list itself holds it.
inline QString viewHidingTheCurrentRow(QQuickWindow *window, QQuickItem *list)
{
    QQuickItem *row = window->activeFocusItem();
    if (!row || row == list)
        row = qvariant_cast<QQuickItem *>(list->property("currentItem"));
    if (!row)
        return QStringLiteral("no current row");
    for (QQuickItem *view = row->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF shown = row->mapRectToItem(view, QRectF(0, 0, row->width(), row->height()));
        if (shown.top() < -0.5 || shown.bottom() > view->height() + 0.5)
            return view->objectName().isEmpty() ? QString::fromUtf8(view->metaObject()->className()) : view->objectName();
    }
    return {};
}

// Lets the window lay out and draw what a key or a scroll left pending: rows built around the place settle their
// heights then, and reused rows take their new places.
inline void drawPending(QQuickWindow *window)
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        window->grabWindow();
    }
    QCoreApplication::processEvents();
}

// Scrolled by hand to its far end after the keys moved the selection (as its scroll bar, dragged there, puts it:
// no flick starts), the list stays where the hand put it while the rows it builds there settle their heights and
// rows are reused: it does not go back to the row the keys reached. Nothing to scroll in a list that shows whole.
inline void expectAScrollByHandStays(QQuickWindow *window, QQuickItem *list)
{
    const qreal height = list->height();
    if (list->property("contentHeight").toReal() <= height + 1)
        return;
    const auto fromTop = [&] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
    const auto toEnd = [&] { return list->property("contentHeight").toReal() - height - fromTop(); };
    const bool downward = toEnd() > fromTop();
    for (int step = 0; step < 4; ++step) {
        const qreal origin = list->property("originY").toReal();
        list->setProperty("contentY", downward ? origin + list->property("contentHeight").toReal() - height : origin);
        drawPending(window);
    }
    if (downward)
        EXPECT_LT(toEnd(), height) << "the list stays at the end where the hand put it";
    else
        EXPECT_LT(fromTop(), height) << "the list stays at the top where the hand put it";
}

inline void expectListKeysMoveTheSelection(QQuickWindow *window, QQuickItem *list, int lastRow,
                                           std::function<int()> selected = {})
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(list, nullptr);
    if (!selected)
        selected = [list] { return list->property("currentIndex").toInt(); };
    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->hasActiveFocus()) << "the list takes the keyboard";
    // Each row the keys reach shows whole once the window has laid out and drawn what the press left pending:
    // rows a far move builds around it settle their heights then, and may push it out of view.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(window, key);
        drawPending(window);
        EXPECT_EQ(viewHidingTheCurrentRow(window, list), QString())
            << "the row " << QKeySequence(key).toString().toStdString() << " reached shows whole";
        return selected();
    };
    const int first = press(Qt::Key_Home);
    EXPECT_GE(first, 0) << "Home selects the first row";
    const int next = press(Qt::Key_Down);
    EXPECT_GT(next, first) << "Down moves on";
    EXPECT_EQ(press(Qt::Key_Up), first) << "Up moves back";
    const int paged = press(Qt::Key_PageDown);
    EXPECT_GT(paged, next) << "Page Down moves by more than a row";
    EXPECT_EQ(press(Qt::Key_End), lastRow) << "End goes to the last row";
    EXPECT_EQ(press(Qt::Key_Down), lastRow) << "the end stays the end";
    expectAScrollByHandStays(window, list);
    EXPECT_EQ(press(Qt::Key_Home), first) << "Home goes back";
}

} // namespace quorvel::test
