#include "dodormap/DodorNetworkRenderer.h"

#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkRendererTables.h"
#include "support/StableHash.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double dodorRendererCull = 80;
constexpr double dodorRendererGlowReach = 180;


} // namespace

DodorFrameRadial DodorFrameRadial::glow(QPointF centre, double radius, Color colour, double alpha, bool additive)
{
    const Color base = colour.withOpacity(0);
    return {centre, radius, Color{colour.red, colour.green, colour.blue, alpha},
            Color{colour.red, colour.green, colour.blue, 0.3 * alpha}, base, additive};
}

DodorFrameRadial DodorFrameRadial::flat(QPointF centre, double radius, Color fill, bool additive)
{
    return {centre, radius, fill, fill, fill, additive};
}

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

QPointF DodorNetworkRenderer::curvePoint(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double m = 1 - t;
    return m * m * m * p0 + 3 * m * m * t * p1 + 3 * m * t * t * p2 + t * t * t * p3;
}

QRectF DodorNetworkRenderer::worldRect(const QRectF &view, QSizeF size) const
{
    const QPointF low = engine_.camera.worldPoint(view.topLeft(), size);
    const QPointF high = engine_.camera.worldPoint(view.bottomRight(), size);
    return {low, QSizeF(high.x() - low.x(), high.y() - low.y())};
}

QSet<QString> DodorNetworkRenderer::neighbourIds(const DodorMapNode &node) const
{
    return engine_.adjacency.value(node.id);
}

Color DodorNetworkRenderer::nodeColour(const DodorMapNode &node) const
{
    if (node.isUnfiled)
        return palette_.unfiledFill;
    if (node.colorHex)
        return Color::fromHex(*node.colorHex);
    return Color::brandPink();
}

double DodorNetworkRenderer::nodeRadius(const DodorMapNode &node, double s)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::theme:
        return std::max(std::min(7 * s, 7.0), 2.7);
    case DodorMapNode::Kind::Case::project:
        return std::max(std::min((0.7 * std::sqrt(double(std::max<qint64>(node.entryCount, 0))) + 15) * s, 15.0), 6.0);
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        return std::max(std::min((2.2 * hashFraction(node.id) + 2.8) * s, 4.0), 1.1);
    }
    return 1.1;
}

