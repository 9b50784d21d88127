/*
 * Decides how strongly, how wide and how curved each edge is stroked, and whether a signal is
 * travelling along it. The edgeLook() overloads feed one another and end in the one taking
 * EdgeFacts, which alone holds the styling rules. drawEdges() goes straight to that last one with
 * facts read from the frame's slots, so draw() must have filled the slots first. An edge's hash
 * fraction r fixes its bend and its signal timing, which keeps both steady from frame to frame.
 */
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkRenderer.h"
#include "dodormap/DodorNetworkRendererTables.h"


#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// The ends' box is grown by this before the cull, because a bent curve leaves the box. The bend
// moves the control points by at most half of 120, so 60, which stays within the growth.
constexpr double dodorEdgeCullGrowth = 90;
// Measured in the curve's parameter, not in pixels, so a long edge has a longer tail.
constexpr double dodorSignalTail = 0.1;


} // namespace

DodorNetworkEdgeLook DodorNetworkRenderer::edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus,
                                                    double length) const
{
    return edgeLook(edge, focus, length, hashFraction(edge.id()));
}

// Looks both ends up by id, which suits a single edge. The node pointers lead into the engine's
// index and hold only while it is unchanged.
DodorNetworkEdgeLook DodorNetworkRenderer::edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus,
                                                    double length, double r) const
{
    const auto endOf = [&](const QString &id) {
        EdgeEnd end;
        const auto found = engine_.nodeIndex.constFind(id);
        if (found != engine_.nodeIndex.cend())
            end.node = &*found;
        end.emphasis = emphasis(id, focus);
        end.lit = focus.lit.contains(id);
        return end;
    };
    return edgeLook(edge, focus, length, r, endOf(edge.sourceId), endOf(edge.targetId));
}

DodorNetworkEdgeLook DodorNetworkRenderer::edgeLook(const DodorMapEdge &edge, const DodorNetworkFocus &focus,
                                                    double length, double r, const EdgeEnd &sourceEnd,
                                                    const EdgeEnd &targetEnd) const
{
    // Stands in for an end the index does not know. If both ends are unknown, their keys are equal
    // and the edge counts as within one project.
    static const DodorMapNode noNode;
    const DodorMapNode &source = sourceEnd.node ? *sourceEnd.node : noNode;
    const DodorMapNode &target = targetEnd.node ? *targetEnd.node : noNode;
    EdgeFacts facts;
    facts.withinProject = dodorNodeProjectKey(source) == dodorNodeProjectKey(target);
    facts.isParent = edge.kind.kind == DodorMapEdge::Kind::Case::parent;
    facts.fromTheme = facts.isParent && source.isTheme();
    facts.hasFocus = focus.node.has_value();
    facts.touchesFocus = focus.node && edge.involves(focus.node->id);
    facts.focusIsDocument = focus.node && focus.node->isDocument();
    facts.bothLit = sourceEnd.lit && targetEnd.lit;
    facts.oneSided = edge.isOneSided;
    facts.emphasis = std::min(sourceEnd.emphasis, targetEnd.emphasis);
    return edgeLook(facts, length, r);
}

