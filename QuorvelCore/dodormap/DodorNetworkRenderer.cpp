/*
 * Builds one frame of the network picture from the engine's state and the frame's input. The main
 * draw() first gives each table slot a screen position, colour and emphasis, and the drawing
 * passes then read those slots and append shapes to the frame. Nodes must be drawn before labels,
 * because the node pass records the radius and the drawn flag that the label pass reads. Although
 * draw() is const, it changes the engine: it refills the hit regions and keeps the graph tables
 * there, so they outlive this renderer and are rebuilt when they no longer fit the graph.
 */
#include "dodormap/DodorNetworkRenderer.h"

#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkGraphTables.h"
#include "dodormap/DodorNetworkRendererTables.h"
#include "support/StableHash.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Margin on every side of the view within which nodes are still drawn. The widest node glow is a
// project's, 4.5 times a radius of at most 15, so 67.5, and it fits inside this margin.
constexpr double dodorRendererCull = 80;
// Added on top of the cull margin for projects alone: a project's centre may lie 260 outside the
// view and still give its wide glow and its tendril. At scale 1 that glow has a radius of 210.
constexpr double dodorRendererGlowReach = 180;


} // namespace

// Three stops of one hue: full alpha at the centre, 0.3 of it in the middle, nothing at the rim.
// An alpha of 0.32 gives 0.32, 0.096 and 0. The rim keeps the hue so that the fade does not drift
// towards another colour. The colour's own opacity is replaced by `alpha`.
DodorFrameRadial DodorFrameRadial::glow(QPointF centre, double radius, Color colour, double alpha, bool additive)
{
    const Color base = colour.withOpacity(0);
    return {centre, radius, Color{colour.red, colour.green, colour.blue, alpha},
            Color{colour.red, colour.green, colour.blue, 0.3 * alpha}, base, additive};
}

// The same colour at all three stops makes a solid disc, so glows and discs can share one list and
// keep their paint order. Unlike glow(), this uses the fill's own opacity.
DodorFrameRadial DodorFrameRadial::flat(QPointF centre, double radius, Color fill, bool additive)
{
    return {centre, radius, fill, fill, fill, additive};
}

// The engine is held by reference and must outlive the renderer. `measure` may be empty;
// drawLabels() then takes every text as 0 wide.
DodorNetworkRenderer::DodorNetworkRenderer(DodorNetworkPalette palette, DodorMapCanvasEngine &engine,
                                           DodorNetworkRenderInput input, MeasureTitle measure)
    : palette_(palette)
    , engine_(engine)
    , input_(std::move(input))
    , measure_(std::move(measure))
{
}

double DodorNetworkRenderer::hashFraction(const QString &text)
{
    return StableHash::fraction(text);
}

// Cubic Bézier in its weighted form: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the points
// 1/8, 3/8, 3/8 and 1/8. `t` is not clamped.
QPointF DodorNetworkRenderer::curvePoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double m = 1 - t;
    return m * m * m * p0 + 3 * m * m * t * p1 + 3 * m * t * t * p2 + t * t * t * p3;
}

// Mapping two opposite corners is enough because the camera only shifts and scales. Hit regions go
// through here, so they are stored in world coordinates, not view ones.
QRectF DodorNetworkRenderer::worldRect(const QRectF &view, QSizeF size) const
{
    const QPointF low = engine_.camera.worldPoint(view.topLeft(), size);
    const QPointF high = engine_.camera.worldPoint(view.bottomRight(), size);
    return {low, QSizeF(high.x() - low.x(), high.y() - low.y())};
}

// A node without an entry gets an empty set. The result is the caller's own copy, which lets
// focus() add to it without touching the engine.
QSet<QString> DodorNetworkRenderer::neighbourIds(const DodorMapNode &node) const
{
    return engine_.adjacency.value(node.id);
}

// Unfiled wins over a colour of the node's own. draw() makes the same choice from its slots, so a
// change here has to be made there as well.
Color DodorNetworkRenderer::nodeColour(const DodorMapNode &node) const
{
    if (node.isUnfiled)
        return palette_.unfiledFill;
    if (node.colorHex)
        return Color::fromHex(*node.colorHex);
    return Color::brandPink();
}

