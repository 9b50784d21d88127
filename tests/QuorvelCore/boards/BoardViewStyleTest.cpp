/*
 * Pins the values behind the look of the boards: sizes worked out from a height, opacities from
 * zoom level and palette, symbols and colours from an entry's source, and outlines from two flags.
 * The tests share no state and compare direct calls with literal values, so changing a style value
 * means changing its number here too.
 */
#include "boards/BoardViewStyle.h"
#include "boards/ProjectBoard.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(BoardViewStyleTest, RegionContinentSizesFollowHeightUpToTheirLimits)
{
    const auto at200 = BoardRegionView::continentSizes(200);
    EXPECT_DOUBLE_EQ(at200.glyph, 44);
    EXPECT_DOUBLE_EQ(at200.title, 20);
    EXPECT_DOUBLE_EQ(at200.subtitle, 12.4);
    EXPECT_DOUBLE_EQ(at200.counts, 15);
    // In proportion to the height, going from 200 to 300 would take glyph from 44 to 66 and title
    // from 20 to 30. The limits hold them at 54 and 23, while counts is 15 at both heights.
    EXPECT_EQ(BoardRegionView::continentSizes(300), (BoardRegionView::ContinentSizes{54, 23, 13, 15}));
}

TEST(BoardViewStyleTest, PalettesAndRegionOpacitiesSwapWithTheAppearance)
{
    const BoardPalette light = BoardPalette::forScheme(ColorAppearance::light);
    const BoardPalette dark = BoardPalette::forScheme(ColorAppearance::dark);
    EXPECT_EQ(dark.text, (Color{1, 1, 1, 1}));
    EXPECT_EQ(light.text, (Color{0, 0, 0, 0.88}));
    EXPECT_EQ(light.cardFill, (Color{1, 1, 1, 0.95}));
    // The continents level scales up the palette's own opacity, here to 0.13 × 2.4 = 0.312, while
    // the cards level uses the 0.13 as it is. Strokes work alike with a factor of 2.2.
    EXPECT_DOUBLE_EQ(BoardRegionView::fillOpacity(BoardZoomLevel::continents, light), 0.13 * 2.4);
    EXPECT_DOUBLE_EQ(BoardRegionView::fillOpacity(BoardZoomLevel::cards, light), 0.13);
    EXPECT_DOUBLE_EQ(BoardRegionView::strokeOpacity(BoardZoomLevel::continents, dark), 0.18 * 2.2);
    EXPECT_DOUBLE_EQ(BoardRegionView::strokeOpacity(BoardZoomLevel::detail, dark), 0.18);
}

TEST(BoardViewStyleTest, SourceSymbolsAndColoursMatchExactly)
{
    const BoardPalette palette = BoardPalette::forScheme(ColorAppearance::dark);
    struct Case { std::optional<QString> type; const char *symbol; Color color; };
    // The lookup is case-sensitive: "Voice" falls back to the same symbol as the unknown "fax" and
    // a missing type. The fallback colour comes from the palette, so it depends on the appearance.
    const Case cases[] = {
        {QStringLiteral("voice"), "waveform", Color::rgb255(50, 173, 230)},
        {QStringLiteral("meeting"), "person.2.fill", Color::rgb255(255, 45, 85)},
        {QStringLiteral("share"), "link", Color::systemBlue()},
        {QStringLiteral("ixa"), "sparkles", Color::rgb255(175, 82, 222)},
        {QStringLiteral("claude"), "cpu", Color::rgb255(255, 149, 0)},
        {QStringLiteral("text"), "square.and.pencil", Color::systemGray()},
        {QStringLiteral("Voice"), "doc.text", palette.symbol},
        {QStringLiteral("fax"), "doc.text", palette.symbol},
        {std::nullopt, "doc.text", palette.symbol},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoardEntryCard::sourceSymbol(c.type), QString::fromLatin1(c.symbol)) << c.symbol;
        EXPECT_EQ(BoardEntryCard::sourceColor(c.type, palette), c.color) << c.symbol;
    }
}

TEST(BoardViewStyleTest, CardOutlinesTasksAndGlyphs)
{
    const BoardPalette palette = BoardPalette::forScheme(ColorAppearance::light);
    const Color accent = Color::systemBlue();
    // The first flag wins when both are set. The two shorter outlines below leave their last three
    // members at the defaults, so they also check that those stay unset.
    EXPECT_EQ(BoardEntryCard::outline(true, true, accent, palette), (BoardEntryCard::Outline{accent, 1.6, 0.18, 7, 2}));
    EXPECT_EQ(BoardEntryCard::outline(false, true, accent, palette), (BoardEntryCard::Outline{accent.withOpacity(0.55), 1.2}));
    EXPECT_EQ(BoardEntryCard::outline(false, false, accent, palette), (BoardEntryCard::Outline{palette.cardStroke, 0.5}));

    QList<BoardTask> five;
    for (int i = 0; i < 5; ++i)
        five.append(BoardTask{.id = QString::number(i), .title = QStringLiteral("Task %1").arg(i)});
    // Of five tasks the first two are kept in their order, ids 0 and 1. With false, none are
    // shown.
    const QList<BoardTask> shown = BoardEntryCard::visibleTasks(five, true);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].id, QStringLiteral("1"));
    EXPECT_TRUE(BoardEntryCard::visibleTasks(five, false).isEmpty());
    EXPECT_EQ(BoardEntryCard::titleLineLimit(true), 2);
    EXPECT_EQ(BoardEntryCard::titleLineLimit(false), 3);

    EXPECT_TRUE(BoardGlyph::showsEmoji(QStringLiteral("🌿")));
    // A null string and a missing value both count as having no emoji.
    EXPECT_FALSE(BoardGlyph::showsEmoji(QString()));
    EXPECT_FALSE(BoardGlyph::showsEmoji(std::nullopt));
}
