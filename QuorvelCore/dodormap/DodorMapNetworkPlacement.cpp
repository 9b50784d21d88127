/*
 * Gives map nodes their canvas positions in two ways. placeNodes lays out a node list from
 * nothing: projects at fixed anchors or on a spiral, themes on a flattened ring about their
 * project, documents on a golden-angle spiral about their theme. compactPositions starts from the
 * graph and positions the network already holds and moves each project's cluster into a two-column
 * layout, shrinking its offsets. Both sort the projects by id before numbering them, so slots
 * follow id order and not list order.
 */
#include "dodormap/CanonicalSort.h"
#include "dodormap/DodorMapNetwork.h"

#include "support/StableHash.h"

#include <array>
#include <cmath>

namespace quorvel {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kGoldenAngle = 2.399963229728653;

// Up to twelve projects sit at hand-placed anchors, even indexes left of the origin.
constexpr std::array<std::array<double, 2>, 12> kAnchors{{{-410, -355},
                                                          {340, -400},
                                                          {-790, -95},
                                                          {765, -140},
                                                          {-460, 175},
                                                          {435, 130},
                                                          {-670, 460},
                                                          {685, 410},
                                                          {-235, 540},
                                                          {215, 540},
                                                          {-170, -75},
                                                          {230, -80}}};

// Needs index in [0, count). The layout is chosen by count alone, so going from twelve projects to
// thirteen moves every project from its anchor to the spiral.
QPointF projectPosition(qsizetype index, qsizetype count)
{
    if (count <= qsizetype(kAnchors.size()))
        return {kAnchors[size_t(index)][0], kAnchors[size_t(index)][1]};
    // A mirrored golden-angle spiral, pairs of projects facing each other.
    const double k = double(index / 2);
    // Both members of a pair share k: indexes 4 and 5 each get k = 2, hence the same angle and
    // radius, and differ only in the sign of x.
    const double a = k * kGoldenAngle;
    // The added 0.5 keeps the first pair off radius zero: k = 0 gives about 216. The square root
    // slows the growth, so outer turns are not spread ever wider.
    const double r = std::sqrt(k + 0.5) * 305;
    // The absolute cosine folds the spiral onto one side and 340 keeps it clear of the vertical
    // axis, so the mirrored halves cannot meet. Index 0 lands near (-556, 0), index 1 near (556,
    // 0).
    double x = std::abs(std::cos(a)) * r + 340;
    if (index % 2 == 0)
        x = -x;
    return {x, std::sin(a) * r * 0.83};
}

using NodeRefs = QList<const DodorMapNode *>;

// Pointers into the caller's list: placement only reads the nodes, and copying thousands of them
// would cost more than the placement itself.
NodeRefs childrenOfKind(const QHash<QString, NodeRefs> &children, const QString &parent, DodorMapNode::Kind::Case kind)
{
    NodeRefs kept;
    const auto group = children.constFind(parent);
    if (group == children.cend())
        return kept;
    for (const DodorMapNode *node : *group)
        if (node->kind.kind == kind)
            kept.append(node);
    // The order decides each child's slot on its ring, so a new id that sorts early shifts the
    // siblings after it.
    sortCanonically(kept, [](const DodorMapNode *node) { return node->id; });
    return kept;
}

} // namespace