// Only documents and tasks vary in size by hash, so the id is not hashed for the other kinds.
double DodorNetworkRenderer::nodeRadius(const DodorMapNode &node, double s)
{
    return dodorNetworkNodeRadius(node, s, node.isDocument() || node.isTask() ? hashFraction(node.id) : 0);
}

// Sizes follow the scale between a floor and a ceiling. A theme is 7 at scale 1 and, at 0.3, is
// held at 2.7 instead of 2.1. A document with hash 0.5 is 3.9 at scale 1.
double dodorNetworkNodeRadius(const DodorMapNode &node, double s, double hash)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::theme:
        return std::max(std::min(7 * s, 7.0), 2.7);
    case DodorMapNode::Kind::Case::project:
        // A negative count is taken as 0, which keeps the root defined. With 100 entries the sum
        // is 22: capped to 15 at scale 1, 11 at scale 0.5. From scale 1 upwards every project is
        // 15, so the count shows only when zoomed out.
        return std::max(std::min((0.7 * std::sqrt(double(std::max<qint64>(node.entryCount, 0))) + 15) * s, 15.0), 6.0);
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        return std::max(std::min((2.2 * hash + 2.8) * s, 4.0), 1.1);
    }
    return 1.1;
}

DodorNetworkFocus DodorNetworkRenderer::focus() const
{
    DodorNetworkFocus result;
    // A hovered id hides the selected one even when the index does not know it: the frame then has
    // no focus and does not fall back to the selection.
    const std::optional<QString> focusId = input_.hoveredNodeId ? input_.hoveredNodeId : input_.selectedNodeId;
    if (focusId) {
        const auto found = engine_.nodeIndex.constFind(*focusId);
        if (found != engine_.nodeIndex.cend())
            result.node = *found;
    }
    if (result.node) {
        const DodorMapNode &focused = *result.node;
        result.lit = neighbourIds(focused);
        result.lit.insert(focused.id);
        // A theme lights its direct children. A project lights its themes by parent but its
        // documents and tasks by project id, so those filed under a theme are reached too.
        if (focused.isTheme()) {
            for (const DodorMapNode &node : input_.graph.nodes) {
                if (!node.isProject() && node.kind.parentId == focused.id)
                    result.lit.insert(node.id);
            }
        } else if (focused.isProject()) {
            for (const DodorMapNode &node : input_.graph.nodes) {
                if ((node.isTheme() && node.kind.parentId == focused.id)
                    || ((node.isDocument() || node.isTask()) && node.projectId == focused.id))
                    result.lit.insert(node.id);
            }
        }
    }
    // Each match brings its parent and its project into the context, so a matching document is not
    // left bright beneath a dimmed theme and project. Unknown ids and projects add nothing beyond
    // themselves.
    if (input_.searchMatchIDs) {
        result.searchContext = *input_.searchMatchIDs;
        for (const QString &id : *input_.searchMatchIDs) {
            const auto found = engine_.nodeIndex.constFind(id);
            if (found == engine_.nodeIndex.cend() || found->isProject())
                continue;
            result.searchContext.insert(found->kind.parentId);
            if (!found->isTheme() && found->projectId)
                result.searchContext.insert(*found->projectId);
        }
    }
    return result;
}

// The first rule that applies decides alone: focus, then search, then focused projects, then full
// strength.
double DodorNetworkRenderer::emphasis(const QString &id, const DodorNetworkFocus &focus) const
{
    if (focus.node) {
        if (focus.lit.contains(id))
            return 1;
        // The blend is held to 0..1 and fades the dimming in: 0.5 gives 0.58 for an unlit node, 1
        // gives 0.16.
        const double b = input_.emphasisBlend > 0 ? std::min(input_.emphasisBlend, 1.0) : 0.0;
        return 1 - 0.84 * b;
    }
    // A search that matched nothing has an empty context, so it dims every node.
    if (input_.searchMatchIDs)
        return focus.searchContext.contains(id) ? 1 : 0.16;
    if (!input_.focusedProjectIDs.isEmpty()) {
        const auto found = engine_.nodeIndex.constFind(id);
        if (found == engine_.nodeIndex.cend())
            return 1;
        return input_.focusedProjectIDs.contains(dodorNodeProjectKey(*found).value_or(QString())) ? 1 : 0.2;
    }
    return 1;
}

