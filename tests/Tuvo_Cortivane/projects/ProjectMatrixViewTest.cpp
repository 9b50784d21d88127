/*
 * Checks the four-quadrant matrix of a project's tasks, first through its state object and then
 * through the rendered view. Tasks built by prioritised() are loaded through the shared fixture,
 * the matrix sorts them into cells, and a drop writes through to the store, after which the cards
 * are read back from the matrix. State tests look at counts and card ids; view tests show the QML
 * with the same matrix object, send it drag and mouse events and measure or photograph the items.
 * Writes and layout finish in the event loop, hence the waits before results are read.
 */
#include "ProjectTaskTabsFixture.h"

#include "EventWait.h"
#include "ProjectMatrixViewState.h"
#include "WindowReadability.h"

#include "AppAppearance.h"

#include <QtCore/QMimeData>
#include <functional>
#include <QtGui/QDropEvent>
#include <QtQml/QQmlProperty>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace project_matrix_view {

class ProjectMatrixViewTest : public ProjectTaskTabsTest
{
protected:
    // Index 0 is q1 and index 3 is q4, here and in cardIds().
    QVariantMap cell(int index) const { return matrix.quadrants().at(index).toMap(); }
    // Keeps the order of the rows, so comparisons check the sorting of a cell as well as its
    // content.
    QStringList cardIds(int index) const
    {
        QStringList ids;
        for (const ActionsListRow &card : matrix.cards(index)->rows())
            ids.append(card.taskId);
        return ids;
    }
    // An empty quadrant leaves the placing to the priority; a set one overrides it.
    static JournalTask prioritised(int n, TaskPriority priority, std::optional<EisenhowerQuadrant> quadrant,
                                   bool completed = false)
    {
        JournalTask made = task(n, 0);
        made.priority = priority;
        made.eisenhowerQuadrant = quadrant;
        made.isCompleted = completed;
        return made;
    }
};

TEST_F(ProjectMatrixViewTest, OpenCountsIgnoreShowCompletedWhileCardsFollowIt)
{
    // A stored quadrant wins over the priority; without one the priority places the task.
    loadProjectTasks({prioritised(1, TaskPriority::low, std::nullopt), prioritised(2, TaskPriority::low, EisenhowerQuadrant::q1),
                      prioritised(3, TaskPriority::high, std::nullopt, true), prioritised(4, TaskPriority::minimal, std::nullopt),
                      prioritised(5, TaskPriority::medium, EisenhowerQuadrant::q4, true)});
    // Task 1 is low and lands in q3, task 4 is minimal and lands in q4. Task 2 is also low, but
    // its stored q1 wins. Tasks 3 and 5 are completed: they show up as cards in q1 and q4 only in
    // the first case, after the open ones, and the counts stay 1, 0, 1, 1 in both.
    const struct
    {
        bool showCompleted;
        QList<int> counts;
        QList<QStringList> cards;
    } cases[] = {
        {true, {1, 0, 1, 1}, {{viewTaskText(2), viewTaskText(3)}, {}, {viewTaskText(1)}, {viewTaskText(4), viewTaskText(5)}}},
        {false, {1, 0, 1, 1}, {{viewTaskText(2)}, {}, {viewTaskText(1)}, {viewTaskText(4)}}},
    };
    for (const auto &c : cases) {
        matrix.setShowCompleted(c.showCompleted);
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(cell(q).value(u"openCount"_s).toInt(), c.counts[q]) << c.showCompleted << " q" << q + 1;
            EXPECT_EQ(cardIds(q), c.cards[q]) << c.showCompleted << " q" << q + 1;
        }
    }
    EXPECT_EQ(cell(0).value(u"title"_s), u"DO"_s);
    // The hint is there although q4 holds cards, so it does not depend on the cell being empty.
    EXPECT_EQ(cell(3).value(u"hint"_s), u"Drag low-value tasks here to drop them"_s);
}

