#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace quorvel {

struct ProjectBoard;

// A project board as a map: one region per theme with notes (and one for the notes without a theme),
// sized by their card counts, packed by a squarified treemap, the cards of each on a grid scaled to fit.
struct BoardLayout
{
    struct Region
    {
        QString id;
        QString title;
        std::optional<QString> subtitle;
        std::optional<QString> emoji;
        QRectF rect;
        qint64 entryCount = 0;
        qint64 openTaskCount = 0;
        QList<QString> entryIDs;
        double cardScale = 1;

        friend bool operator==(const Region &, const Region &) = default;
    };

    // What a region is made from before it has a rectangle.
    struct RegionInput
    {
        QString id;
        QString title;
        std::optional<QString> subtitle;
        std::optional<QString> emoji;
        qint64 openTaskCount = 0;
        QList<QString> entryIDs;
    };

    using WeightedID = std::pair<QString, double>;
    using PlacedRect = std::pair<QString, QRectF>;

    QList<Region> regions;
    QHash<QString, QRectF> entryFrames;
    QSizeF contentSize;

    static const BoardLayout empty;
    static const QString unsortedRegionID;
    static constexpr double cardWidth = 176;
    static constexpr double cardHeight = 104;
    static constexpr double cardSpacing = 14;
    static constexpr double regionPadding = 18;
    static constexpr double headerHeight = 40;
    static constexpr double headerInset = 16;

    static QSizeF cardSize() { return {cardWidth, cardHeight}; }

    // aspectRatio = viewport width / height, positive.
    static BoardLayout make(const ProjectBoard &board, double aspectRatio);
    // The card under a viewport point; when frames overlap the first in `regions` order answers.
    std::optional<QString> entryID(QPointF point, double scale, QPointF offset) const;

    static double preferredArea(qint64 cardCount);
    static QList<PlacedRect> squarify(const QList<WeightedID> &items, const QRectF &rect);
    // (columns, card scale); the scale never goes below 0.35.
    static std::pair<int, double> gridFit(qint64 cardCount, const QRectF &rect);
    static std::pair<QList<Region>, QHash<QString, QRectF>> placeRegions(const QList<RegionInput> &inputs,
                                                                         const QList<WeightedID> &items,
                                                                         QSizeF contentSize);

    friend bool operator==(const BoardLayout &, const BoardLayout &) = default;
};

} // namespace quorvel
