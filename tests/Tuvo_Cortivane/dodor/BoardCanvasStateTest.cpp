/*
 * Drives the canvas state on a hand-moved clock and checks its layout, camera, hover, link styles
 * and region clicks without a window. Each test gives a rig a viewport, sends it gestures and
 * advances the clock when a camera flight has to finish. A layout point appears in the view at
 * point * scale + offset, and lastScale and lastOffset are the base from which the next gesture
 * counts. Where a refit is expected, a fresh rig supplies the numbers to compare with.
 */
#include "BoardCanvasState.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

BoardEntry canvasEntry(const QString &id, std::optional<QString> themeId)
{
    return BoardEntry{.id = id, .title = QStringLiteral("Title ") + id, .snippet = QString(), .themeId = std::move(themeId)};
}

// a1 is alone in theme A; b1 to b4 are in theme B. a1 is the source of one link and the target of
// another, so a lookup that read only one end of a link would miss a partner.
ProjectBoard canvasBoard()
{
    ProjectBoard board;
    board.project.id = QStringLiteral("p7");
    board.themes = {BoardTheme{.id = QStringLiteral("A"), .name = QStringLiteral("A")},
                    BoardTheme{.id = QStringLiteral("B"), .name = QStringLiteral("B")}};
    board.entries = {canvasEntry(QStringLiteral("a1"), QStringLiteral("A"))};
    for (int i = 1; i <= 4; ++i)
        board.entries.append(canvasEntry(QStringLiteral("b%1").arg(i), QStringLiteral("B")));
    board.links = {BoardLink{QStringLiteral("a1"), QStringLiteral("b1"), 0.9},
                   BoardLink{QStringLiteral("b2"), QStringLiteral("a1"), 0.85},
                   BoardLink{QStringLiteral("b3"), QStringLiteral("b4"), 0.95}};
    return board;
}

// clock stands before state because state is built with it, and members are built in the order
// they are declared.
struct CanvasRig
{
    test::ManualClock clock;
    BoardCanvasState state{clock};
    CanvasRig() { state.setBoard(canvasBoard()); }
    void settle() { clock.advance(5s); }
};

} // namespace

TEST(BoardCanvasStateTest, LayoutKeys)
{
    ProjectBoard board = canvasBoard();
    board.themes.append(BoardTheme{.id = QStringLiteral("C"), .name = QStringLiteral("C")});
    for (int i = 0; i < 7; ++i)
        board.entries.append(canvasEntry(QStringLiteral("x%1").arg(i), std::nullopt));
    board.entries.prepend(canvasEntry(QStringLiteral("e1"), std::nullopt));
    board.entries.removeLast();
    // The key joins project id, theme count, entry count and first entry id. Five entries plus
    // seven plus the prepended one, less the last, give 12.
    EXPECT_EQ(BoardCanvasState::layoutKey(board), QStringLiteral("p7|3|12|e1"));
    EXPECT_EQ(BoardCanvasState::layoutKey(ProjectBoard{}), QStringLiteral("unfiled|0|0|"));
}