DodorNetworkFrame DodorNetworkRenderer::draw(QSizeF size) const
{
    DodorNetworkFrame frame;
    draw(size, frame);
    return frame;
}

void DodorNetworkRenderer::draw(QSizeF size, DodorNetworkFrame &frame) const
{
    // Lists are emptied, not freed: a frame is about as big as the one before.
    frame.projectGlows.clear();
    frame.tendrils.clear();
    frame.edges.clear();
    frame.signalTails.clear();
    frame.signalDiscs.clear();
    frame.nodeDiscs.clear();
    frame.nodeRings.clear();
    frame.centreDiscs.clear();
    frame.centreRings.clear();
    // The centre and the marquee are set only under a condition below; without the reset a reused
    // frame would go on showing the previous ones.
    frame.centre.reset();
    frame.plates.clear();
    frame.marquee.reset();

    // The local shared pointer keeps the tables alive for the whole call, since FrameTables takes
    // only a raw pointer to them.
    std::shared_ptr<const DodorNetworkGraphTables> graphTables = engine_.drawTables_;
    if (!graphTables || !graphTables->isFor(input_.graph, engine_.graphGeneration_)) {
        graphTables = std::make_shared<const DodorNetworkGraphTables>(
            DodorNetworkGraphTables::build(input_.graph, engine_, engine_.graphGeneration_));
        engine_.drawTables_ = graphTables;
    }

    FrameTables tables;
    tables.graph = graphTables.get();
    tables.scale = engine_.camera.scale;
    // Where world (0, 0) lands in the view, and where the centre node is drawn. A view of 800 by
    // 600 with an offset of (10, 0) gives (410, 300).
    tables.origin = QPointF(size.width() / 2, size.height() / 2) + engine_.camera.offset;
    tables.visible = QRectF(QPointF(0, 0), size)
                         .adjusted(-dodorRendererCull, -dodorRendererCull, dodorRendererCull, dodorRendererCull);
    // Emptied here and refilled by the node and label passes, so nothing culled from this frame
    // can be hit.
    engine_.hitRegions.clear();
    engine_.labelHitRegions.clear();
    // Sized once: growing it node by node rehashes several times a frame.
    engine_.hitRegions.reserve(input_.graph.nodes.size());

    tables.focus = focus();
    if (tables.focus.node)
        tables.focusSlot = graphTables->slot(tables.focus.node->id);
    const bool focused = tables.focus.node.has_value();
    const double b = input_.emphasisBlend > 0 ? std::min(input_.emphasisBlend, 1.0) : 0.0;
    const bool neural = engine_.isNeural;
    const double t = engine_.motionTime;
    tables.slots.resize(graphTables->slots.size());
    for (size_t i = 0; i < graphTables->slots.size(); ++i) {
        const DodorNetworkGraphTables::Slot &slot = graphTables->slots[i];
        FrameTables::SlotFrame &at = tables.slots[i];
        const auto found = engine_.positions.constFind(slot.id);
        // The slot stays unpositioned, and the project and node passes skip it.
        if (found == engine_.positions.cend())
            continue;
        QPointF world = *found;
        // The drift changes only this frame's position, never the engine's. The two axes run at
        // different rates and the phase differs by slot, so nodes do not sway in step. Hit regions
        // and edges follow the drifted place. The amplitude is in world units and grows with the
        // scale.
        if (neural) {
            const double phi = slot.phase;
            world += slot.amplitude * QPointF(std::sin(0.33 * t + phi), std::cos(1.7 * phi + 0.27 * t));
        }
        at.positioned = true;
        at.screen = tables.origin + tables.scale * world;
        at.colour = slot.unfiled ? palette_.unfiledFill : slot.parsed.value_or(Color::brandPink());
        at.lit = focused && tables.focus.lit.contains(slot.id);
        // With a focus only the lit set matters; otherwise the search and focused projects decide.
        at.emphasis = focused ? (at.lit ? 1 : 1 - 0.84 * b) : emphasis(slot.id, tables.focus);
    }

    drawProjects(tables, frame);
    drawEdges(tables, frame);
    drawNodes(tables, size, frame);
    // Hiding the centre does not free its place: drawLabels() keeps plates away from it either
    // way.
    if (input_.showsCentre)
        drawCentreNode(tables.origin, frame);
    drawLabels(tables, size, frame);
    if (input_.marquee)
        frame.marquee = DodorFrameMarquee{*input_.marquee, palette_.edgeTint.withOpacity(0.08),
                                          palette_.edgeTint.withOpacity(0.6)};
}

