#pragma once

#include "boards/BoardDecoding.h"
#include "boards/BoardZoomLevel.h"
#include "support/Color.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct BoardTask;

// Text, card and region colours of the board map for one appearance.
struct BoardPalette
{
    Color text;
    Color secondaryText;
    Color tertiaryText;
    Color cardFill;
    Color cardStroke;
    Color symbol;
    double regionFill = 0;   // opacity of the accent filling a region
    double regionStroke = 0; // opacity of the accent outlining a region

    static BoardPalette forScheme(ColorAppearance appearance);

    friend bool operator==(const BoardPalette &, const BoardPalette &) = default;
};

// A theme's emoji when it has a non-empty one, else the fallback symbol.
namespace BoardGlyph {
bool showsEmoji(const std::optional<QString> &emoji);
}

namespace BoardRegionView {

// Sizes of the centred content at the continents level, for a region of height h.
struct ContinentSizes
{
    double glyph = 0;
    double title = 0;
    double subtitle = 0;
    double counts = 0;

    friend bool operator==(const ContinentSizes &, const ContinentSizes &) = default;
};

ContinentSizes continentSizes(double height);
double fillOpacity(BoardZoomLevel level, const BoardPalette &palette);
double strokeOpacity(BoardZoomLevel level, const BoardPalette &palette);

} // namespace BoardRegionView

namespace BoardEntryCard {

// Exact, case-sensitive source types; anything else is a plain document.
QString sourceSymbol(const std::optional<QString> &sourceType);
Color sourceColor(const std::optional<QString> &sourceType, const BoardPalette &palette);

struct Outline
{
    Color stroke;
    double width = 0.5;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;

    friend bool operator==(const Outline &, const Outline &) = default;
};

// Hovered wins over linked.
Outline outline(bool hovered, bool linked, const Color &accent, const BoardPalette &palette);
// The first two tasks on a detailed card; none on a compact one.
QList<BoardTask> visibleTasks(const QList<BoardTask> &tasks, bool showsDetail);
int titleLineLimit(bool showsDetail);

} // namespace BoardEntryCard

} // namespace quorvel