TEST_F(ProjectMatrixViewTest, ADropMovesOnlyAPageTaskIntoAnotherQuadrant)
{
    JournalTask foreign = prioritised(9, TaskPriority::high, std::nullopt);
    // Task 9 is in the store but set apart by the second argument, so dropping it must change
    // nothing even though its id is valid.
    loadProjectTasks({prioritised(1, TaskPriority::low, std::nullopt), foreign}, {foreign.id});
    // Refused drops aim at a quadrant the task is not in, except the q3 one, so nothing but the
    // text or the task itself can explain the refusal. The braced id matters because QUuid would
    // parse it, while a drop must not accept it; lower case is accepted. The writing case stays
    // last, since it moves task 1 out of the q3 that the case before it needs.
    const struct
    {
        QString text;
        const char *quadrant;
        bool writes;
    } cases[] = {
        {u"Order cedar boards"_s, "q1", false},
        {u"{"_s + viewTaskText(1) + u"}"_s, "q1", false},
        {viewTaskText(9), "q2", false},
        {viewTaskText(1), "q3", false}, // low priority already places it there
        {viewTaskText(1).toLower(), "q2", true},
    };
    for (const auto &c : cases) {
        // Cleared on each pass, so a write is charged to the drop that caused it.
        taskData.calls.clear();
        matrix.moveTo(c.text, QString::fromLatin1(c.quadrant));
        QCoreApplication::processEvents();
        EXPECT_EQ(!taskData.calls.isEmpty(), c.writes) << c.text.toStdString() << " " << c.quadrant;
    }
    ASSERT_TRUE(waitUntil([&] { return cardIds(1) == QStringList{viewTaskText(1)}; }, 5000));
    // The move is kept as a stored quadrant, which from then on overrides the low priority.
    EXPECT_EQ(store.taskWithId(viewTaskId(1))->eisenhowerQuadrant, EisenhowerQuadrant::q2);
    EXPECT_EQ(store.taskWithId(viewTaskId(9))->eisenhowerQuadrant, std::nullopt);
}

TEST_F(ProjectMatrixViewTest, RendersTheCellsAndADraggedCardHighlightsItsTarget)
{
    JournalTask permit = prioritised(1, TaskPriority::high, std::nullopt);
    permit.title = u"Ask the council about the permit before the boards arrive, since the shed sits near the fence line"_s;
    JournalTask boards = prioritised(2, TaskPriority::medium, std::nullopt);
    boards.title = u"Order cedar boards"_s;
    // Starts off the list so that the click on its Actions control has something to switch on.
    boards.addedToTodoList = false;
    JournalTask old = prioritised(3, TaskPriority::high, std::nullopt, true);
    old.title = u"Clear the old shed"_s;
    loadProjectTasks({permit, boards, old});
    QQuickWindow *window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();

    QQuickItem *target = item(u"matrixQuadrant_q3"_s);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(shows(u"matrixQuadrant_q4"_s));
    const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    // The drag events hold only a pointer to this data, so it has to outlive all three of them.
    QMimeData data;
    data.setText(viewTaskText(2));
    // A drag has to enter before it can move or drop. The events go straight to the window at the
    // centre of q3, with no system drag involved.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    EXPECT_TRUE(target->property("isTargeted").toBool());
    // The border eases out to its full width.
    ASSERT_TRUE(waitUntil([&] { return QQmlProperty::read(target, u"border.width"_s).toDouble() == 2.5; }, 5000));
    EXPECT_FALSE(harness.saveGrab(u"project-matrix-drop-target"_s).isEmpty());

    QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return cardIds(2) == QStringList{viewTaskText(2)}; }, 5000));
    EXPECT_FALSE(harness.saveGrab(u"project-matrix-after-drop"_s).isEmpty());

    // The card's Actions control and check act on its own task only.
    auto click = [&](const QString &card, const QString &control) {
        QQuickItem *button = findVisual(item(card), control);
        ASSERT_NE(button, nullptr) << control.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    };
    click(u"matrixCard_"_s + viewTaskText(2), u"matrixCardActions"_s);
    ASSERT_TRUE(waitUntil([&] { return store.taskWithId(viewTaskId(2))->addedToTodoList; }, 5000));
    click(u"matrixCard_"_s + viewTaskText(1), u"matrixCardCheck"_s);
    ASSERT_TRUE(waitUntil([&] { return store.taskWithId(viewTaskId(1))->isCompleted; }, 5000));
    // Task 1 was the last open one in q1: task 3 was completed from the start and task 2 was
    // dropped into q3.
    EXPECT_EQ(cell(0).value(u"openCount"_s).toInt(), 0);
    EXPECT_EQ(matrix.detailTaskId(), QString()) << "a button is not a click on the card";
}

