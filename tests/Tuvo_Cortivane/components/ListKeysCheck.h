#pragma once

// The list keys walked as a user walks them while a list holds the keyboard: Home to its first row that can be
// selected, Down to the next, Up back, Page Down more than a row on, End to the last row, Down there stays,
// Home back to the first. `selected` reads the row the list shows as selected (its current row by default).
#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {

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
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(window, key);
        QCoreApplication::processEvents();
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
    EXPECT_EQ(press(Qt::Key_Home), first) << "Home goes back";
}

} // namespace quorvel::test
