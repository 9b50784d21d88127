// The content offset that brings a focused item into view.
#include "ScrollIntoView.h"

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

} // namespace
} // namespace quorvel::test
