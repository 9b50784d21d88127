// What the list keys move by, the same in every list.
#include "ListKeyMove.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {
namespace {

// One row of the table for ListKeyMove::target. The page size is not a field, because the loop
// passes 5 for each case.
struct MoveCase
{
    const char *what;
    int key;
    int modifiers;
    // -1 stands for no selection, otherwise a row from 0 to count - 1.
    int current;
    int count;
    // -1 covers two outcomes: the key with its modifiers is no list key, or the list has no row to
    // go to.
    int expected;
};

// Pages of 5 rows.
TEST(ListKeyMoveTest, ArrowsPagesAndEndsStopAtTheEndsAndLeaveShortcutsAlone)
{
    // The page cases show the clamping: 3 + 5 is 8, 17 + 5 is 22 and stops at 19, 3 - 5 is -2 and
    // stops at 0. With nothing selected, Down gives 0.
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
    // 300 / 56 is a little over 5, and the row that shows only in part does not count.
    EXPECT_EQ(ListKeyMove::rowsPerPage(300, 56), 5);
    // No whole row of 56 fits in 40, yet a page of 0 would leave Page Down standing still.
    EXPECT_EQ(ListKeyMove::rowsPerPage(40, 56), 1);
    // A row height of 0 has to give a page of one row too, not a division by zero.
    EXPECT_EQ(ListKeyMove::rowsPerPage(300, 0), 1);
    EXPECT_EQ(ListKeyMove::stepOf(Qt::Key_PageUp, 0, 0), -1) << "a page of no rows is still a row";
}

// A list of ten rows of 20 in a view of 100 (pages of 5), its rows 0, 4 and 9 headings that are passed over; a
// grid of 20 cells four to a row, two rows to a page.
TEST(ListKeyMoveTest, HeadingsArePassedOverAndAGridMovesByItsRowsOfCells)
{
    // Declared before the component, the objects and the script function, so that it is destroyed
    // after them.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Item { width: 200; height: 100\n"
                      " ListView { objectName: 'list'; anchors.fill: parent; model: 10\n"
                      "  delegate: Item { width: 200; height: 20 } }\n"
                      " GridView { objectName: 'grid'; anchors.fill: parent; cellWidth: 50; cellHeight: 50; model: 20\n"
                      "  delegate: Item { width: 50; height: 50 } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    // Both views belong to root, so these pointers hold only as long as it does.
    QObject *list = root->findChild<QObject *>(QStringLiteral("list"));
    QObject *grid = root->findChild<QObject *>(QStringLiteral("grid"));
    // Answers true for a row that may become current. A script that failed to evaluate would give
    // an error value, which the check below catches because it is not callable.
    const QJSValue notAHeading = engine.evaluate(QStringLiteral("(row => row !== 0 && row !== 4 && row !== 9)"));
    ASSERT_TRUE(notAHeading.isCallable());

    const struct
    {
        const char *what;
        QObject *view;
        // Whether the case passes the function above; otherwise an undefined value is passed and
        // no row is skipped.
        bool headings;
        int key;
        int current;
        // Headings are skipped in the direction of travel, or back from an end: Down from 3 meets
        // 4 and gives 5, End meets 9 and gives 8. In the grid Down adds 4 cells and a page 8, so 1
        // becomes 5 or 9, while Up from 2 would be -2 and gives 0.
        int expected;
    } cases[] = {
        {"down passes over a heading", list, true, Qt::Key_Down, 3, 5},
        {"up passes over a heading", list, true, Qt::Key_Up, 5, 3},
        {"up at the first row under a heading stays", list, true, Qt::Key_Up, 1, 1},
        {"home goes to the first row under the heading", list, true, Qt::Key_Home, 6, 1},
        {"end comes back from a heading at the end", list, true, Qt::Key_End, 2, 8},
        {"nothing selected: down takes the first row", list, true, Qt::Key_Down, -1, 1},
        {"a page down lands past a heading", list, true, Qt::Key_PageDown, 2, 7},
        {"without headings a page is five rows", list, false, Qt::Key_PageDown, 2, 7},
        {"a grid moves down a row of cells", grid, false, Qt::Key_Down, 1, 5},
        {"a grid's page is two rows", grid, false, Qt::Key_PageDown, 1, 9},
        {"a grid's first row stays at the top", grid, false, Qt::Key_Up, 2, 0},
        {"a grid's end is its last cell", grid, false, Qt::Key_End, 1, 19},
        {"no list key", grid, false, Qt::Key_A, 1, -1},
    };
    for (const auto &c : cases) {
        ASSERT_NE(c.view, nullptr) << c.what;
        // targetIn takes no current row as an argument; it starts from the view's own, so this has
        // to be set before each call.
        c.view->setProperty("currentIndex", c.current);
        EXPECT_EQ(ListKeyMove::targetIn(c.view, c.key, 0, c.headings ? notAHeading : QJSValue()), c.expected) << c.what;
    }
    // Relies on the order of the table: its last list case left row 2 current, and the grid cases
    // after it do not touch the list. A list case added at the end would change the 3 expected
    // below.
    EXPECT_TRUE(ListKeyMove::moveCurrent(list, Qt::Key_Down, 0, notAHeading));
    EXPECT_EQ(list->property("currentIndex").toInt(), 3) << "one on from the row set last";
    EXPECT_FALSE(ListKeyMove::moveCurrent(list, Qt::Key_Down, Qt::ControlModifier)) << "a shortcut is the page's";
}

} // namespace
} // namespace quorvel::test
