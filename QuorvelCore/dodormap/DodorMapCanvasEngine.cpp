/*
 * Keeps the map canvas's state between frames and answers pointer and search queries on it. Taking
 * a graph, by setGraph or adoptGraph, rebuilds or swaps the id tables and drops what belonged to
 * the former one: hit regions, lit ids and draw tables. Each frame, step turns the clock into a
 * bounded time step and passes it to the drift clock and the two springs. The pointer queries then
 * read the drifted positions, the camera and the regions filled in from outside, so they answer
 * for the last draw.
 */
#include "dodormap/DodorMapCanvasEngine.h"

#include "dodormap/DodorNetworkGraphTables.h"
#include "support/CanvasTuning.h"
#include "support/StableHash.h"

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

constexpr double dodorEngineMaxStep = 0.05;
// Keeps the spring's frequency finite when a response of zero or less is asked for.
constexpr double dodorEngineMinResponse = 0.15;
// In view points, so the reach of nodeNear on screen is the same at every zoom.
constexpr double dodorEngineNearRadius = 22;

// The angular frequency of a spring with this response in seconds: 0.5 gives about 12.6 per
// second, and anything below 0.15 counts as 0.15, about 41.9.
double dodorEngineOmega(double response)
{
    return 2 * std::numbers::pi / std::max(response, dodorEngineMinResponse);
}

// Which kinds nodeNear may pick at a scale: at 0.5 projects and themes qualify, while documents
// have to wait for 0.9.
bool dodorEngineKindNearAt(const DodorMapNode &node, double scale)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return true;
    case DodorMapNode::Kind::Case::theme:
        return scale >= 0.42;
    case DodorMapNode::Kind::Case::document:
        return scale >= 0.9;
    case DodorMapNode::Kind::Case::task:
        return false;
    }
    return false;
}

} // namespace

double DodorMapCameraVelocity::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

DodorMapCanvasEngine::DodorMapCanvasEngine()
    : cameraResponse(DodorMapCanvasEngineDefaults::cameraResponse)
    , emphasisBlend(DodorMapCanvasEngineDefaults::emphasisBlend)
    , emphasisResponse(DodorMapCanvasEngineDefaults::emphasisResponse)
{
}

