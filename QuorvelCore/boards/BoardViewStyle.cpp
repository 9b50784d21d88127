/*
 * Holds the boards' drawing rules as functions of their arguments: palette, sizes by region
 * height, opacities by zoom level, and a card's symbol, outline and limits. The card functions for
 * symbol and colour share one table of source types, and what it doesn't list falls back to a
 * default.
 */
#include "boards/BoardViewStyle.h"

#include "boards/ProjectBoard.h"

#include <algorithm>

namespace quorvel {

namespace {

Color boardWhite(double opacity) { return Color{1, 1, 1, opacity}; }
Color boardBlack(double opacity) { return Color{0, 0, 0, opacity}; }

} // namespace

BoardPalette BoardPalette::forScheme(ColorAppearance appearance)
{
    if (appearance == ColorAppearance::dark)
        return {boardWhite(1), boardWhite(0.55), boardWhite(0.4), boardWhite(0.07),
                boardWhite(0.1), boardWhite(0.75), 0.06, 0.18};
    return {boardBlack(0.88), boardBlack(0.58), boardBlack(0.42), boardWhite(0.95),
            boardBlack(0.12), boardBlack(0.55), 0.13, 0.34};
}

bool BoardGlyph::showsEmoji(const std::optional<QString> &emoji)
{
    return emoji && !emoji->isEmpty();
}

// Each size grows with the height up to its own cap. A height of 200 gives 44, 20, 12.4 and 15; at
// 300 all four are capped, at 54, 23, 13 and 15.
BoardRegionView::ContinentSizes BoardRegionView::continentSizes(double height)
{
    return {std::min(height * 0.22, 54.0), std::min(height * 0.1, 23.0), std::min(height * 0.062, 13.0),
            std::min(height * 0.075, 15.0)};
}

// The product is not clamped: a regionFill of 0.1 becomes 0.24 at the continents level, and one
// above about 0.41 would pass 1.
double BoardRegionView::fillOpacity(BoardZoomLevel level, const BoardPalette &palette)
{
    return level == BoardZoomLevel::continents ? palette.regionFill * 2.4 : palette.regionFill;
}

double BoardRegionView::strokeOpacity(BoardZoomLevel level, const BoardPalette &palette)
{
    return level == BoardZoomLevel::continents ? palette.regionStroke * 2.2 : palette.regionStroke;
}

namespace {

// The desktop's standard accents as fixed sRGB values (light appearance).
struct BoardSourceStyle
{
    const char *type;
    const char *symbol;
    Color color;
};

// Matching is exact and case-sensitive. The returned pointer stays valid because the table is
// static; null means no type or an unlisted one, and callers must handle it.
const BoardSourceStyle *boardSourceStyle(const std::optional<QString> &sourceType)
{
    static const BoardSourceStyle styles[] = {
        {"voice", "waveform", Color::rgb255(50, 173, 230)},        // cyan
        {"meeting", "person.2.fill", Color::rgb255(255, 45, 85)},  // pink
        {"share", "link", Color::systemBlue()},                    // blue
        {"ixa", "sparkles", Color::rgb255(175, 82, 222)},          // purple
        {"claude", "cpu", Color::rgb255(255, 149, 0)},             // orange
        {"text", "square.and.pencil", Color::systemGray()},        // gray
    };
    if (!sourceType)
        return nullptr;
    for (const BoardSourceStyle &style : styles) {
        if (*sourceType == QLatin1String(style.type))
            return &style;
    }
    return nullptr;
}

} // namespace

QString BoardEntryCard::sourceSymbol(const std::optional<QString> &sourceType)
{
    const BoardSourceStyle *style = boardSourceStyle(sourceType);
    return QString::fromLatin1(style ? style->symbol : "doc.text");
}

Color BoardEntryCard::sourceColor(const std::optional<QString> &sourceType, const BoardPalette &palette)
{
    const BoardSourceStyle *style = boardSourceStyle(sourceType);
    return style ? style->color : palette.symbol;
}

// Hovering is tested first, so a card both hovered and linked gets the hover outline.
BoardEntryCard::Outline BoardEntryCard::outline(bool hovered, bool linked, const Color &accent, const BoardPalette &palette)
{
    if (hovered)
        return {accent, 1.6, 0.18, 7, 2};
    if (linked)
        return {accent.withOpacity(0.55), 1.2, 0, 0, 0};
    return {palette.cardStroke, 0.5, 0, 0, 0};
}

// A list shorter than two comes back whole, since mid stops at its end.
QList<BoardTask> BoardEntryCard::visibleTasks(const QList<BoardTask> &tasks, bool showsDetail)
{
    return showsDetail ? tasks.mid(0, 2) : QList<BoardTask>();
}

// The title gives up its third line when the tasks are shown.
int BoardEntryCard::titleLineLimit(bool showsDetail)
{
    return showsDetail ? 2 : 3;
}

} // namespace quorvel
