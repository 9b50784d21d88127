/*
 * Chooses which drawn nodes get a title plate, shortens and measures the text, and finds each
 * plate a free place. Placement is greedy: nodes are taken in priority order, and every placed
 * plate joins the occupied rectangles that later ones must avoid. The radius and drawn flag come
 * from the node pass, which must have run before. Each plate shown also leaves a hit region in the
 * engine.
 */
#include "dodormap/DodorMapCanvasEngine.h"
#include "dodormap/DodorNetworkRenderer.h"
#include "dodormap/DodorNetworkRendererTables.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

// Free space kept around a plate, towards other plates as well as panels and the centre.
constexpr double dodorLabelClearance = 3;
constexpr double dodorLabelMaxWidth = 290;
constexpr double dodorLabelGap = 9;

// The first `count` user-perceived characters, so an emoji or accent is never cut in half.
QString dodorLabelGraphemes(const QString &text, int count, bool *cut)
{
    *cut = false;
    // A character takes at least one UTF-16 unit, so a text with this few units cannot hold more
    // characters than allowed.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before `count` characters were seen.
        if (next < 0)
            return text;
        end = next;
        ++seen;
    }
    // Exactly `count` characters: the limit is reached but nothing is lost, so `cut` stays false.
    if (end >= text.size() || finder.toNextBoundary() < 0)
        return text;
    *cut = true;
    return text.left(end);
}

} // namespace

// Lower numbers are placed first and so get the better places. The values 0 to 5 index an array of
// six in drawLabels(); a new level needs that count raised.
int DodorNetworkRenderer::labelPriority(const DodorMapNode &node) const
{
    const std::optional<QString> focusId = input_.hoveredNodeId ? input_.hoveredNodeId : input_.selectedNodeId;
    if (focusId == node.id && engine_.nodeIndex.contains(node.id))
        return 0;
    if (input_.selectedNodeId == node.id)
        return 1;
    if (input_.searchMatchIDs && input_.searchMatchIDs->contains(node.id))
        return 2;
    if (node.isProject())
        return 3;
    if (node.isTheme())
        return 4;
    return 5;
}

// drawLabels() produces this same order without calling here, so the two have to change together.
bool DodorNetworkRenderer::labelOrder(const DodorMapNode &a, const DodorMapNode &b) const
{
    const int pa = labelPriority(a);
    const int pb = labelPriority(b);
    if (pa != pb)
        return pa < pb;
    return a.id < b.id;
}

// Candidates are tried in order of preference, and each must lie wholly inside the bounds. Only
// the overlap test uses the grown rectangle; the caller gets the candidate itself.
std::optional<QRectF> DodorNetworkRenderer::placeLabel(const QList<QRectF> &candidates, const QList<QRectF> &occupied,
                                                       const QRectF &bounds)
{
    for (const QRectF &candidate : candidates) {
        if (!bounds.contains(candidate))
            continue;
        const QRectF grown = candidate.adjusted(-dodorLabelClearance, -dodorLabelClearance, dodorLabelClearance,
                                                dodorLabelClearance);
        const bool free = std::none_of(occupied.cbegin(), occupied.cend(),
                                       [&](const QRectF &taken) { return grown.intersects(taken); });
        if (free)
            return candidate;
    }
    return std::nullopt;
}

// The focused node, the selected one and search matches are labelled at any scale. Tasks get a
// label in no other way.
bool DodorNetworkRenderer::isLabelled(const DodorMapNode &node, const DodorNetworkFocus &focus, double s) const
{
    if (focus.node && focus.node->id == node.id)
        return true;
    if (input_.selectedNodeId == node.id || (input_.searchMatchIDs && input_.searchMatchIDs->contains(node.id)))
        return true;
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return true;
    case DodorMapNode::Kind::Case::theme:
        return s > (input_.compact ? 0.65 : 0.8) || focus.lit.contains(node.id);
    case DodorMapNode::Kind::Case::document:
        // While there is a focus, documents outside its lit set lose their labels even when zoomed
        // in.
        return s > 1.65 && (!focus.node || focus.lit.contains(node.id));
    case DodorMapNode::Kind::Case::task:
        return false;
    }
    return false;
}

QString DodorNetworkRenderer::labelTitle(const DodorMapNode &node, bool strong) const
{
    int limit = 34;
    if (strong)
        limit = input_.compact ? 32 : 62;
    else if (node.isProject())
        limit = input_.compact ? 20 : 28;
    bool cut = false;
    const QString kept = dodorLabelGraphemes(node.label, limit, &cut);
    if (!cut)
        return kept;
    // Cut one character shorter to make room for the ellipsis: a project title of 30 characters
    // with a limit of 28 becomes 27 and the ellipsis, 28 in all.
    bool unused = false;
    return dodorLabelGraphemes(kept, limit - 1, &unused) + u'…';
}

