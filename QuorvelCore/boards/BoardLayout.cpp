/*
 * Lays out a project board as a treemap of regions with a grid of cards in each. make() turns the
 * non-empty sections into inputs, weighs them by card count and picks the content size;
 * placeRegions() has squarify() divide that size and gridFit() choose columns and card scale for a
 * region's rectangle. The resulting frames are in content coordinates, and entryID() maps a point
 * in the view back to them.
 */
#include "boards/BoardLayout.h"

#include "boards/ProjectBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

const BoardLayout BoardLayout::empty{};
const QString BoardLayout::unsortedRegionID = QStringLiteral("__unsorted__");

namespace {

constexpr double boardLayoutMinCardScale = 0.35;
constexpr double boardLayoutRegionInset = 8;
constexpr double boardLayoutContentSlack = 1.18;
constexpr double boardLayoutMinWidth = 244;

double boardGridWidth(qint64 columns)
{
    return double(columns) * BoardLayout::cardWidth + double(columns - 1) * BoardLayout::cardSpacing
        + 2 * BoardLayout::regionPadding;
}

double boardGridHeight(qint64 rows)
{
    return double(rows) * BoardLayout::cardHeight + double(rows - 1) * BoardLayout::cardSpacing
        + 2 * BoardLayout::regionPadding;
}

// Rounds up for a non-negative a and a positive b: 5 cards in 3 columns give (5 + 3 - 1) / 3 = 2
// rows.
qint64 boardCeilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

// Worst aspect ratio, 1 being a square, of tiles with these areas laid in one row along side.
// Areas 6 and 4 on side 5 form a row 10 / 5 = 2 thick with tiles 3 by 2 and 2 by 2; the formula
// gives max(25 * 6 / 100, 100 / (25 * 4)) = 1.5. Input that can't form a row counts as worst.
double boardWorstRatio(const QList<double> &areas, double side)
{
    constexpr double worst = std::numeric_limits<double>::max();
    if (areas.isEmpty() || side <= 0)
        return worst;
    double sum = 0;
    double smallest = areas.first();
    double largest = areas.first();
    for (double a : areas) {
        sum += a;
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
    }
    if (sum <= 0 || smallest <= 0)
        return worst;
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

} // namespace

double BoardLayout::preferredArea(qint64 cardCount)
{
    // Near-square grid: 5 cards take ceil(2.24) = 3 columns and 2 rows. A count of 0 is sized like
    // one card.
    const qint64 m = std::max<qint64>(cardCount, 1);
    const qint64 columns = std::max<qint64>(qint64(std::ceil(std::sqrt(double(m)))), 1);
    const qint64 rows = boardCeilDiv(m, columns);
    return boardGridWidth(columns) * (boardGridHeight(rows) + headerHeight);
}

QList<BoardLayout::PlacedRect> BoardLayout::squarify(const QList<WeightedID> &items, const QRectF &rect)
{
    QList<WeightedID> kept;
    double total = 0;
    for (const WeightedID &item : items) {
        if (item.second > 0) {
            kept.append(item);
            total += item.second;
        }
    }
    QList<PlacedRect> placed;
    if (kept.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return placed;

    const double scale = rect.width() * rect.height() / total;
    // Largest first, as the greedy rows below expect; the id breaks ties, so the same weights give
    // the same layout in whatever order they arrive.
    std::stable_sort(kept.begin(), kept.end(), [](const WeightedID &a, const WeightedID &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });

    QRectF free = rect;
    QList<QString> rowIDs;
    QList<double> rowAreas;
    // Sets the collected tiles along the shorter side of the free area and cuts that strip off.
    // With areas 6 and 6 in a free 6 by 4, the strip is 12 / 4 = 3 wide, the tiles are 2 high
    // each, and 3 by 4 stays free.
    const auto placeRow = [&] {
        double sum = 0;
        for (double a : rowAreas)
            sum += a;
        if (free.width() >= free.height()) {
            const double w = sum / free.height();
            double y = free.top();
            for (qsizetype i = 0; i < rowIDs.size(); ++i) {
                const double h = rowAreas[i] / w;
                placed.append({rowIDs[i], QRectF(free.left(), y, w, h)});
                y += h;
            }
            free.setLeft(free.left() + w);
        } else {
            const double h = sum / free.width();
            double x = free.left();
            for (qsizetype i = 0; i < rowIDs.size(); ++i) {
                const double w = rowAreas[i] / h;
                placed.append({rowIDs[i], QRectF(x, free.top(), w, h)});
                x += w;
            }
            free.setTop(free.top() + h);
        }
        rowIDs.clear();
        rowAreas.clear();
    };

    qsizetype next = 0;
    while (next < kept.size()) {
        const double area = kept[next].second * scale;
        const double side = std::min(free.width(), free.height());
        if (rowIDs.isEmpty()) {
            rowIDs.append(kept[next].first);
            rowAreas.append(area);
            ++next;
            continue;
        }
        QList<double> withNext = rowAreas;
        withNext.append(area);
        // The tile joins only if the row gets no worse. In a free 6 by 4, a second area of 6 takes
        // the ratio from 2.67 to 1.5 and joins, while a following 4 would raise it to 4. next then
        // stays put, so that 4 starts the next row.
        if (boardWorstRatio(withNext, side) <= boardWorstRatio(rowAreas, side)) {
            rowIDs.append(kept[next].first);
            rowAreas.append(area);
            ++next;
            continue;
        }
        placeRow();
        // Rounding can use up the free area early; placeRow() would then divide by zero or a
        // negative length.
        if (free.width() <= 0 || free.height() <= 0)
            return placed;
    }
    if (!rowIDs.isEmpty())
        placeRow();
    return placed;
}

std::pair<int, double> BoardLayout::gridFit(qint64 cardCount, const QRectF &rect)
{
    const double available = rect.height() - headerHeight;
    if (rect.width() <= 0 || available <= 0)
        return {1, boardLayoutMinCardScale};
    const qint64 m = std::max<qint64>(cardCount, 1);
    qint64 bestColumns = 1;
    double bestScale = -std::numeric_limits<double>::infinity();
    for (qint64 c = 1; c <= m; ++c) {
        const qint64 rows = boardCeilDiv(m, c);
        // The tighter of height and width sets the scale, capped at 1 so cards are never enlarged.
        const double s = std::min({available / boardGridHeight(rows), rect.width() / boardGridWidth(c), 1.0});
        // Strictly greater, so among equal scales the fewest columns win.
        if (s > bestScale) {
            bestScale = s;
            bestColumns = c;
        }
    }
    // The floor is applied after the choice, so it never changes the column count.
    return {int(bestColumns), std::max(bestScale, boardLayoutMinCardScale)};
}

std::pair<QList<BoardLayout::Region>, QHash<QString, QRectF>>
BoardLayout::placeRegions(const QList<RegionInput> &inputs, const QList<WeightedID> &items, QSizeF contentSize)
{
    QHash<QString, QRectF> treemap;
    for (const PlacedRect &placed : squarify(items, QRectF(QPointF(0, 0), contentSize)))
        treemap.insert(placed.first, placed.second);

    QList<Region> regions;
    QHash<QString, QRectF> frames;
    for (const RegionInput &input : inputs) {
        const auto found = treemap.constFind(input.id);
        if (found == treemap.constEnd())
            continue;
        // A region gives up 8 on every side, which leaves 16 between neighbours.
        const QRectF r = found->adjusted(boardLayoutRegionInset, boardLayoutRegionInset, -boardLayoutRegionInset,
                                         -boardLayoutRegionInset);
        const auto [columns, s] = gridFit(input.entryIDs.size(), r);
        const double w = cardWidth * s;
        const double h = cardHeight * s;
        const double gap = cardSpacing * s;
        const double gridWidth = std::max(columns - 1, 0) * gap + columns * w;
        const double x0 = r.left() + std::max(regionPadding * s, (r.width() - gridWidth) / 2);
        const double y0 = r.top() + headerHeight + regionPadding;
        for (qsizetype k = 0; k < input.entryIDs.size(); ++k) {
            // Fills row by row: with 3 columns, card 4 counted from 0 lands in column 1 of row 1.
            const qsizetype column = k % columns;
            const qsizetype row = k / columns;
            frames.insert(input.entryIDs[k], QRectF(x0 + double(column) * (w + gap), y0 + double(row) * (h + gap), w, h));
        }
        regions.append(Region{.id = input.id,
                              .title = input.title,
                              .subtitle = input.subtitle,
                              .emoji = input.emoji,
                              .rect = r,
                              .entryCount = input.entryIDs.size(),
                              .openTaskCount = input.openTaskCount,
                              .entryIDs = input.entryIDs,
                              .cardScale = s});
    }
    return {regions, frames};
}

BoardLayout BoardLayout::make(const ProjectBoard &board, double aspectRatio)
{
    QList<RegionInput> inputs;
    for (const BoardSection &section : board.entriesByTheme()) {
        if (section.entries.isEmpty())
            continue;
        RegionInput input;
        if (section.theme) {
            input.id = section.theme->id;
            input.title = section.theme->name;
            input.subtitle = section.theme->contextLabel;
            input.emoji = section.theme->emoji;
            input.openTaskCount = section.theme->openTaskCount;
        } else {
            input.id = unsortedRegionID;
            input.title = QStringLiteral("Unsorted");
        }
        for (const BoardEntry &entry : section.entries)
            input.entryIDs.append(entry.id);
        inputs.append(std::move(input));
    }
    if (inputs.isEmpty())
        return empty;

    QList<WeightedID> items;
    double sum = 0;
    for (const RegionInput &input : inputs) {
        const double weight = std::max(preferredArea(input.entryIDs.size()), preferredArea(1));
        items.append({input.id, weight});
        sum += weight;
    }
    const double total = boardLayoutContentSlack * sum;
    // Height follows from width, so the area stays total even when the minimum width applies. For
    // an aspect ratio of 2 and a total of 80000, width is sqrt(160000) = 400 and height 200.
    const double width = std::max(boardLayoutMinWidth, std::sqrt(aspectRatio * total));
    const QSizeF size(width, total / width);

    BoardLayout layout;
    auto [regions, frames] = placeRegions(inputs, items, size);
    layout.regions = std::move(regions);
    layout.entryFrames = std::move(frames);
    layout.contentSize = size;
    return layout;
}

std::optional<QString> BoardLayout::entryID(QPointF point, double scale, QPointF offset) const
{
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0))
        return std::nullopt;
    // Undoes the view's transform: point (110, 60) with offset (10, 20) and scale 2 is (50, 20) in
    // content.
    const QPointF p = (point - offset) / scale;
    const auto contains = [&p](const QRectF &f) {
        // Left and top edges count, right and bottom don't, so a point on an edge that two frames
        // share hits only one of them.
        return p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom();
    };
    for (const Region &region : regions) {
        for (const QString &id : region.entryIDs) {
            const auto frame = entryFrames.constFind(id);
            if (frame != entryFrames.constEnd() && contains(*frame))
                return id;
        }
    }
    return std::nullopt;
}

} // namespace quorvel