DodorNetworkEdgeLook DodorNetworkRenderer::edgeLook(const EdgeFacts &facts, double length, double r) const
{
    DodorNetworkEdgeLook look;
    look.withinProject = facts.withinProject;

    // r below 0.5 bends to one side, above it to the other. For length 200 and r = 0.75 the bend
    // is 0.25 × 38 = 9.5 within a project and 0.25 × 64 = 16 across projects.
    if (length >= 1)
        look.bend = (r - 0.5) * std::min(0.32 * length, look.withinProject ? 38.0 : 120.0);
    else
        look.bend = (r - 0.5) * 0.32;

    // The starting pair is for links between projects; the branches below raise it, most of all
    // for edges that leave a theme. Each lit value is 1.2 times its dim value, so keep the pairs
    // in step.
    double dim = 0.13;
    double litValue = 0.156;
    if (facts.fromTheme) {
        dim = 0.35;
        litValue = 0.42;
    } else if (facts.isParent) {
        dim = 0.26;
        litValue = 0.312;
    } else if (look.withinProject) {
        dim = 0.23;
        litValue = 0.276;
    }

    const bool lit = facts.touchesFocus || (facts.hasFocus && facts.bothLit);
    // In a compact map, or while something is selected, only edges touching the focus become
    // heavy; the other lit ones are raised just to their lit value.
    const bool restrained = input_.compact || input_.selectedNodeId.has_value();
    if (facts.touchesFocus) {
        look.opacity = restrained && !facts.focusIsDocument ? 0.48 : 0.8;
        look.heavy = true;
    } else if (lit) {
        look.opacity = restrained ? litValue : 0.8;
        look.heavy = !restrained;
    } else {
        // Emphasis counts only here; the lit branches ignore it. A link of 0.23 whose dimmer end
        // is at 0.16 comes to about 0.037.
        look.opacity = dim * facts.emphasis;
    }
    // Applied after the choice above, so it weakens focused edges as well: 0.48 becomes 0.312.
    if (facts.oneSided)
        look.opacity *= 0.65;
    look.width = look.heavy ? 1.2 : (facts.fromTheme ? 0.9 : 0.6);
    return look;
}

std::optional<DodorNetworkRenderer::Signal> DodorNetworkRenderer::signal(const DodorMapEdge &edge,
                                                                         bool withinProject) const
{
    return signal(edge, withinProject, hashFraction(edge.id()));
}

std::optional<DodorNetworkRenderer::Signal> DodorNetworkRenderer::signal(const DodorMapEdge &edge, bool withinProject,
                                                                         double r) const
{
    if (!input_.animateSignals || edge.kind.kind == DodorMapEdge::Kind::Case::parent)
        return std::nullopt;
    // The style is asked for by whether the edge crosses projects, hence the negation.
    const DodorMapSignalStyle style = DodorMapSignalStyle::style(!withinProject);
    // r picks which edges carry signals at all: with a proportion of 0.4, an edge with r = 0.25
    // does and one with 0.6 never does.
    if (!(style.proportion > r))
        return std::nullopt;
    // 17 * r staggers the edges so they do not all fire together. At time 0, r = 0.25 gives 4.25
    // turns and a phase of 0.25; with an active fraction of 0.5 the signal is then halfway, at its
    // brightest.
    const double turns = engine_.motionTime / style.cycle + 17 * r;
    const double ph = turns - std::floor(turns);
    // The rest of the cycle is a pause. An active fraction of 0 also leaves here, before the
    // division.
    if (!(ph < style.activeFraction))
        return std::nullopt;
    const double u = ph / style.activeFraction;
    // The half sine is 0 at both ends, so a signal fades in and out instead of popping.
    return Signal{u, std::sin(std::numbers::pi * u), style};
}