// A cell of thousands of cards builds the cards it shows, not the cell, counts them all, and its last card
// is reached by scrolling the cell.
TEST_F(ProjectMatrixViewTest, ALongCellBuildsOnlyTheCardsNearItsView)
{
    constexpr int count = 2000;
    QList<JournalTask> tasks;
    for (int n = 1; n <= count; ++n)
        tasks << prioritised(n, TaskPriority::high, std::nullopt);
    loadProjectTasks(tasks);
    QQuickWindow *window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // Walks the visual tree, where a view's cards are found, rather than the QObject tree. The
    // walker is a std::function because a lambda held in auto cannot name itself.
    const auto built = [&] {
        int cards = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            cards += at->objectName().startsWith(u"matrixCard_"_s);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return cards;
    };
    QQuickItem *cellItem = item(u"matrixQuadrant_q1"_s);
    ASSERT_NE(cellItem, nullptr);
    // Counts the 2000 tasks, not the built cards, and prints the number without a group separator.
    EXPECT_EQ(findVisual(cellItem, u"matrixOpenCount"_s)->property("text").toString(), u"2000"_s);
    // The lower bound keeps the upper one honest: a view that built nothing would also stay below
    // 40.
    EXPECT_GT(built(), 2);
    EXPECT_LE(built(), 40) << "cards built for a window of 820 pixels";
    EXPECT_LE(cellItem->height(), 820) << "the cell scrolls its cards rather than growing with them";

    QQuickItem *cards = findVisual(cellItem, u"matrixCards"_s);
    ASSERT_NE(cards, nullptr);
    // The list knows all 2000 rows while it builds only a few of them.
    EXPECT_EQ(cards->property("count").toInt(), count);
    QMetaObject::invokeMethod(cards, "positionViewAtEnd");
    // Gives the list a chance to build the cards at its new position before the last one is looked
    // up.
    QCoreApplication::processEvents();
    QQuickItem *last = item(u"matrixCard_"_s + viewTaskText(count));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_LE(built(), 40) << "cards scrolled past are let go";
    EXPECT_FALSE(harness.saveGrab(u"project-matrix-long-cell-end"_s).isEmpty());
}

// In a window shorter than the four cells, the tab scrolls to its last line: the bottom cells and what lies
// under them end inside the view.
TEST_F(ProjectMatrixViewTest, TheTabScrollsToItsLastLine)
{
    loadProjectTasks({prioritised(1, TaskPriority::high, std::nullopt), prioritised(2, TaskPriority::low, std::nullopt)});
    QQuickWindow *window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 420});
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    QQuickItem *last = item(u"matrixQuadrant_q4"_s);
    ASSERT_NE(last, nullptr);
    QQuickItem *view = last->parentItem();
    // Climbs from the cell to the nearest scrolling ancestor; inherits() also matches types
    // derived from Flickable.
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    ASSERT_NE(view, nullptr);
    // The furthest scroll position: content 600 high in a view of 420 would give 180.
    const double end = view->property("contentHeight").toDouble() - view->height();
    ASSERT_GT(end, 0) << "the cells are taller than the window";
    view->setProperty("contentY", end);
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.saveGrab(u"project-matrix-scrolled-to-end"_s).isEmpty());
    const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    // The cells, and everything the tab lays out under them.
    QQuickItem *column = view->property("contentItem").value<QQuickItem *>()->childItems().value(0);
    ASSERT_NE(column, nullptr);
    for (QQuickItem *laidOut : {item(u"matrixQuadrant_q3"_s), item(u"matrixQuadrant_q4"_s), column}) {
        ASSERT_NE(laidOut, nullptr);
        // Half a pixel of slack absorbs fractional layout positions.
        EXPECT_LE(laidOut->mapRectToScene(QRectF(0, 0, laidOut->width(), laidOut->height())).bottom(), shown.bottom() + 0.5)
            << laidOut->objectName().toStdString();
    }
}

// Every quadrant the matrix has, each with a task, in Light and in Dark: its symbol, title and words read on
// the quadrant's own tint.
TEST_F(ProjectMatrixViewTest, EveryQuadrantsSymbolAndWordsReadInBothAppearances)
{
    QList<JournalTask> tasks;
    int n = 0;
    // Walks the same list as the checks below, so a quadrant added to it is covered as well. The
    // stored quadrant places each task, whatever its medium priority would say.
    for (const EisenhowerQuadrant quadrant : allEisenhowerQuadrants())
        tasks.append(prioritised(++n, TaskPriority::medium, quadrant));
    loadProjectTasks(tasks);
    // The appearance is shared state, so the earlier value is kept and put back for the tests that
    // follow.
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        // Set before the view is shown, so the window is built in the look being checked.
        AppAppearance::shared().setForced(look);
        QQuickWindow *window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
        ASSERT_NE(window, nullptr);
        QCoreApplication::processEvents();
        // One picture per appearance serves all its cells; both checks compare a cell's items with
        // the pixels really drawn.
        const QImage picture = window->grabWindow();
        for (const EisenhowerQuadrant quadrant : allEisenhowerQuadrants()) {
            const QString name = toString(quadrant) + (look == ColorAppearance::dark ? u" dark"_s : u" light"_s);
            QQuickItem *cellItem = item(u"matrixQuadrant_"_s + toString(quadrant));
            ASSERT_NE(cellItem, nullptr) << name.toStdString();
            // Comparing with an empty list makes a failure print the offending items.
            EXPECT_EQ(WindowReadability::faintSymbols(cellItem, picture), QStringList()) << name.toStdString();
            EXPECT_EQ(WindowReadability::belowTextContrast(cellItem, picture), QStringList()) << name.toStdString();
        }
        window->close();
    }
    AppAppearance::shared().setForced(before);
}

} // namespace project_matrix_view
} // namespace quorvel::test
