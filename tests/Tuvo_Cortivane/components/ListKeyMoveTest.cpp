// What the list keys move by, the same in every list.
#include "ListKeyMove.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

struct MoveCase
{
    const char *what;
    int key;
    int modifiers;
    int current;
    int count;
    int expected;
};

// Pages of 5 rows.
TEST(ListKeyMoveTest, ArrowsPagesAndEndsStopAtTheEndsAndLeaveShortcutsAlone)
{
    const MoveCase cases[] = {
        {"down one", Qt::Key_Down, 0, 3, 20, 4},
        {"up one", Qt::Key_Up, 0, 3, 20, 2},
        {"down at the last row stays", Qt::Key_Down, 0, 19, 20, 19},
        {"up at the first row stays", Qt::Key_Up, 0, 0, 20, 0},
        {"a page down", Qt::Key_PageDown, 0, 3, 20, 8},
        {"a page down past the end stops at the last row", Qt::Key_PageDown, 0, 17, 20, 19},
        {"a page up past the start stops at the first row", Qt::Key_PageUp, 0, 3, 20, 0},
        {"end", Qt::Key_End, 0, 3, 20, 19},
        {"home", Qt::Key_Home, 0, 12, 20, 0},
        {"the keypad's arrows too", Qt::Key_Down, Qt::KeypadModifier, 3, 20, 4},
        {"nothing selected: down takes the first", Qt::Key_Down, 0, -1, 20, 0},
        {"nothing selected: end takes the last", Qt::Key_End, 0, -1, 20, 19},
        {"an empty list", Qt::Key_Down, 0, -1, 0, -1},
        {"Alt+Down is the page's (moving a task)", Qt::Key_Down, Qt::AltModifier, 3, 20, -1},
        {"Ctrl+End is the page's", Qt::Key_End, Qt::ControlModifier, 3, 20, -1},
        {"a letter is no list key", Qt::Key_A, 0, 3, 20, -1},
    };
    for (const MoveCase &c : cases)
        EXPECT_EQ(ListKeyMove::target(c.key, c.modifiers, c.current, c.count, 5), c.expected) << c.what;
}

TEST(ListKeyMoveTest, APageIsTheWholeRowsTheViewShowsAndAtLeastOne)
{
    EXPECT_EQ(ListKeyMove::rowsPerPage(300, 56), 5);
    EXPECT_EQ(ListKeyMove::rowsPerPage(40, 56), 1);
    EXPECT_EQ(ListKeyMove::rowsPerPage(300, 0), 1);
    EXPECT_EQ(ListKeyMove::stepOf(Qt::Key_PageUp, 0, 0), -1) << "a page of no rows is still a row";
}

} // namespace
} // namespace quorvel::test