TEST(BoardCanvasStateTest, EntriesAndLinkedIDs)
{
    ProjectBoard board = canvasBoard();
    BoardEntry twin = canvasEntry(QStringLiteral("a1"), std::nullopt);
    twin.title = QStringLiteral("Second");
    board.entries.append(twin);
    // The twin has the same id and comes later, so the first entry with an id has to win.
    EXPECT_EQ(BoardCanvasState::entriesByID(board).value(QStringLiteral("a1")).title, QStringLiteral("Title a1"));

    EXPECT_TRUE(BoardCanvasState::linkedEntryIDs(board, std::nullopt).isEmpty());
    // The id asked for belongs to its own set, so zz, which no link names, still yields a set of
    // one.
    EXPECT_EQ(BoardCanvasState::linkedEntryIDs(board, QStringLiteral("a1")),
              (QSet<QString>{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(BoardCanvasState::linkedEntryIDs(board, QStringLiteral("zz")), QSet<QString>{QStringLiteral("zz")});
}

TEST(BoardCanvasStateTest, ZeroViewportAtFirstAppearanceThenAnimatedFit)
{
    CanvasRig rig;
    rig.state.appeared(QSizeF(0, 300));
    // The first fit counts as done although a zero width left nothing to lay out; the next real
    // size does the layout and flies to the fit.
    EXPECT_TRUE(rig.state.didInitialFit());
    EXPECT_EQ(rig.state.layout(), BoardLayout::empty);
    EXPECT_EQ(rig.state.scale(), 1);
    EXPECT_EQ(rig.state.offset(), QPointF());

    rig.state.viewportChanged(QSizeF(800, 600));
    EXPECT_FALSE(rig.state.layout().regions.isEmpty());
    EXPECT_TRUE(rig.state.isAnimating());
    EXPECT_EQ(rig.state.scale(), 1); // nothing moves before the first tick
    // lastScale already holds the goal of the flight, while scale() gets there tick by tick.
    const double target = rig.state.lastScale();
    rig.clock.advance(100ms);
    EXPECT_NE(rig.state.scale(), 1);
    rig.settle();
    EXPECT_FALSE(rig.state.isAnimating());
    EXPECT_DOUBLE_EQ(rig.state.scale(), target);
    EXPECT_EQ(rig.state.offset(), rig.state.lastOffset());

    // A later appearance lays out again but leaves the camera alone.
    rig.state.appeared(QSizeF(400, 300));
    EXPECT_FALSE(rig.state.isAnimating());
    EXPECT_DOUBLE_EQ(rig.state.scale(), target);
}

TEST(BoardCanvasStateTest, FocusScaleAndOffset)
{
    struct Case { QSizeF viewport; QRectF rect; double scale; QPointF offset; };
    // The numbers fit a margin of 24 on each side and a scale held between 0.12 and 4. Last row:
    // (548 - 48) / 250 = 2, and the rect's centre x of 225 lands mid-view with 274 - 225 * 2 =
    // -176. In the second row a width of 48 leaves no room, so the scale stops at 0.12.
    const Case cases[] = {
        {{548, 448}, {0, 0, 500, 400}, 1, {24, 24}},
        {{48, 600}, {0, 0, 500, 400}, 0.12, {-6, 276}},
        {{10048, 10048}, {0, 0, 100, 100}, 4, {4824, 4824}},
        {{548, 448}, {100, 50, 250, 200}, 2, {-176, -76}},
    };
    for (const Case &c : cases) {
        CanvasRig rig;
        rig.state.focus(c.rect, c.viewport, false);
        EXPECT_DOUBLE_EQ(rig.state.scale(), c.scale) << c.viewport.width();
        EXPECT_NEAR(rig.state.offset().x(), c.offset.x(), 1e-9);
        EXPECT_NEAR(rig.state.offset().y(), c.offset.y(), 1e-9);
        EXPECT_DOUBLE_EQ(rig.state.lastScale(), c.scale);
    }
    CanvasRig rig;
    // An empty viewport or a rect without width gives no usable ratio, so both calls must leave
    // the scale alone.
    rig.state.focus(QRectF(0, 0, 100, 100), QSizeF(0, 0), false);
    rig.state.focus(QRectF(0, 0, 0, 100), QSizeF(500, 500), false);
    EXPECT_EQ(rig.state.scale(), 1);
}

TEST(BoardCanvasStateTest, PinchClampedAndDragUnbounded)
{
    CanvasRig rig;
    rig.state.appeared(QSizeF(800, 600));
    const QPointF offset = rig.state.offset();
    rig.state.pinchChanged(100);
    EXPECT_EQ(rig.state.scale(), 4);
    EXPECT_EQ(rig.state.offset(), offset);
    rig.state.pinchChanged(0.0001);
    EXPECT_EQ(rig.state.scale(), 0.12);
    rig.state.pinchEnded();
    rig.state.pinchChanged(2);
    EXPECT_DOUBLE_EQ(rig.state.scale(), 0.24);

    // A drag reports its whole distance since it began and has no bounds. After dragEnded the next
    // 10 counts from the new place: -5000 + 10 = -4990.
    rig.state.dragChanged(QPointF(-5000, 3000));
    EXPECT_EQ(rig.state.offset(), offset + QPointF(-5000, 3000));
    rig.state.dragEnded();
    rig.state.dragChanged(QPointF(10, 10));
    EXPECT_EQ(rig.state.offset(), offset + QPointF(-4990, 3010));
    rig.state.dragEnded();

    rig.state.doubleClicked();
    rig.settle();
    // Ending a pinch after the flight must not bring back the scale from before the double click.
    rig.state.pinchEnded();
    CanvasRig fresh;
    fresh.state.appeared(QSizeF(800, 600));
    EXPECT_DOUBLE_EQ(rig.state.scale(), fresh.state.scale());
}

TEST(BoardCanvasStateTest, HoverHitsCardsAndClearsBelowCardsLevel)
{
    CanvasRig rig;
    rig.state.appeared(QSizeF(800, 600));
    rig.state.pinchChanged(1 / rig.state.scale()); // scale 1 at the same offset
    rig.state.pinchEnded();
    const QRectF b1 = rig.state.layout().entryFrames.value(QStringLiteral("b1"));
    const QPointF over = b1.center() + rig.state.offset();
    int changes = 0;
    QObject::connect(&rig.state, &BoardCanvasState::hoverChanged, [&] { ++changes; });
    rig.state.handleHover(over);
    rig.state.handleHover(over + QPointF(1, 0));
    EXPECT_EQ(rig.state.hoveredEntryID(), QStringLiteral("b1"));
    EXPECT_EQ(changes, 1);

    // The pinch is not ended here, so the later factor of 1 counts from the same base and returns
    // to scale 1.
    rig.state.pinchChanged(0.599);
    rig.state.handleHover(over);
    EXPECT_EQ(rig.state.hoveredEntryID(), std::nullopt);
    rig.state.pinchChanged(1);
    rig.state.handleHover(over);
    rig.state.handleHover(std::nullopt);
    EXPECT_EQ(rig.state.hoveredEntryID(), std::nullopt);
    // The four changes are b1 entered, cleared at 0.599, entered again and left. The small move
    // within b1 adds none.
    EXPECT_EQ(changes, 4);
}

TEST(BoardCanvasStateTest, LinkOpacitiesAndCurve)
{
    struct Case { double cosine; double plain; double hovered; };
    // Opacity rises in a straight line from 0.055 at cosine 0.82, by 0.77 per unit: 0.9 gives
    // 0.055 + 0.08 * 0.77 = 0.1166. With a hovered end it starts at 0.32 and rises by 4.48, so
    // cosine 1 would reach 1.1264 and is held at 0.95.
    const Case cases[] = {{0.82, 0.055, 0.32}, {0.9, 0.1166, 0.6784}, {1, 0.1936, 0.95}, {0.7, 0, 0}};
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    for (const Case &c : cases) {
        const BoardLink link{a, b, c.cosine};
        EXPECT_NEAR(BoardCanvasState::linkStyle(link, std::nullopt).opacity, c.plain, 1e-9) << c.cosine;
        EXPECT_EQ(BoardCanvasState::linkStyle(link, std::nullopt).lineWidth, 1.2);
        EXPECT_NEAR(BoardCanvasState::linkStyle(link, b).opacity, c.hovered, 1e-9) << c.cosine;
        EXPECT_EQ(BoardCanvasState::linkStyle(link, a).lineWidth, 2);
        EXPECT_EQ(BoardCanvasState::linkStyle(link, QStringLiteral("other")).opacity, 0.04);
    }
    // The plain line crosses zero near 0.7486, so these two cosines stand on either side of it.
    EXPECT_GT(BoardCanvasState::linkStyle(BoardLink{a, b, 0.749}, std::nullopt).opacity, 0);
    EXPECT_EQ(BoardCanvasState::linkStyle(BoardLink{a, b, 0.748}, std::nullopt).opacity, 0);
    // The curve bends away from the midpoint by 12, and swapping the ends flips the side.
    EXPECT_EQ(BoardCanvasState::linkControlPoint(QPointF(0, 0), QPointF(100, 0)), QPointF(50, -12));
    EXPECT_EQ(BoardCanvasState::linkControlPoint(QPointF(100, 0), QPointF(0, 0)), QPointF(50, 12));
}

TEST(BoardCanvasStateTest, RegionClickCallsBackBeforeTheFlight)
{
    CanvasRig rig;
    std::optional<QString> chosen;
    // Starts as true so that a callback that never ran fails the check below.
    bool wasAnimatingAtCall = true;
    rig.state.onSelectRegion = [&](const BoardLayout::Region &region) {
        chosen = region.id;
        wasAnimatingAtCall = rig.state.isAnimating();
    };
    rig.state.appeared(QSizeF(800, 600));
    rig.state.selectRegion(QStringLiteral("B"));
    EXPECT_EQ(chosen, QStringLiteral("B"));
    EXPECT_FALSE(wasAnimatingAtCall);
    EXPECT_TRUE(rig.state.isAnimating());
    rig.settle();
    const QRectF rect = rig.state.layout().regions[1].rect;
    EXPECT_NEAR(rig.state.offset().x() + rect.center().x() * rig.state.scale(), 400, 1e-6);

    // Before any real viewport the camera stays put.
    CanvasRig unseen;
    unseen.state.appeared(QSizeF(0, 0));
    unseen.state.selectRegion(QStringLiteral("B"));
    EXPECT_FALSE(unseen.state.isAnimating());
}

TEST(BoardCanvasStateTest, NewFirstNoteRebuildsClearsHoverAndRefits)
{
    CanvasRig rig;
    rig.state.appeared(QSizeF(800, 600));
    rig.state.pinchChanged(1 / rig.state.scale());
    rig.state.pinchEnded();
    rig.state.handleHover(rig.state.layout().entryFrames.value(QStringLiteral("a1")).center() + rig.state.offset());
    ASSERT_TRUE(rig.state.hoveredEntryID());

    ProjectBoard renamed = canvasBoard();
    // A new name changes neither the counts nor the first entry, so the layout key is the same and
    // the old layout stays, old title included.
    renamed.themes[0].name = QStringLiteral("Renamed");
    rig.state.setBoard(renamed);
    EXPECT_EQ(rig.state.layout().regions[0].title, QStringLiteral("A"));
    EXPECT_TRUE(rig.state.hoveredEntryID());

    ProjectBoard reordered = canvasBoard();
    // Swapping a1 and b1 changes just the first entry id, which is enough for a new key.
    std::swap(reordered.entries[0], reordered.entries[1]);
    rig.state.setBoard(reordered);
    EXPECT_EQ(rig.state.hoveredEntryID(), std::nullopt);
    EXPECT_TRUE(rig.state.isAnimating());
    rig.settle();
    CanvasRig fresh;
    fresh.state.appeared(QSizeF(800, 600));
    EXPECT_DOUBLE_EQ(rig.state.scale(), fresh.state.scale());
}
