// Every list of rows on every page of the main window, as the loaded window holds them: a press on one of its rows
// is read by the app's press keeper as a press on that list's row, so none of them takes a press meant for the
// row that stood there a moment before.
#include "../components/RowDoubleClicks.h"
#include "MainWindowPages.h"

#include "QmlHarness.h"

#include "RowPressGuard.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(RowPressesOnEveryPageTest, APressOnEveryListsRowIsReadAsAPressOnThatRow)
{
    QmlHarness harness;
    MainWindowPages pages;
    QQuickWindow *window = pages.open(harness);
    ASSERT_NE(window, nullptr);
    RowPressGuard guard(*qGuiApp, pages.clock());
    QStringList unread;
    QStringList read;
    for (const QString &view : pages.views()) {
        pages.show(view);
        settleWithFrame(*window);
        for (const RowList &list : rowListsIn(*window)) {
            QQuickItem *taker = list.firstRowTaker(*window);
            if (!taker)
                continue;
            const QPointF at = taker->mapToScene(QPointF(taker->width() / 2, taker->height() / 2));
            bool found = false;
            for (const QVariant &row : RowPressGuard::rowsAt(*window, at))
                found = found || row.toList().value(0).value<quintptr>() == quintptr(list.list.data());
            (found ? read : unread).append(view + u": "_s + list.where);
        }
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.join(u'\n').toStdString();
    // The pages' lists were there to be pressed: the notes, the tasks, the media, the dictations and more.
    EXPECT_GE(read.size(), 8) << read.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel::test