QHash<QString, QPointF> DodorMapNetwork::placeNodes(const QList<DodorMapNode> &nodes)
{
    NodeRefs projects;
    QHash<QString, NodeRefs> children;
    for (const DodorMapNode &node : nodes) {
        // Themes and documents share one table keyed by parent id; childrenOfKind tells them apart
        // when a parent is laid out.
        if (node.isProject())
            projects.append(&node);
        else
            children[node.kind.parentId].append(&node);
    }
    sortCanonically(projects, [](const DodorMapNode *node) { return node->id; });

    QHash<QString, QPointF> positions;
    positions.reserve(nodes.size());
    const qsizetype count = projects.size();
    for (qsizetype i = 0; i < count; ++i) {
        const DodorMapNode &project = *projects[i];
        const QPointF origin = projectPosition(i, count);
        positions.insert(project.id, origin);

        const NodeRefs themes = childrenOfKind(children, project.id, DodorMapNode::Kind::Case::theme);
        const double n = double(std::max<qsizetype>(themes.size(), 1));
        // The ring widens with the square root of the entry count and stops at 165: 100 entries
        // give 50 + 95 = 145, and from 196 entries on the cap of 70 holds.
        const double base = std::min(std::sqrt(double(project.entryCount)) * 5, 70.0) + 95;
        const double projectPhase = StableHash::fraction(project.id);
        for (qsizetype j = 0; j < themes.size(); ++j) {
            const DodorMapNode &theme = *themes[j];
            const double themePhase = StableHash::fraction(theme.id);
            // The project's hash turns the whole ring, and its themes divide the circle evenly:
            // four themes stand a quarter turn apart. Adding a theme changes n and so moves the
            // others.
            const double angle = 2 * kPi * projectPhase + (2 * kPi * double(j)) / n;
            const double r = themePhase * 24 + base;
            const QPointF themeAt = origin + QPointF(std::cos(angle) * r, std::sin(angle) * r * 0.8);
            positions.insert(theme.id, themeAt);

            const NodeRefs documents =
                childrenOfKind(children, theme.id, DodorMapNode::Kind::Case::document);
            for (qsizetype k = 0; k < documents.size(); ++k) {
                const DodorMapNode &document = *documents[k];
                const double docAngle = double(k) * kGoldenAngle + themePhase * 6.28;
                // Distance grows with the square root of k, about 37 for the first document and 73
                // for the ninth, while the golden angle keeps successive documents from lining up.
                const double ring = std::sqrt(double(k) + 0.5) * 16 + 26;
                const double jitter = StableHash::fraction(document.id) * 9;
                positions.insert(document.id, themeAt
                                                  + QPointF(std::cos(docAngle) * (ring + jitter),
                                                            std::sin(docAngle) * ring * 0.76));
            }
        }
    }
    // Only nodes reached from a project through a theme have an entry. A document whose parent is
    // not a placed theme is absent, so lookups must allow for a missing id.
    return positions;
}

QHash<QString, QPointF> DodorMapNetwork::compactPositions() const
{
    NodeRefs projects;
    for (const DodorMapNode &node : graph.nodes)
        if (node.isProject())
            projects.append(&node);
    sortCanonically(projects, [](const DodorMapNode *node) { return node->id; });

    const qsizetype n = projects.size();
    // Two projects fill a row and an odd last one gets its own: five projects make three rows.
    const qsizetype rows = n == 0 ? 1 : (n + 1) / 2;
    QHash<QString, QPointF> anchors;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype row = i / 2;
        // q stays strictly between 0 and 1, so the sine is positive and the columns bow outwards
        // in the middle: three rows give x of about 280, 305 and 280.
        const double q = double(row + 1) / double(rows + 1);
        double x = 220 + 85 * std::sin(q * kPi);
        if (i % 2 == 0)
            x = -x;
        // Rows are centred on y = 0: three of them lie at -335, 0 and 335.
        anchors.insert(projects[i]->id, {x, (double(row) - double(rows - 1) * 0.5) * 335});
    }

    QHash<QString, QPointF> compact;
    for (const DodorMapNode &node : graph.nodes) {
        QString anchorId;
        if (node.isProject())
            anchorId = node.id;
        else if (node.isTheme())
            anchorId = node.kind.parentId;
        else if (node.projectId)
            anchorId = *node.projectId;
        else
            continue;
        // A node needs its project's new anchor, its project's old position and its own old
        // position; lacking one, it is left out of the result.
        const auto anchor = anchors.constFind(anchorId);
        const auto oldAnchor = positions.constFind(anchorId);
        const auto old = positions.constFind(node.id);
        if (anchor == anchors.cend() || oldAnchor == positions.cend() || old == positions.cend())
            continue;
        // Keeps the cluster's shape at 72 percent: a node formerly (100, 50) from its project ends
        // (72, 36) from the new anchor. A project's own offset is zero, so it lands on the anchor
        // itself.
        compact.insert(node.id, *anchor + (*old - *oldAnchor) * 0.72);
    }
    return compact;
}

} // namespace quorvel