void DodorNetworkRenderer::drawEdges(const FrameTables &tables, DodorNetworkFrame &frame) const
{
    frame.edges.reserve(input_.graph.edges.size());
    const bool additive = input_.isDark;
    const bool hasFocus = tables.focus.node.has_value();
    const bool focusIsDocument = hasFocus && tables.focus.node->isDocument();
    const qsizetype edgeCount = input_.graph.edges.size();
    for (qsizetype i = 0; i < edgeCount; ++i) {
        // The table's edges run parallel to the graph's, so one index serves both; skipping an
        // edge must not shift it.
        const DodorNetworkGraphTables::Edge &entry = tables.graph->edges[size_t(i)];
        if (!tables.isEnd(entry.source) || !tables.isEnd(entry.target))
            continue;
        const FrameTables::SlotFrame &source = tables.slots[size_t(entry.source)];
        const FrameTables::SlotFrame &target = tables.slots[size_t(entry.target)];
        const QPointF pS = source.screen;
        const QPointF pT = target.screen;
        const QRectF box(std::min(pS.x(), pT.x()), std::min(pS.y(), pT.y()), std::abs(pT.x() - pS.x()) + 1,
                         std::abs(pT.y() - pS.y()) + 1);
        if (!box.adjusted(-dodorEdgeCullGrowth, -dodorEdgeCullGrowth, dodorEdgeCullGrowth, dodorEdgeCullGrowth)
                 .intersects(tables.visible))
            continue;

        const DodorMapEdge &edge = input_.graph.edges.at(i);
        const QPointF delta = pT - pS;
        const double length = std::sqrt(delta.x() * delta.x() + delta.y() * delta.y());
        const double r = entry.r;
        // These facts have to mean the same as those gathered in the edgeLook() overload above, or
        // a single edge and a drawn one would look different.
        EdgeFacts facts;
        facts.withinProject = entry.withinProject;
        facts.isParent = edge.kind.kind == DodorMapEdge::Kind::Case::parent;
        facts.fromTheme = entry.fromTheme;
        facts.hasFocus = hasFocus;
        facts.touchesFocus = hasFocus && (entry.source == tables.focusSlot || entry.target == tables.focusSlot);
        facts.focusIsDocument = focusIsDocument;
        facts.bothLit = source.lit && target.lit;
        facts.oneSided = edge.isOneSided;
        facts.emphasis = std::min(source.emphasis, target.emphasis);
        const DodorNetworkEdgeLook look = edgeLook(facts, length, r);
        // Coincident ends: no direction to bend along, and no division by zero.
        const double divisor = length >= 1 ? length : 1;
        // The direction turned a quarter: a delta of (100, 0) gives (0, 1).
        const QPointF normal(-delta.y() / divisor, delta.x() / divisor);

        DodorFrameCurve curve;
        curve.p0 = pS;
        // The uneven fractions give a slight S shape even without a bend. For a delta of (100,
        // 100) the control points start 32 across and 12 down from the source, and 25 back and 18
        // up from the target.
        curve.p1 = pS + QPointF(0.32 * delta.x(), 0.12 * delta.y()) + look.bend * normal;
        curve.p2 = pT + QPointF(-0.25 * delta.x(), -0.18 * delta.y()) + look.bend * normal;
        curve.p3 = pT;
        curve.width = look.width;
        const Color kS = source.colour;
        const Color kT = target.colour;
        curve.startColour = Color{kS.red, kS.green, kS.blue, look.opacity};
        curve.endColour = Color{kT.red, kT.green, kT.blue, look.opacity};
        frame.edges.append(curve);

        const auto travelling = signal(edge, look.withinProject, r);
        if (!travelling)
            continue;
        // Neither the edge's opacity nor its emphasis enters, so a signal on a dimmed edge keeps
        // its full strength.
        const double alpha = travelling->style.opacity * travelling->envelope;
        DodorFrameCurve tail = curve;
        // Just after the start the tail is shorter: at 0.04 it runs from 0 to 0.04.
        tail.from = std::max(travelling->u - dodorSignalTail, 0.0);
        tail.to = travelling->u;
        tail.width = 0.9;
        tail.roundCaps = true;
        tail.startColour = tail.endColour = Color{kS.red, kS.green, kS.blue, alpha};
        tail.additive = additive;
        frame.signalTails.append(tail);

        // The same curve and parameter as the tail's end, so the head sits exactly on its tip.
        const QPointF head = curvePoint(curve.p0, curve.p1, curve.p2, curve.p3, travelling->u);
        frame.signalDiscs.append(DodorFrameRadial::glow(head, 5, kS, 0.55 * alpha, additive));
        const Color core = input_.isDark ? Color{1, 1, 1, alpha} : Color{kS.red, kS.green, kS.blue, alpha};
        frame.signalDiscs.append(DodorFrameRadial::flat(head, 1, core, additive));
    }
}

} // namespace quorvel
