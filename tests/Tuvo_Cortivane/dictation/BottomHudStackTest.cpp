#include "dictation/BottomHudStack.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The three bottom cards over two usable areas (a panel at the top of a 1080p screen, a 768p laptop with a
// bottom panel): which cards are up decides each card's distance from the usable bottom.
TEST(BottomHudStackTest, EachCardStandsAboveTheCardsBelowIt)
{
    struct Case
    {
        bool island;
        bool dictation;
        bool polish;
        int dictationOffset;
        int polishOffset;
        int linkSaveOffset;
    };
    const Case cases[] = {
        {false, false, false, 32, 32, 32},
        {true, false, false, 116, 116, 116},
        {false, true, false, 32, 124, 124},
        {true, true, false, 116, 208, 208},
        {false, false, true, 32, 32, 124},
        {true, false, true, 116, 116, 208},
        {false, true, true, 32, 124, 216},
        {true, true, true, 116, 208, 300},
    };
    const QSize panel(360, 76);
    for (const QRect area : {QRect(0, 32, 1920, 1048), QRect(0, 0, 1366, 728)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "island " << c.island << " dictation " << c.dictation << " polish "
                                            << c.polish << " area " << area.height());
            EXPECT_EQ(BottomHudStack::dictationOffset(c.island), c.dictationOffset);
            EXPECT_EQ(BottomHudStack::polishOffset(c.island, c.dictation), c.polishOffset);
            EXPECT_EQ(BottomHudStack::linkSaveOffset(c.island, c.dictation, c.polish), c.linkSaveOffset);
            const QPoint link = BottomHudStack::origin(area, panel, c.linkSaveOffset);
            EXPECT_EQ(link.x(), area.x() + (area.width() - 360) / 2);
            EXPECT_EQ(link.y() + panel.height(), area.bottom() + 1 - c.linkSaveOffset) << "bottom edge above the usable bottom";
        }
    }
}

} // namespace
} // namespace quorvel::test
