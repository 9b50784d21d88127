// The content offset that brings a focused item into view.
#include "ScrollIntoView.h"

#include "EventWait.h"
#include "QmlHarness.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

struct RevealCase
{
    const char *what;
    qreal contentY;
    qreal itemTop;
    qreal itemHeight;
    qreal expected;
};

// A 300 px view over 1,000 px of content, 10 px of margin.
TEST(ScrollIntoViewTest, MovesAsLittleAsItCanAndStaysInsideTheContent)
{
    const RevealCase cases[] = {
        {"already whole", 100, 150, 40, 100},
        {"below the view", 0, 400, 40, 150},
        {"above the view", 500, 420, 40, 410},
        {"first row near the top", 200, 5, 40, 0},
        {"last row at the end", 0, 960, 40, 700},
        {"taller than the view shows its top", 0, 400, 500, 390},
    };
    for (const RevealCase &c : cases)
        EXPECT_EQ(ScrollIntoView::revealedContentY(c.contentY, 300, 1000, c.itemTop, c.itemHeight, 10), c.expected)
            << c.what;
}

// A row of a section that does not know where the page put it, in a short view inside the page's own view: each
// view scrolls as little as shows it whole, the inner one first.
TEST(ScrollIntoViewTest, RevealInViewsScrollsEveryViewAroundTheItem)
{
    QmlHarness harness;
    QQuickWindow *window = harness.loadInline(R"(
import QtQuick
Window {
    width: 200; height: 200; visible: true
    Flickable {
        objectName: "page"
        anchors.fill: parent
        contentHeight: 1000
        Item {
            y: 600; width: 200; height: 300
            Flickable {
                objectName: "inner"
                width: 200; height: 100
                contentHeight: 500
                Rectangle { objectName: "row"; y: 400; width: 200; height: 40 }
            }
        }
    }
}
)");
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_NE(window, nullptr);
    QQuickItem *row = harness.findItem(QStringLiteral("row"));
    QQuickItem *page = harness.findItem(QStringLiteral("page"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(page, nullptr);
    // The page takes the window's height once the window system has shown the window, a few turns later on a
    // busy machine: the reveal is judged against that height.
    ASSERT_TRUE(waitUntil([&] { return window->isExposed() && page->height() == 200; }, 10000)) << page->height();
    ScrollIntoView().revealInViews(row, 10);
    EXPECT_EQ(harness.findItem(QStringLiteral("inner"))->property("contentY").toReal(), 440 + 10 - 100);
    // Then at 600 + 400 - 350 in the page's content.
    EXPECT_EQ(page->property("contentY").toReal(), 650 + 40 + 10 - 200);
    ScrollIntoView().revealInViews(nullptr);
}

} // namespace
} // namespace quorvel::test