void DodorMapCanvasEngine::setGraph(const DodorMapGraph &next)
{
    // Positions are no part of this comparison, nor are they touched below; whoever lays out the
    // graph sets them separately.
    if (next.nodes == graph.nodes && next.edges == graph.edges)
        return;
    graph = next;
    ++graphGeneration_;
    drawTables_.reset();
    hitRegions.clear();
    labelHitRegions.clear();

    // The tables are updated in place: after a data change most nodes and their neighbours are as before,
    // and keeping their entries spares thousands of allocations.
    // Every id of the graph gets a number: nodes first (the first of a repeated id), then edge ends that are
    // no node.
    QHash<QString, int> numbers;
    numbers.reserve(graph.nodes.size());
    // Points at the id strings inside graph's own lists, so those lists must not change until this
    // method is done.
    std::vector<const QString *> idOf;
    idOf.reserve(size_t(graph.nodes.size()));
    for (const DodorMapNode &node : std::as_const(graph.nodes)) {
        if (numbers.contains(node.id))
            continue;
        numbers.insert(node.id, int(idOf.size()));
        idOf.push_back(&node.id);
        // Of repeated ids the first node stays indexed.
        if (const auto held = nodeIndex.find(node.id); held != nodeIndex.end()) {
            if (!(*held == node))
                *held = node;
        } else {
            nodeIndex.insert(node.id, node);
        }
        // A phase depends on the id alone: a kept id keeps its phase.
        if (!phases.contains(node.id))
            phases.insert(node.id, StableHash::fraction(node.id) * 2 * std::numbers::pi);
    }
    // Numbers below this belong to nodes; those from here on are edge ends without a node.
    const qsizetype nodeIds = qsizetype(idOf.size());
    // Expects the table to hold each wanted key already. Equal sizes then prove there is no
    // leftover, and the walk over the table is skipped.
    const auto dropOthers = [&](auto &table, qsizetype wanted, auto keep) {
        if (table.size() == wanted)
            return;
        for (auto it = table.begin(); it != table.end();)
            it = keep(it.key()) ? std::next(it) : table.erase(it);
    };
    const auto isNode = [&](const QString &id) {
        const auto known = numbers.constFind(id);
        return known != numbers.cend() && *known < nodeIds;
    };
    dropOthers(nodeIndex, nodeIds, isNode);
    dropOthers(phases, nodeIds, isNode);

    const auto numberOf = [&](const QString &id) {
        const auto known = numbers.constFind(id);
        if (known != numbers.cend())
            return *known;
        // An edge end that is no node still gets a number, so it takes part in adjacency although
        // nodeIndex and phases leave it out.
        numbers.insert(id, int(idOf.size()));
        idOf.push_back(&id);
        return int(idOf.size()) - 1;
    };
    std::vector<std::pair<int, int>> ends;
    ends.reserve(size_t(graph.edges.size()));
    for (const DodorMapEdge &edge : std::as_const(graph.edges))
        ends.emplace_back(numberOf(edge.sourceId), numberOf(edge.targetId));
    // Neighbours of every id in one array, each id's run from start[i] to start[i + 1].
    std::vector<int> start(idOf.size() + 1, 0);
    // Degrees are counted one slot to the right so that the running sum turns them into run
    // starts. Edges A–B and A–C give counts 2, 1, 1 and starts 0, 2, 3, 4.
    for (const auto &[source, target] : ends) {
        ++start[size_t(source) + 1];
        ++start[size_t(target) + 1];
    }
    for (size_t i = 0; i < idOf.size(); ++i)
        start[i + 1] += start[i];
    std::vector<int> neighbours(size_t(start.back()));
    // A write cursor per id, starting at its run; start itself must stay intact for the reads
    // below.
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (const auto &[source, target] : ends) {
        neighbours[size_t(filled[size_t(source)]++)] = target;
        neighbours[size_t(filled[size_t(target)]++)] = source;
    }

    qsizetype linked = 0;
    for (size_t i = 0; i < idOf.size(); ++i) {
        const auto first = neighbours.begin() + start[i];
        auto last = neighbours.begin() + start[i + 1];
        if (first == last)
            continue;
        ++linked;
        // Repeated edges put the same neighbour in a run more than once. Sorting and trimming work
        // inside the run, so the other runs keep their places.
        std::sort(first, last);
        last = std::unique(first, last);
        const qsizetype count = qsizetype(last - first);
        const auto held = adjacency.find(*idOf[i]);
        // The run holds distinct neighbours, so an equal count with each one contained means the
        // held set is the same and can stay.
        if (held != adjacency.end() && held->size() == count
            && std::all_of(first, last, [&](int n) { return held->contains(*idOf[size_t(n)]); }))
            continue;
        QSet<QString> near;
        near.reserve(count);
        for (auto n = first; n != last; ++n)
            near.insert(*idOf[size_t(*n)]);
        if (held != adjacency.end())
            *held = std::move(near);
        else
            adjacency.insert(*idOf[i], std::move(near));
    }
    // Ids that lost their last edge go too, even when they are still nodes of the graph.
    dropOthers(adjacency, linked, [&](const QString &id) {
        const auto known = numbers.constFind(id);
        return known != numbers.cend() && start[size_t(*known)] != start[size_t(*known) + 1];
    });

    // The lit ids are cached by needle alone, so a new graph has to drop them or the same search
    // would return ids of the former one.
    localLitNeedle.reset();
    localLitCache.clear();
}

// Swaps the prepared state in whole instead of updating the tables entry by entry as setGraph
// does. The former state is moved out into the result, so its large containers are not freed here
// unless the caller lets go of them.
DodorMapEngineGraph DodorMapCanvasEngine::adoptGraph(const DodorMapEngineGraph &prepared)
{
    DodorMapEngineGraph former;
    if (prepared.graph.nodes == graph.nodes && prepared.graph.edges == graph.edges)
        return former;
    former.graph = std::exchange(graph, prepared.graph);
    former.nodeIndex = std::exchange(nodeIndex, prepared.nodeIndex);
    former.adjacency = std::exchange(adjacency, prepared.adjacency);
    former.phases = std::exchange(phases, prepared.phases);
    former.tables = std::exchange(drawTables_, {});
    ++graphGeneration_;
    if (prepared.tables) {
        // A copy carries this engine's generation; its slots point into the shared index, which stays.
        DodorNetworkGraphTables tables = *prepared.tables;
        // Prepared tables are built with generation 0; without this stamp they would not match the
        // engine's count.
        tables.generation = graphGeneration_;
        drawTables_ = std::make_shared<const DodorNetworkGraphTables>(std::move(tables));
    }
    hitRegions.clear();
    labelHitRegions.clear();
    localLitNeedle.reset();
    localLitCache.clear();
    return former;
}

