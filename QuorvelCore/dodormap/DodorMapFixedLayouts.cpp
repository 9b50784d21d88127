/*
 * Computes fixed positions for map nodes around the origin, with no simulation. Search hits go
 * into a grid of projects with notes hanging below each, or onto one ellipse when no project was
 * hit. A constellation puts its center at the origin and its rings on that same ellipse.
 */
#include "dodormap/DodorMapExploration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

constexpr double kEllipseX = 345.0;
constexpr double kEllipseY = 295.0;

// Equal angles starting half a step after twelve o'clock.
QPointF onEllipse(qsizetype index, qsizetype count)
{
    // With 4 nodes, index 0 lies at -45 degrees, about (244, -209). The count must not be zero;
    // callers only get here from loops over a non-empty list.
    const double angle = (double(index) + 0.5) * 2.0 * std::numbers::pi / double(count) - std::numbers::pi / 2.0;
    return {kEllipseX * std::cos(angle), kEllipseY * std::sin(angle)};
}

QPointF projectPoint(qsizetype index, qsizetype count)
{
    const double side = index % 2 == 0 ? -1.0 : 1.0;
    // Up to six projects fill two columns, left then right, centered vertically. Of 5, index 4 is
    // on the left in row 2 of 3, at (-235, 220).
    if (count <= 6) {
        const qsizetype rows = (count + 1) / 2;
        const double middle = double(rows - 1) * 0.5;
        return {side * 235.0, (double(index / 2) - middle) * 220.0};
    }
    const qsizetype rows = (count + 3) / 4;
    // Below four rows the middle stays at 1.0, so going from 8 to 9 projects adds a row without
    // moving the others.
    const double middle = rows >= 4 ? double(rows - 1) * 0.5 : 1.0;
    // Four indexes make a row: inner left, inner right, outer left, outer right. Of 9, index 5
    // lands at (140, -16) and index 2 at (-345, -154).
    const qsizetype column = index / 2;
    const double row = double(column / 2);
    if (column % 2 == 0)
        return {side * 140.0, (row - middle) * 170.0 - 16.0};
    return {side * 345.0, (row - middle) * 170.0 + 16.0};
}

} // namespace

QHash<QString, QPointF> searchHitPositions(const QList<DodorMapNode> &nodes)
{
    QHash<QString, QPointF> positions;
    QList<DodorMapNode> projects;
    for (const DodorMapNode &node : nodes)
        if (node.isProject())
            projects.append(node);

    if (projects.isEmpty()) {
        QList<DodorMapNode> loose = nodes;
        std::stable_sort(loose.begin(), loose.end(), &DodorMapExploration::rankedLoose);
        for (qsizetype i = 0; i < loose.size(); ++i)
            positions.insert(loose[i].id, onEllipse(i, loose.size()));
        return positions;
    }

    std::stable_sort(projects.begin(), projects.end(), &DodorMapExploration::byId);
    QList<QPointF> points;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        points.append(projectPoint(i, projects.size()));
        positions.insert(projects[i].id, points.last());
    }
    // The graph has no edges, so documentNodes can only work from the nodes.
    const DodorMapGraph all{nodes, {}};
    for (qsizetype i = 0; i < projects.size(); ++i) {
        QList<DodorMapNode> notes = all.documentNodes(projects[i].id);
        std::stable_sort(notes.begin(), notes.end(), &DodorMapExploration::rankedChildren);
        // Notes stack downward at 85, 155, 225 below their project.
        for (qsizetype j = 0; j < notes.size(); ++j)
            positions.insert(notes[j].id, points[i] + QPointF(0.0, 85.0 + 70.0 * double(j)));
    }
    return positions;
}

// Rings are joined in order and share one ellipse, so spacing follows the total number of ids, not
// each ring's size.
QHash<QString, QPointF> ellipsePositions(const Constellation &constellation)
{
    QStringList ids;
    for (const QStringList &ring : constellation.rings)
        ids.append(ring);
    QHash<QString, QPointF> positions;
    positions.insert(constellation.centerId, QPointF(0.0, 0.0));
    for (qsizetype i = 0; i < ids.size(); ++i)
        positions.insert(ids[i], onEllipse(i, ids.size()));
    return positions;
}

} // namespace quorvel
