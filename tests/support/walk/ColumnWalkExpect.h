#pragma once

// A view's column of a Repeater's rows held to the whole list walk: the walk finds it among the window's lists,
// every list it finds keeps the walk at its stricter grade, and the ring the keys draw on the column's second row
// is kept as a picture to look at.
#include "ListWalk.h"
#include "QmlHarness.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::test {

// `column` is the view's item that holds the column's rows (the column, or the section around it).
inline void expectTheColumnWalks(QmlHarness &harness, QQuickItem *column, const QString &picture)
{
    ASSERT_NE(column, nullptr);
    QQuickWindow *window = column->window();
    ASSERT_NE(window, nullptr);
    QList<walk::FoundList> lists = walk::listsIn(window);
    const auto at = std::find_if(lists.begin(), lists.end(), [&](const walk::FoundList &found) {
        return !found.rows.isEmpty() && found.rows.constFirst() && column->isAncestorOf(found.rows.constFirst());
    });
    QStringList places;
    for (const walk::FoundList &found : lists)
        places << found.place + u' ' + QString::number(found.rows.size());
    const std::string name = column->objectName().toStdString();
    ASSERT_NE(at, lists.end()) << name << " is not among the columns the walk finds (" << places.join(u", ").toStdString() << ")";
    ASSERT_GE(at->rows.size(), 3) << name << " is hosted with fewer than three rows";
    walk::FoundList subject = *at;
    // Home and Down from the first row: the ring on the second, as the user sees it.
    if (QQuickItem *first = subject.rows.constFirst())
        first->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Home);
    QTest::keyClick(window, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.saveGrab(picture).isEmpty());
    // The column first, while all its rows stand (the walk passes over a list whose rows went), then the others
    // the window shows once it is done.
    ASSERT_TRUE(std::all_of(subject.rows.begin(), subject.rows.end(), [](const QPointer<QQuickItem> &row) { return !row.isNull(); }))
        << name << " lost rows to the keys";
    EXPECT_EQ(walk::walkList(window, subject, true), QStringList()) << subject.place.toStdString();
    for (walk::FoundList &found : walk::listsIn(window)) {
        if (found.rows.isEmpty() || !found.rows.constFirst() || !column->isAncestorOf(found.rows.constFirst()))
            EXPECT_EQ(walk::walkList(window, found, true), QStringList()) << found.place.toStdString();
    }
}

} // namespace quorvel::test