void DodorNetworkRenderer::drawProjects(const FrameTables &tables, DodorNetworkFrame &frame) const
{
    const QRectF reach = tables.visible.adjusted(-dodorRendererGlowReach, -dodorRendererGlowReach,
                                                 dodorRendererGlowReach, dodorRendererGlowReach);
    const QPointF c = tables.origin;
    const qsizetype nodeCount = input_.graph.nodes.size();
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const DodorMapNode &node = input_.graph.nodes.at(i);
        if (!node.isProject())
            continue;
        const FrameTables::SlotFrame &at = tables.slots[size_t(tables.graph->nodeSlot[size_t(i)])];
        if (!at.positioned || !reach.contains(at.screen))
            continue;
        const QPointF p = at.screen;
        const Color k = at.colour;
        const double e = at.emphasis;
        // The glow shrinks with the map but not below 35: at scale 0.1 it would be 21.
        const double glowRadius = std::max(210 * tables.scale, 35.0);
        frame.projectGlows.append(
            DodorFrameRadial::glow(p, glowRadius, k, (input_.isDark ? 0.09 : 0.06) * e, false));

        const QPointF d = p - c;
        DodorFrameCurve tendril;
        tendril.p0 = c;
        // The sideways term bends the tendril by its vertical reach. A project 100 straight below
        // the centre gets control points at (-8, 30) and (0, 82) from it; one level with the
        // centre gets a straight line.
        tendril.p1 = QPointF(c.x() + 0.3 * d.x() - 0.08 * d.y(), c.y() + 0.3 * d.y());
        tendril.p2 = QPointF(c.x() + 0.73 * d.x(), c.y() + 0.82 * d.y());
        tendril.p3 = p;
        tendril.width = 0.8;
        tendril.startColour = Color{palette_.edgeTint.red, palette_.edgeTint.green, palette_.edgeTint.blue, 0.035};
        // Only the project's end fades with emphasis; the faint end at the centre stays the same.
        tendril.endColour = Color{k.red, k.green, k.blue, 0.21 * e};
        frame.tendrils.append(tendril);
    }
}