QRectF DodorNetworkRenderer::labelBounds(QSizeF size) const
{
    if (input_.compact)
        return {12, 12, size.width() - 24, std::max(size.height() - 24, 0.0)};
    // Leaves 95 free at the top and 60 at the bottom: a view of 800 by 600 gives (12, 95) to (788,
    // 540). A very low view gives height 0, not a negative one.
    return {12, 95, size.width() - 24, std::max(size.height() - 155, 0.0)};
}

void DodorNetworkRenderer::drawLabels(const FrameTables &tables, QSizeF size, DodorNetworkFrame &frame) const
{
    const QPointF c = tables.origin;
    // The centre node's place, reaching 35 to each side, 30 up and 48 down, taken before any
    // plate.
    QList<QRectF> occupied{QRectF(c.x() - 35, c.y() - 30, 70, 78)};
    occupied += input_.occludedRects;
    const QRectF bounds = labelBounds(size);

    // The label order: by priority, then id, then graph order. The tables hold the nodes by id already, so
    // a stable pass per priority keeps that order within it.
    constexpr int priorities = 6;
    // Indexed by graph position; -1 marks nodes not drawn, which match no priority below.
    std::vector<int> priorityOf(size_t(input_.graph.nodes.size()), -1);
    bool present[priorities] = {};
    for (const int i : tables.graph->byId) {
        if (!tables.slots[size_t(tables.graph->nodeSlot[size_t(i)])].drawn)
            continue;
        const int priority = labelPriority(input_.graph.nodes.at(i));
        priorityOf[size_t(i)] = priority;
        present[priority] = true;
    }
    // The pointers lead into this renderer's own graph, which does not change while drawing.
    std::vector<const DodorMapNode *> order;
    for (int priority = 0; priority < priorities; ++priority) {
        if (!present[priority])
            continue;
        for (const int i : tables.graph->byId) {
            if (priorityOf[size_t(i)] == priority)
                order.push_back(&input_.graph.nodes.at(i));
        }
    }

    for (const DodorMapNode *node : order) {
        if (!isLabelled(*node, tables.focus, tables.scale))
            continue;
        const bool strong = tables.focus.node && tables.focus.node->id == node->id;
        const FrameTables::SlotFrame &at = tables.slots[size_t(tables.graph->slot(node->id))];
        const QPointF p = at.screen;
        const double rho = at.radius;

        DodorFramePlate plate;
        plate.nodeId = node->id;
        plate.title = labelTitle(*node, strong);
        plate.titleFont = node->isProject() ? DodorLabelFont::project : DodorLabelFont::other;
        if (!node->isDocument())
            plate.secondLine = QString::number(node->entryCount) + (node->entryCount == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
        // As wide as its wider line: a short title over a longer count would cut the count.
        double measured = measure_ ? measure_(plate.title, plate.titleFont) : 0;
        if (plate.secondLine && measure_)
            measured = std::max(measured, measure_(*plate.secondLine, DodorLabelFont::secondLine));
        // The 12 of padding counts towards the limit: a text of 100 gives 112, one of 280 gives
        // 290, not 292.
        const double w = std::min(std::min(measured, dodorLabelMaxWidth) + 12, dodorLabelMaxWidth);
        const double h = node->isDocument() ? 23 : 38;
        // Right of the node, then left, below and above, each clear of its rim by the gap.
        const QList<QRectF> candidates{
            QRectF(p.x() + rho + dodorLabelGap, p.y() - 11, w, h),
            QRectF(p.x() - rho - dodorLabelGap - w, p.y() - 11, w, h),
            QRectF(p.x() - w / 2, p.y() + rho + dodorLabelGap, w, h),
            QRectF(p.x() - w / 2, p.y() - rho - dodorLabelGap - h, w, h),
        };
        std::optional<QRectF> placed = placeLabel(candidates, occupied, bounds);
        // The focused node's plate is never dropped: with no free place it goes to the right and
        // may overlap others or leave the bounds.
        if (!placed && strong)
            placed = candidates.first();
        if (!placed)
            continue;
        // The forced plate is entered too, so later ones keep clear of it.
        occupied.append(*placed);

        const double e = at.emphasis;
        plate.rect = *placed;
        plate.opacity = e;
        // Opaque in the map's own colour: no edge, signal or node shows through the words.
        plate.fill = palette_.backgroundCenter;
        plate.titleColour = palette_.label;
        if (plate.secondLine)
            plate.secondColour = palette_.labelSecondary;
        frame.plates.append(plate);
        engine_.labelHitRegions.append({node->id, worldRect(*placed, size)});
    }
}

} // namespace quorvel