void DodorMapCanvasEngine::step(double now)
{
    // The first step has no previous frame and so advances by 0.
    const double previous = lastFrame.value_or(now);
    double dt = now - previous;
    // A clock that went backwards (or a NaN) advances nothing; no frame moves more than 50 ms.
    dt = dt >= 0 ? std::min(dt, dodorEngineMaxStep) : 0;
    lastFrame = now;

    if (motionEnabled && !motionPaused)
        motionTime += dt;
    if (emphasisAnimating)
        stepEmphasis(dt);
    if (cameraTarget)
        stepCamera(dt);
}

// Solves a critically damped spring towards 1 in closed form, so the result does not depend on how
// the time is cut into steps. From blend 0 at rest, with omega 10 and dt 0.05, x is -1, a is -10
// and decay about 0.607, which gives a blend of about 0.09.
void DodorMapCanvasEngine::stepEmphasis(double dt)
{
    const double omega = dodorEngineOmega(emphasisResponse);
    const double x = emphasisBlend - 1;
    const double v = emphasisVelocity;
    const double a = v + omega * x;
    const double decay = std::exp(-omega * dt);
    emphasisBlend = 1 + (x + a * dt) * decay;
    emphasisVelocity = (v - a * omega * dt) * decay;
    // Both distance and speed must be small. Landing on exactly 1 ends the animation, which the
    // exponential alone would approach without end.
    if (std::abs(emphasisBlend - 1) < 0.001 && std::abs(emphasisVelocity) < 0.01) {
        emphasisBlend = 1;
        emphasisVelocity = 0;
        emphasisAnimating = false;
    }
}

void DodorMapCanvasEngine::stepCamera(double dt)
{
    // The spring works on ln(scale) and the world point at the view centre, so a zoom-out-pan-in
    // flight looks even at every scale.
    const DodorMapCamera target = *cameraTarget;
    const double omega = dodorEngineOmega(cameraResponse);
    const double decay = std::exp(-omega * dt);

    // The floor keeps the logarithm and the divisions below defined for a zero or negative scale.
    const double sC = std::max(camera.scale, DodorMapCamera::minScale);
    const double sT = std::max(target.scale, DodorMapCamera::minScale);
    const double x = std::log(sC) - std::log(sT);
    const double vz = cameraVelocity.z;
    const double a = vz + omega * x;
    const double nextScale = std::exp((x + a * dt) * decay + std::log(sT));
    const double nextVz = (vz - a * omega * dt) * decay;

    // The world point at the view centre: screenPoint solved for the centre gives -offset / scale.
    const QPointF centre = -camera.offset / sC;
    const QPointF targetCentre = -target.offset / sT;
    const QPointF d = centre - targetCentre;
    const QPointF v(cameraVelocity.x, cameraVelocity.y);
    const QPointF b = v + omega * d;
    const QPointF nextCentre = targetCentre + (d + b * dt) * decay;
    const QPointF nextV = (v - b * omega * dt) * decay;

    camera.scale = nextScale;
    // The offset is in view points, so it has to be rebuilt from the new centre with the new
    // scale, not the old one.
    camera.offset = -nextScale * nextCentre;
    cameraVelocity = {nextV.x(), nextV.y(), nextVz};

    // The distance is the one before this step, the velocity the one after it. Once both are small
    // the camera takes the target's exact values.
    const double distance = std::sqrt(d.x() * d.x() + d.y() * d.y() + x * x);
    if (distance < 0.001 && cameraVelocity.length() < 0.01) {
        camera = target;
        cameraTarget.reset();
        cameraVelocity = {};
    }
}

// Keeps the current velocity, so a new target given in mid-flight bends the movement instead of
// restarting it from rest.
void DodorMapCanvasEngine::animateCamera(const DodorMapCamera &target, double response)
{
    cameraTarget = target;
    cameraResponse = response;
}

// The camera stays where the last step left it.
void DodorMapCanvasEngine::stopCamera()
{
    cameraTarget.reset();
    cameraVelocity = {};
}