void DodorNetworkRenderer::drawNodes(FrameTables &tables, QSizeF size, DodorNetworkFrame &frame) const
{
    const bool additive = input_.isDark;
    const qsizetype nodeCount = input_.graph.nodes.size();
    // Three is the most a node appends: glow, body and core. Documents and tasks take two at most.
    frame.nodeDiscs.reserve(3 * nodeCount);
    const int selectedSlot = input_.selectedNodeId ? tables.graph->slot(*input_.selectedNodeId) : -1;
    const bool anySelectedDocuments = !input_.selectedDocumentIds.isEmpty();
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const DodorMapNode &node = input_.graph.nodes.at(i);
        const int slotIndex = tables.graph->nodeSlot[size_t(i)];
        FrameTables::SlotFrame &at = tables.slots[size_t(slotIndex)];
        if (!at.positioned || !tables.visible.contains(at.screen))
            continue;
        const QPointF p = at.screen;
        const Color k = at.colour;
        const double e = at.emphasis;
        const bool isFocus = slotIndex == tables.focusSlot;
        const double phi = tables.graph->slots[size_t(slotIndex)].hash;
        const double rho = dodorNetworkNodeRadius(node, tables.scale, phi);
        at.radius = rho;
        at.drawn = true;
        // Replaces the colour's opacity instead of multiplying it, and applies the node's emphasis
        // to every shape drawn through it.
        const auto tinted = [&](Color colour, double alpha) {
            return Color{colour.red, colour.green, colour.blue, alpha * e};
        };
        const Color white{1, 1, 1, 1};

        if (node.isTheme())
            frame.nodeDiscs.append(DodorFrameRadial::glow(p, 3 * rho, k, 0.18 * e, additive));
        else if (node.isProject())
            frame.nodeDiscs.append(DodorFrameRadial::glow(p, 4.5 * rho, k, 0.32 * e, additive));
        else if (isFocus)
            frame.nodeDiscs.append(DodorFrameRadial::glow(p, 3 * rho, k, 0.18 * e, additive));

        // The middle stop comes to 0.67, the value an even fall from 0.95 to 0.15 has at 35% of
        // the radius.
        if (node.isProject()) {
            // 0.95 at the centre falling evenly to 0.15 at the rim.
            frame.nodeDiscs.append(
                {p, rho, tinted(k, 0.95), tinted(k, 0.95 - 0.8 * 0.35), tinted(k, 0.15), additive});
            frame.nodeRings.append({p, rho, 0.6, tinted(k, 0.65), additive});
            frame.nodeDiscs.append(
                DodorFrameRadial::flat(p, 0.35 * rho, input_.isDark ? tinted(white, 0.9) : tinted(k, 0.9), additive));
        } else if (node.isTheme()) {
            frame.nodeDiscs.append(DodorFrameRadial::flat(p, rho, tinted(k, 0.9), additive));
            frame.nodeDiscs.append(DodorFrameRadial::flat(
                p, 0.45 * rho, input_.isDark ? tinted(white, 0.85) : tinted(k, 0.85), additive));
        } else {
            // The hash that sets the size also sets the strength, so larger dots are more solid:
            // hash 0.5 gives 0.75.
            frame.nodeDiscs.append(DodorFrameRadial::flat(p, rho, tinted(k, 0.5 + 0.5 * phi), additive));
        }

        // One ring, however many of the reasons hold. The empty-set test spares a string lookup
        // per node when no documents are selected.
        if (isFocus || (selectedSlot >= 0 && slotIndex == selectedSlot)
            || (anySelectedDocuments && input_.selectedDocumentIds.contains(node.id)))
            frame.nodeRings.append({p, rho + 4, 1, tinted(palette_.label, 0.8), additive});

        // Four units of slack on each side keep tiny dots reachable: a radius of 1.1 gives a box
        // 10.2 wide.
        const double half = rho + 4;
        engine_.hitRegions.insert(node.id, worldRect(QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half), size));
    }
}

// Sizes here do not depend on the scale, so zooming moves the centre node but never resizes it.
// The nearly opaque core is added after the glow and covers its middle.
void DodorNetworkRenderer::drawCentreNode(QPointF c, DodorNetworkFrame &frame) const
{
    const Color u = Color::fromHex(input_.isDark ? u"D8DFF7" : u"666C93");
    const double coreRadius = input_.compact ? 16 : 23;
    frame.centreDiscs.append(DodorFrameRadial::glow(c, 90, u, 0.11, false));
    frame.centreDiscs.append(DodorFrameRadial::flat(c, coreRadius, palette_.backgroundCenter.withOpacity(0.95), false));
    frame.centreRings.append({c, coreRadius, 1, u.withOpacity(0.65), false});
    frame.centreRings.append({c, coreRadius + 5, 0.75, u.withOpacity(0.12), false});
    frame.centre = DodorFrameCentre{c, u, palette_.label, input_.compact ? 30.0 : 40.0, palette_.backgroundCenter};
}

} // namespace quorvel
