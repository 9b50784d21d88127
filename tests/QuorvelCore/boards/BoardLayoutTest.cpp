/*
 * Checks the board layout from board data down to a tapped point, and then the zoom levels.
 * Helpers build small boards, and BoardLayout::make turns them into a content size, regions and
 * entry frames for a given aspect ratio. squarify, gridFit and preferredArea are also called
 * directly, so a wrong frame can be traced to its step. The expected numbers depend on shared
 * insets, gaps and limits, so changing one of those moves many of them at once.
 */
#include "boards/BoardLayout.h"
#include "boards/BoardZoomLevel.h"
#include "boards/ProjectBoard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

constexpr double boardLayoutTestTolerance = 1e-3;

BoardTheme layoutTheme(const QString &id, const QString &name)
{
    // Emoji, task count and context label are set so that a test can tell values carried into a
    // region from defaults.
    return BoardTheme{.id = id, .name = name, .emoji = QStringLiteral("🌿"), .openTaskCount = 2,
                      .contextLabel = QStringLiteral("ctx ") + id};
}

BoardEntry layoutEntry(const QString &id, std::optional<QString> themeId)
{
    return BoardEntry{.id = id, .title = id, .snippet = QString(), .themeId = std::move(themeId)};
}

// Theme A with one note, then theme B with four.
ProjectBoard workedExampleBoard()
{
    ProjectBoard board;
    board.themes = {layoutTheme(QStringLiteral("A"), QStringLiteral("A")),
                    layoutTheme(QStringLiteral("B"), QStringLiteral("B"))};
    board.entries = {layoutEntry(QStringLiteral("a1"), QStringLiteral("A"))};
    for (int i = 1; i <= 4; ++i)
        board.entries.append(layoutEntry(QStringLiteral("b%1").arg(i), QStringLiteral("B")));
    return board;
}

void expectRect(const QRectF &actual, double x, double y, double w, double h)
{
    EXPECT_NEAR(actual.x(), x, boardLayoutTestTolerance);
    EXPECT_NEAR(actual.y(), y, boardLayoutTestTolerance);
    EXPECT_NEAR(actual.width(), w, boardLayoutTestTolerance);
    EXPECT_NEAR(actual.height(), h, boardLayoutTestTolerance);
}

} // namespace

