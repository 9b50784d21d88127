/*
 * Builds the same synthetic map on each call and loads it into a canvas. Nodes are added from the
 * top down, projects, then folders, then notes, because each ring is placed round a parent
 * position stored earlier. Links between notes then fill the edge list up to its fixed total, and
 * the finished graph goes to both the engine and the render input.
 */
#pragma once

// A large account's map for the map benchmarks: 5,000 nodes (50 projects, 500 folders, 4,450 notes) and 10,000
// edges laid out in rings, the camera fitting them all in `view`, signals on, a project hovered.

#include "dodor/map/canvas/DodorMapCanvas.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QHash>

#include <cmath>
#include <numbers>

namespace dodor_large_map {

using namespace quorvel;

constexpr int kProjects = 50;
constexpr int kFolders = 500;
constexpr int kNotes = 4450;
constexpr int kEdges = 10000;

inline QString benchProject(int p)
{
    return QStringLiteral("project-%1").arg(p);
}

inline QString benchFolder(int f)
{
    return QStringLiteral("folder-%1").arg(f);
}

inline QString benchNote(int n)
{
    return QStringLiteral("note-%1").arg(n);
}

// Slot i of count equal steps round the circle, slot 0 lying at centre + (radius, 0); count must
// not be zero.
inline QPointF benchAround(QPointF centre, double radius, int i, int count)
{
    const double angle = 2 * std::numbers::pi * i / count;
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// The big map laid out in rings: projects round the centre, folders round projects, notes round folders.
inline void fillLargeMap(DodorMapCanvas &canvas, QSizeF view)
{
    DodorMapGraph graph;
    QHash<QString, QPointF> positions;
    const char *colours[] = {"E51195", "2F80ED", "27AE60", "F2994A", "9B51E0"};
    for (int p = 0; p < kProjects; ++p) {
        DodorMapNode node;
        node.id = benchProject(p);
        node.label = QStringLiteral("Project %1").arg(p);
        node.colorHex = QString::fromLatin1(colours[p % 5]);
        node.entryCount = kNotes / kProjects;
        graph.nodes.append(node);
        positions.insert(node.id, benchAround({0, 0}, 1500, p, kProjects));
    }
    for (int f = 0; f < kFolders; ++f) {
        // Folder 73 goes to project 23, in slot 1 of the 10 round it.
        const int p = f % kProjects;
        DodorMapNode node;
        node.id = benchFolder(f);
        node.kind = DodorMapNode::Kind::theme(benchProject(p));
        node.label = QStringLiteral("Folder %1").arg(f);
        node.colorHex = QString::fromLatin1(colours[p % 5]);
        node.entryCount = kNotes / kFolders;
        graph.nodes.append(node);
        // A project missing from the hash would read as (0, 0) and pull its folders to the middle
        // without any error.
        positions.insert(node.id, benchAround(positions.value(benchProject(p)), 110, f / kProjects, kFolders / kProjects));
        graph.edges.append({node.id, benchProject(p), DodorMapEdge::Kind::parent(), 1, false});
    }
    for (int n = 0; n < kNotes; ++n) {
        const int f = n % kFolders;
        DodorMapNode node;
        node.id = benchNote(n);
        node.kind = DodorMapNode::Kind::document(benchFolder(f));
        node.projectId = benchProject(f % kProjects);
        node.label = QStringLiteral("A note about the quarter's plans %1").arg(n);
        node.colorHex = QString::fromLatin1(colours[(f % kProjects) % 5]);
        graph.nodes.append(node);
        // 4450 / 500 rounds down to 8, but the first 450 folders hold 9 notes, hence the extra
        // slot; in the other folders it stays empty.
        positions.insert(node.id, benchAround(positions.value(benchFolder(f)), 35, n / kFolders, kNotes / kFolders + 1));
        graph.edges.append({node.id, benchFolder(f), DodorMapEdge::Kind::parent(), 1, false});
    }
    // The parent edges number 4,950, so this adds 5,050. Step 1 links note 37 to note 108; the
    // pairs repeat after 4,450 steps, so the last 600 links join notes already linked.
    for (int e = 0; graph.edges.size() < kEdges; ++e) {
        const int a = (e * 37) % kNotes;
        const int b = (e * 101 + 7) % kNotes;
        if (a != b)
            graph.edges.append({benchNote(a), benchNote(b), DodorMapEdge::Kind::semantic(0.7, {}), 0.7, e % 9 == 0});
    }

    DodorMapCanvasEngine &engine = *canvas.engine();
    engine.setGraph(graph);
    engine.positions = positions;
    engine.isNeural = true;
    // The farthest note lies at most 1500 + 110 + 35 = 1645 from the centre, inside this
    // rectangle; larger radii need a larger one.
    engine.camera.fit(QRectF(-1700, -1700, 3400, 3400), view, 20);

    DodorNetworkRenderInput input;
    input.graph = graph;
    input.hoveredNodeId = benchProject(3);
    input.isDark = true;
    input.animateSignals = true;
    canvas.setRenderInput(input);
}

} // namespace dodor_large_map