// Starts over from 0 even while an earlier emphasis is still running.
void DodorMapCanvasEngine::startEmphasis(double response)
{
    emphasisBlend = 0;
    emphasisVelocity = 0;
    emphasisResponse = response;
    emphasisAnimating = true;
}

std::optional<QPointF> DodorMapCanvasEngine::position(const QString &id) const
{
    const auto found = positions.constFind(id);
    if (found == positions.cend())
        return std::nullopt;
    if (!isNeural)
        return *found;
    const double phi = phases.value(id, 0.0);
    const double t = motionTime;
    const auto node = nodeIndex.constFind(id);
    // Projects drift by at most 1.2 world units on each axis, other nodes by 3.4. An id without a
    // node or phase still drifts, with the larger amplitude and phase 0.
    const double amplitude = node != nodeIndex.cend() && node->isProject() ? 1.2 : 3.4;
    return *found + amplitude * QPointF(std::sin(0.33 * t + phi), std::cos(1.7 * phi + 0.27 * t));
}

std::optional<DodorMapNode> DodorMapCanvasEngine::labelNodeAt(QPointF world) const
{
    for (const DodorMapLabelRegion &region : labelHitRegions) {
        if (region.rect.contains(world)) {
            const auto node = nodeIndex.constFind(region.id);
            // A plate whose id is not indexed ends the search with no node; later plates under the
            // point are not tried.
            if (node == nodeIndex.cend())
                return std::nullopt;
            return *node;
        }
    }
    return std::nullopt;
}

// Label plates come before nodes, and a plate without a known node yields none instead of the node
// beneath it. Among overlapping node regions the one whose drifted position is nearest wins, the
// earlier node on a tie.
std::optional<DodorMapNode> DodorMapCanvasEngine::hitTest(QPointF world) const
{
    for (const DodorMapLabelRegion &region : labelHitRegions) {
        if (region.rect.contains(world))
            return labelNodeAt(world);
    }
    const DodorMapNode *best = nullptr;
    double bestDistance = 0;
    for (const DodorMapNode &node : graph.nodes) {
        const auto region = hitRegions.constFind(node.id);
        if (region == hitRegions.cend() || !region->contains(world))
            continue;
        const double distance = QLineF(position(node.id).value_or(QPointF()), world).length();
        if (!best || distance < bestDistance) {
            best = &node;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// A looser search than hitTest: it measures in view points from the node's position and needs no
// hit region, so it also finds nodes the pointer narrowly misses. Plates still win.
std::optional<DodorMapNode> DodorMapCanvasEngine::nodeNear(QPointF view, QSizeF size) const
{
    const QPointF world = camera.worldPoint(view, size);
    for (const DodorMapLabelRegion &region : labelHitRegions) {
        if (region.rect.contains(world))
            return labelNodeAt(world);
    }
    const DodorMapNode *best = nullptr;
    double bestDistance = 0;
    for (const DodorMapNode &node : graph.nodes) {
        if (!dodorEngineKindNearAt(node, camera.scale))
            continue;
        const auto at = position(node.id);
        if (!at)
            continue;
        const double distance = QLineF(camera.screenPoint(*at, size), view).length();
        if (distance > dodorEngineNearRadius)
            continue;
        if (!best || distance < bestDistance) {
            best = &node;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// The needle is compared as given with lower-cased text, so it must be lower case to match. The
// nodes are read only when the needle differs from the cached one, so they should be those of the
// current graph.
QSet<QString> DodorMapCanvasEngine::litNodeIds(const QString &needle, const QList<DodorMapNode> &nodes)
{
    if (localLitNeedle == needle)
        return localLitCache;
    QSet<QString> lit;
    if (!needle.isEmpty()) {
        for (const DodorMapNode &node : nodes) {
            const QString text = (node.label + u' ' + node.snippet.value_or(QString())).toLower();
            // A node with a search rank is lit even when its own text lacks the needle.
            if (!text.contains(needle) && !node.searchRank)
                continue;
            lit.insert(node.id);
            // Theme and project are lit along with the match, so its place in the map stays
            // visible.
            if (const auto parent = node.parentId())
                lit.insert(*parent);
            if (node.projectId)
                lit.insert(*node.projectId);
        }
    }
    localLitNeedle = needle;
    localLitCache = lit;
    return lit;
}

} // namespace quorvel