TEST(BoardLayoutTest, WorkedExampleRegionsAndCards)
{
    const BoardLayout layout = BoardLayout::make(workedExampleBoard(), 1.5);
    // The weights are 212 × 180 = 38160 for A and 402 × 298 = 119796 for B, together 157956. Times
    // 1.18 that is 186388; at aspect 1.5 the width is sqrt(186388 × 1.5) = 528.755 and the height
    // 352.504.
    EXPECT_NEAR(layout.contentSize.width(), 528.755, boardLayoutTestTolerance);
    EXPECT_NEAR(layout.contentSize.height(), 352.504, boardLayoutTestTolerance);

    const auto treemap = BoardLayout::squarify({{QStringLiteral("A"), 212.0 * 180}, {QStringLiteral("B"), 402.0 * 298}},
                                               QRectF(QPointF(0, 0), layout.contentSize));
    ASSERT_EQ(treemap.size(), 2);
    // The larger weight is placed first, whatever the input order. B gets 119796 / 157956 of the
    // width, which is 401.015, and A the rest.
    EXPECT_EQ(treemap[0].first, QStringLiteral("B"));
    expectRect(treemap[0].second, 0, 0, 401.015, 352.504);
    expectRect(treemap[1].second, 401.015, 0, 127.740, 352.504);

    ASSERT_EQ(layout.regions.size(), 2);
    // Regions follow the board's theme order, not the order of placement, so A comes first again.
    const BoardLayout::Region &a = layout.regions[0];
    EXPECT_EQ(a.id, QStringLiteral("A"));
    EXPECT_EQ(a.subtitle, QStringLiteral("ctx A"));
    EXPECT_EQ(a.emoji, QStringLiteral("🌿"));
    EXPECT_EQ(a.openTaskCount, 2);
    EXPECT_EQ(a.entryCount, 1);
    // Each treemap cell is inset by 8 on every side: 401.015 + 8 = 409.015 and 127.740 − 16 =
    // 111.740.
    expectRect(a.rect, 409.015, 8, 111.740, 336.504);
    // Width sets the scale here: one natural column needs 212, and 111.740 / 212 = 0.527076. For
    // B, two columns need 402, and 385.015 / 402 = 0.957749.
    EXPECT_NEAR(a.cardScale, 0.527076, 1e-6);
    // A natural card is 176 × 104. The scaled card is centred across the region, at 409.015 +
    // (111.740 − 92.765) / 2 = 418.503, and starts 58 below the region's top.
    expectRect(layout.entryFrames.value(QStringLiteral("a1")), 418.503, 66, 92.765, 54.816);

    const BoardLayout::Region &b = layout.regions[1];
    expectRect(b.rect, 8, 8, 385.015, 336.504);
    EXPECT_NEAR(b.cardScale, 0.957749, 1e-6);
    EXPECT_EQ(b.entryIDs, (QList<QString>{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3"), QStringLiteral("b4")}));
    // Cards fill rows from left to right. The natural gap of 14 shrinks with them, so the next
    // column starts (176 + 14) × 0.957749 = 181.972 further right, and the next row 118 × 0.957749
    // = 113.014 lower.
    expectRect(layout.entryFrames.value(QStringLiteral("b1")), 25.239, 66, 168.564, 99.606);
    expectRect(layout.entryFrames.value(QStringLiteral("b2")), 207.212, 66, 168.564, 99.606);
    expectRect(layout.entryFrames.value(QStringLiteral("b3")), 25.239, 179.014, 168.564, 99.606);
    expectRect(layout.entryFrames.value(QStringLiteral("b4")), 207.212, 179.014, 168.564, 99.606);
}

TEST(BoardLayoutTest, OneNoteAtAspectOneUsesTheWidthFloor)
{
    ProjectBoard board;
    board.themes = {layoutTheme(QStringLiteral("t"), QStringLiteral("T"))};
    board.entries = {layoutEntry(QStringLiteral("n"), QStringLiteral("t"))};
    const BoardLayout layout = BoardLayout::make(board, 1);
    // The area 38160 × 1.18 = 45028.8 would make a square of about 212, below the minimum width of
    // 244. The width is raised and the height becomes 45028.8 / 244 = 184.544, so the area is kept
    // and the aspect is not.
    EXPECT_NEAR(layout.contentSize.width(), 244, boardLayoutTestTolerance);
    EXPECT_NEAR(layout.contentSize.height(), 184.544, boardLayoutTestTolerance);
    ASSERT_EQ(layout.regions.size(), 1);
    expectRect(layout.regions[0].rect, 8, 8, 228, 168.544);
    // The width would allow a full-size card, as 228 / 212 is above 1, so the height sets this
    // scale.
    EXPECT_NEAR(layout.regions[0].cardScale, 0.918173, 1e-6);
    expectRect(layout.entryFrames.value(QStringLiteral("n")), 41.201, 66, 161.599, 95.490);

    // A very narrow viewport keeps the floor and grows the height to keep the area.
    const BoardLayout narrow = BoardLayout::make(board, 0.01);
    EXPECT_NEAR(narrow.contentSize.width(), 244, boardLayoutTestTolerance);
    EXPECT_NEAR(narrow.contentSize.width() * narrow.contentSize.height(), 1.18 * 38160, 1e-6);
}

TEST(BoardLayoutTest, PreferredAreaFactors)
{
    // Columns are the square root of the count, rounded up, and rows are what the count then
    // needs. Width is 190 × columns + 22, height 118 × rows + 62: five notes take 3 columns and 2
    // rows, so 592 × 298. Zero notes count as one.
    struct Case { qint64 n; double w; double h; };
    const Case cases[] = {{0, 212, 180}, {1, 212, 180}, {2, 402, 180}, {3, 402, 298}, {4, 402, 298},
                          {5, 592, 298}, {9, 592, 416}, {10, 782, 416}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(BoardLayout::preferredArea(c.n), c.w * c.h) << c.n;
}

TEST(BoardLayoutTest, EqualWeightsPlacedByIdWhileRegionsKeepBoardOrder)
{
    ProjectBoard board;
    // Ids and names sort in opposite ways, which shows that equal weights are ordered by id and
    // not by name.
    board.themes = {layoutTheme(QStringLiteral("zeta"), QStringLiteral("A first")),
                    layoutTheme(QStringLiteral("alpha"), QStringLiteral("B second"))};
    board.entries = {layoutEntry(QStringLiteral("z1"), QStringLiteral("zeta")),
                     layoutEntry(QStringLiteral("a1"), QStringLiteral("alpha"))};
    const BoardLayout layout = BoardLayout::make(board, 1);
    ASSERT_EQ(layout.regions.size(), 2);
    EXPECT_EQ(layout.regions[0].id, QStringLiteral("zeta"));
    EXPECT_EQ(layout.regions[1].id, QStringLiteral("alpha"));
    // alpha is placed first, so it takes the left column of the square content.
    EXPECT_LT(layout.regions[1].rect.left(), layout.regions[0].rect.left());

    // Weights are shares, not areas: 1 and 1 split the 4 × 2 rectangle into two squares of side 2.
    const auto placed = BoardLayout::squarify({{QStringLiteral("b"), 1}, {QStringLiteral("a"), 1}}, QRectF(0, 0, 4, 2));
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0].first, QStringLiteral("a"));
    expectRect(placed[0].second, 0, 0, 2, 2);
    expectRect(placed[1].second, 2, 0, 2, 2);
}

TEST(BoardLayoutTest, GroupsUnsortedUnknownThemesAndEmptyBoards)
{
    ProjectBoard board;
    board.themes = {layoutTheme(QStringLiteral("t"), QStringLiteral("T")),
                    layoutTheme(QStringLiteral("quiet"), QStringLiteral("No notes"))};
    board.entries = {layoutEntry(QStringLiteral("loose"), std::nullopt),
                     layoutEntry(QStringLiteral("lost"), QStringLiteral("gone")),
                     layoutEntry(QStringLiteral("kept"), QStringLiteral("t"))};
    const BoardLayout layout = BoardLayout::make(board, 1.2);
    // A theme without notes gets no region, so quiet is absent and the notes without a theme form
    // the last region.
    ASSERT_EQ(layout.regions.size(), 2);
    EXPECT_EQ(layout.regions[0].id, QStringLiteral("t"));
    const BoardLayout::Region &unsorted = layout.regions[1];
    EXPECT_EQ(unsorted.id, BoardLayout::unsortedRegionID);
    EXPECT_EQ(unsorted.title, QStringLiteral("Unsorted"));
    EXPECT_FALSE(unsorted.subtitle.has_value());
    EXPECT_FALSE(unsorted.emoji.has_value());
    EXPECT_EQ(unsorted.openTaskCount, 0);
    // A note that names an unknown theme is left out altogether; it does not move to the unsorted
    // region.
    EXPECT_FALSE(layout.entryFrames.contains(QStringLiteral("lost")));
    EXPECT_TRUE(layout.entryFrames.contains(QStringLiteral("loose")));

    ProjectBoard themesOnly;
    themesOnly.themes = board.themes;
    EXPECT_EQ(BoardLayout::make(themesOnly, 1), BoardLayout::empty);
    EXPECT_TRUE(BoardLayout::empty.regions.isEmpty());
    EXPECT_TRUE(BoardLayout::empty.contentSize.isEmpty());
}

TEST(BoardLayoutTest, SquarifyAndGridFitEdges)
{
    EXPECT_TRUE(BoardLayout::squarify({{QStringLiteral("a"), 0}, {QStringLiteral("b"), -1}}, QRectF(0, 0, 10, 10)).isEmpty());
    EXPECT_TRUE(BoardLayout::squarify({{QStringLiteral("a"), 1}}, QRectF(0, 0, 0, 10)).isEmpty());

    // Too small a region for its header: one column at the floor.
    EXPECT_EQ(BoardLayout::gridFit(3, QRectF(0, 0, 100, 40)), std::make_pair(1, 0.35));
    EXPECT_EQ(BoardLayout::gridFit(3, QRectF(0, 0, 0, 400)), std::make_pair(1, 0.35));
    // Many notes in a small region: the floor holds and the grid runs past the bottom.
    const auto [columns, scale] = BoardLayout::gridFit(40, QRectF(0, 0, 200, 150));
    EXPECT_DOUBLE_EQ(scale, 0.35);
    EXPECT_GE(columns, 1);
    // Room to spare: natural size, fewest columns on a tie.
    EXPECT_EQ(BoardLayout::gridFit(1, QRectF(0, 0, 2000, 2000)), std::make_pair(1, 1.0));
}

TEST(BoardLayoutTest, EntryIDHitTesting)
{
    const BoardLayout layout = BoardLayout::make(workedExampleBoard(), 1.5);
    const QRectF b1 = layout.entryFrames.value(QStringLiteral("b1"));
    const QPointF offset(30, -10);
    const double scale = 2;
    // The lookup has to undo this: subtract the offset, then divide by the scale. The left edge
    // 25.239 becomes 25.239 × 2 + 30 = 80.478 in the view.
    const auto toView = [&](QPointF content) { return content * scale + offset; };

    EXPECT_EQ(layout.entryID(toView(b1.topLeft()), scale, offset), QStringLiteral("b1"));
    EXPECT_EQ(layout.entryID(toView(b1.center()), scale, offset), QStringLiteral("b1"));
    // A frame includes its top and left edges but not its right and bottom ones, so touching
    // frames never both claim a point.
    EXPECT_EQ(layout.entryID(toView(QPointF(b1.right(), b1.center().y())), scale, offset), std::nullopt);
    EXPECT_EQ(layout.entryID(toView(QPointF(b1.center().x(), b1.bottom())), scale, offset), std::nullopt);
    // Neither a zero nor a NaN scale can be undone, so both mean no hit.
    EXPECT_EQ(layout.entryID(b1.center(), 0, QPointF()), std::nullopt);
    EXPECT_EQ(layout.entryID(b1.center(), std::nan(""), QPointF()), std::nullopt);

    // Overlapping frames: the first region in board order answers.
    BoardLayout overlapping;
    overlapping.regions = {BoardLayout::Region{.id = QStringLiteral("r1"), .entryIDs = {QStringLiteral("late")}},
                           BoardLayout::Region{.id = QStringLiteral("r2"), .entryIDs = {QStringLiteral("early")}}};
    // The point (7, 7) lies in both frames; alphabetical order of the ids would answer early.
    overlapping.entryFrames = {{QStringLiteral("early"), QRectF(0, 0, 10, 10)}, {QStringLiteral("late"), QRectF(5, 5, 10, 10)}};
    EXPECT_EQ(overlapping.entryID(QPointF(7, 7), 1, QPointF()), QStringLiteral("late"));
}

TEST(BoardZoomLevelTest, ThresholdsAndRawValues)
{
    struct Case { double scale; BoardZoomLevel level; };
    // Each limit belongs to the level above it: 0.5999 is continents, 0.6 is cards. NaN is below
    // no limit and must give the last level.
    const Case cases[] = {{0, BoardZoomLevel::continents}, {0.5999, BoardZoomLevel::continents},
                          {0.6, BoardZoomLevel::cards}, {1.3999, BoardZoomLevel::cards},
                          {1.4, BoardZoomLevel::detail}, {4, BoardZoomLevel::detail},
                          {std::numeric_limits<double>::quiet_NaN(), BoardZoomLevel::detail}};
    for (const Case &c : cases)
        EXPECT_EQ(boardZoomLevelForScale(c.scale), c.level) << c.scale;
    EXPECT_EQ(boardZoomLevelFromRaw(1), BoardZoomLevel::cards);
    EXPECT_EQ(boardZoomLevelFromRaw(3), std::nullopt);
    EXPECT_EQ(boardZoomLevelFromRaw(-1), std::nullopt);
    EXPECT_LT(BoardZoomLevel::continents, BoardZoomLevel::detail);
}