DodorNetworkFocus DodorNetworkRenderer::focus() const
{
    DodorNetworkFocus result;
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

double DodorNetworkRenderer::emphasis(const QString &id, const DodorNetworkFocus &focus) const
{
    if (focus.node) {
        if (focus.lit.contains(id))
            return 1;
        const double b = input_.emphasisBlend > 0 ? std::min(input_.emphasisBlend, 1.0) : 0.0;
        return 1 - 0.84 * b;
    }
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
    FrameTables tables;
    tables.scale = engine_.camera.scale;
    tables.origin = QPointF(size.width() / 2, size.height() / 2) + engine_.camera.offset;
    tables.visible = QRectF(QPointF(0, 0), size)
                         .adjusted(-dodorRendererCull, -dodorRendererCull, dodorRendererCull, dodorRendererCull);
    engine_.hitRegions.clear();
    engine_.labelHitRegions.clear();
    // Sized once: growing them node by node rehashes several times a frame.
    engine_.hitRegions.reserve(input_.graph.nodes.size());
    tables.radii.reserve(input_.graph.nodes.size());

    tables.screen.reserve(input_.graph.nodes.size());
    tables.colours.reserve(input_.graph.nodes.size());
    // Maps share a handful of colours: read each hex text once per frame.
    QHash<QString, Color> parsed;
    for (const DodorMapNode &node : input_.graph.nodes) {
        const auto world = engine_.position(node.id);
        if (!world)
            continue;
        tables.screen.insert(node.id, tables.origin + tables.scale * *world);
        if (!node.isUnfiled && node.colorHex) {
            auto known = parsed.constFind(*node.colorHex);
            if (known == parsed.cend())
                known = parsed.insert(*node.colorHex, Color::fromHex(*node.colorHex));
            tables.colours.insert(node.id, *known);
        } else {
            tables.colours.insert(node.id, nodeColour(node));
        }
    }
    tables.focus = focus();
    tables.ends.reserve(tables.screen.size());
    for (auto at = tables.screen.cbegin(); at != tables.screen.cend(); ++at) {
        const auto node = engine_.nodeIndex.constFind(at.key());
        if (node == engine_.nodeIndex.cend())
            continue; // edges need both ends indexed
        tables.ends.insert(at.key(), EdgeEnd{&*node, at.value(), tables.colours.value(at.key()),
                                             emphasis(at.key(), tables.focus), tables.focus.lit.contains(at.key())});
    }

    DodorNetworkFrame frame;
    drawProjects(tables, frame);
    drawEdges(tables, frame);
    drawNodes(tables, size, frame);
    drawCentreNode(tables.origin, frame);
    drawLabels(tables, size, frame);
    if (input_.marquee)
        frame.marquee = DodorFrameMarquee{*input_.marquee, palette_.edgeTint.withOpacity(0.08),
                                          palette_.edgeTint.withOpacity(0.6)};
    return frame;
}

void DodorNetworkRenderer::drawProjects(const FrameTables &tables, DodorNetworkFrame &frame) const
{
    const QRectF reach = tables.visible.adjusted(-dodorRendererGlowReach, -dodorRendererGlowReach,
                                                 dodorRendererGlowReach, dodorRendererGlowReach);
    const QPointF c = tables.origin;
    for (const DodorMapNode &node : input_.graph.nodes) {
        if (!node.isProject())
            continue;
        const auto at = tables.screen.constFind(node.id);
        if (at == tables.screen.cend() || !reach.contains(*at))
            continue;
        const QPointF p = *at;
        const Color k = tables.colours.value(node.id, Color::brandPink());
        const double e = emphasis(node.id, tables.focus);
        const double glowRadius = std::max(210 * tables.scale, 35.0);
        frame.projectGlows.append(
            DodorFrameRadial::glow(p, glowRadius, k, (input_.isDark ? 0.09 : 0.06) * e, false));

        const QPointF d = p - c;
        DodorFrameCurve tendril;
        tendril.p0 = c;
        tendril.p1 = QPointF(c.x() + 0.3 * d.x() - 0.08 * d.y(), c.y() + 0.3 * d.y());
        tendril.p2 = QPointF(c.x() + 0.73 * d.x(), c.y() + 0.82 * d.y());
        tendril.p3 = p;
        tendril.width = 0.8;
        tendril.startColour = Color{palette_.edgeTint.red, palette_.edgeTint.green, palette_.edgeTint.blue, 0.035};
        tendril.endColour = Color{k.red, k.green, k.blue, 0.21 * e};
        frame.tendrils.append(tendril);
    }
}

void DodorNetworkRenderer::drawNodes(FrameTables &tables, QSizeF size, DodorNetworkFrame &frame) const
{
    const bool additive = input_.isDark;
    for (const DodorMapNode &node : input_.graph.nodes) {
        QPointF p;
        Color k = palette_.edgeTint;
        double e = 1;
        // Indexed nodes have all of it in one entry; others (a graph the engine does not hold) look it up.
        if (const auto end = tables.ends.constFind(node.id); end != tables.ends.cend()) {
            p = end->screen;
            k = end->colour;
            e = end->emphasis;
        } else if (const auto at = tables.screen.constFind(node.id); at != tables.screen.cend()) {
            p = *at;
            k = tables.colours.value(node.id, palette_.edgeTint);
            e = emphasis(node.id, tables.focus);
        } else {
            continue;
        }
        if (!tables.visible.contains(p))
            continue;
        const bool isFocus = tables.focus.node && tables.focus.node->id == node.id;
        const double phi = hashFraction(node.id);
        const double rho = nodeRadius(node, tables.scale);
        tables.radii.insert(node.id, rho);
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
            frame.nodeDiscs.append(DodorFrameRadial::flat(p, rho, tinted(k, 0.5 + 0.5 * phi), additive));
        }

        if (isFocus || input_.selectedNodeId == node.id || input_.selectedDocumentIds.contains(node.id))
            frame.nodeRings.append({p, rho + 4, 1, tinted(palette_.label, 0.8), additive});

        const double half = rho + 4;
        engine_.hitRegions.insert(node.id, worldRect(QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half), size));
    }
}

void DodorNetworkRenderer::drawCentreNode(QPointF c, DodorNetworkFrame &frame) const
{
    const Color u = Color::fromHex(input_.isDark ? u"D8DFF7" : u"666C93");
    const double coreRadius = input_.compact ? 16 : 23;
    frame.centreDiscs.append(DodorFrameRadial::glow(c, 90, u, 0.11, false));
    frame.centreDiscs.append(DodorFrameRadial::flat(c, coreRadius, palette_.backgroundCenter.withOpacity(0.95), false));
    frame.centreRings.append({c, coreRadius, 1, u.withOpacity(0.65), false});
    frame.centreRings.append({c, coreRadius + 5, 0.75, u.withOpacity(0.12), false});
    frame.centre = DodorFrameCentre{c, u, palette_.label, input_.compact ? 30.0 : 40.0};
}

} // namespace quorvel
