/*
 * Scores pairs of projects and keeps the strongest as edges. Signals from project links, theme
 * areas and bridges are gathered in one table per pair, reduced to a single strength, thresholded,
 * sorted and then pruned greedily. Since hash tables are walked on the way, the sorting before the
 * pruning is what makes the outcome repeatable. The memo class holds the result for the last set
 * of inputs and runs the whole computation again when one of them differs.
 */
#include "dodormap/DodorMapRelatedEdges.h"

#include "boards/ThemeAreaBoard.h"
#include "dodormap/CanonicalSort.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <QtCore/QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

// Stands in for a missing project id. Such links and members count only if the caller's project
// set contains this id.
const QString kUnfiled = QStringLiteral("unfiled");

// What is known of one pair. The defaults mean no project link; a pair known only from areas or
// bridges keeps them. The raw cosine is handed on to the edge, while norm is what enters the
// strength.
struct PairSignal
{
    std::optional<double> cosine;
    double norm = 0;
    QStringList areaNames;
};

using SignalTable = QHash<DodorMapGraph::PairKey, PairSignal>;

// Strengths are relative to the links kept here, so adding or removing one link can change the
// norm of all the others.
void addLinkSignals(SignalTable &signals_, const QSet<QString> &projectIds, const QList<ProjectLink> &links,
                    const DodorMapTuning &tuning)
{
    QList<std::pair<DodorMapGraph::PairKey, double>> kept;
    for (const ProjectLink &link : links) {
        const QString a = link.a.value_or(kUnfiled);
        const QString b = link.b.value_or(kUnfiled);
        if (projectIds.contains(a) && projectIds.contains(b))
            kept.append({DodorMapGraph::PairKey::of(a, b), link.cosine});
    }
    if (kept.isEmpty())
        return;
    double low = kept.first().second;
    double high = low;
    for (const auto &[key, cosine] : kept) {
        low = std::min(low, cosine);
        high = std::max(high, cosine);
    }
    // Too few links, or cosines too close together, give no useful scale, so all get the same
    // fallback. A degenerateSpan above zero also keeps the division below from becoming 0/0.
    const bool degenerate = kept.size() < 3 || high - low < tuning.degenerateSpan;
    for (const auto &[key, cosine] : kept) {
        // A project is not related to itself; such a pair would only spend the pruning budget.
        if (key.a == key.b)
            continue;
        PairSignal &signal = signals_[key];
        signal.cosine = cosine;
        // Cosines 0.6, 0.7 and 0.8 become about 0, 0.5 and 1 when not degenerate. The weakest link
        // thus adds nothing to its pair's strength. A later link for the same pair replaces the
        // earlier values.
        signal.norm = degenerate ? tuning.degenerateFallbackStrength : (cosine - low) / (high - low);
    }
}

void addAreaSignals(SignalTable &signals_, const QSet<QString> &projectIds, const ThemeAreaBoard &areas)
{
    for (const ThemeArea &area : areas.areas) {
        // A set, so a project with several members in one area still counts once for it.
        QSet<QString> members;
        for (const ThemeAreaMember &member : area.members) {
            const QString project = member.projectId.value_or(kUnfiled);
            if (projectIds.contains(project))
                members.insert(project);
        }
        QList<QString> projects(members.cbegin(), members.cend());
        // QSet order is not fixed; the plain sort gives the canonical one a fixed starting order.
        std::sort(projects.begin(), projects.end());
        sortCanonically(projects, [](const QString &id) { return id; });
        // Visits each unordered pair once: an area with three projects adds its name to three
        // pairs.
        for (qsizetype i = 0; i < projects.size(); ++i)
            for (qsizetype j = i + 1; j < projects.size(); ++j)
                signals_[DodorMapGraph::PairKey::of(projects[i], projects[j])].areaNames.append(area.name);
    }
}

} // namespace

QList<DodorMapEdge> relatedProjectEdges(const QSet<QString> &projectIds, const std::optional<ThemeAreaBoard> &areas,
                                        const QList<ProjectLink> &links,
                                        const std::optional<QList<ProjectBridge>> &bridges,
                                        const DodorMapTuning &tuning)
{
    SignalTable signals_;
    addLinkSignals(signals_, projectIds, links, tuning);
    if (areas)
        addAreaSignals(signals_, projectIds, *areas);
    QHash<DodorMapGraph::PairKey, ProjectBridge> bridgeTable;
    if (bridges) {
        for (const ProjectBridge &bridge : *bridges) {
            if (!projectIds.contains(bridge.a) || !projectIds.contains(bridge.b) || bridge.a == bridge.b)
                continue;
            const auto key = DodorMapGraph::PairKey::of(bridge.a, bridge.b);
            bridgeTable.insert(key, bridge);
            // The edge loop walks signals_ only, so a pair known from a bridge alone needs an
            // entry there.
            if (!signals_.contains(key))
                signals_.insert(key, PairSignal{});
        }
    }

    QList<DodorMapEdge> edges;
    for (auto it = signals_.cbegin(); it != signals_.cend(); ++it) {
        const DodorMapGraph::PairKey &key = it.key();
        const PairSignal &signal = it.value();
        const double factor = key.a == kUnfiled || key.b == kUnfiled ? tuning.unfiledEdgeFactor : 1.0;
        // Once a bridge list is given, even an empty one, cosines no longer count towards
        // strength, though the edge still carries them. The unfiled factor weakens the cosine and
        // bridge terms but not the area term.
        const double cosineTerm = bridges ? 0.0 : signal.norm * factor;
        const double areaTerm = std::min(1.0, double(signal.areaNames.size()) * tuning.areaStrengthPerShared);
        const auto bridge = bridgeTable.constFind(key);
        const qint64 linkCount = bridge != bridgeTable.cend() ? bridge->linkCount : 0;
        // Grows linearly up to the saturation count: with a count of 4, three links give 0.75 and
        // four or more give 1, before the factor. The casts prevent integer division.
        const double bridgeTerm = bridge != bridgeTable.cend()
                                      ? factor * std::min(1.0, double(linkCount) / double(tuning.bridgeSaturationCount))
                                      : 0.0;
        // The strongest signal decides and they do not add up: 0.5 and 0.4 give 0.5.
        const double strength = std::max(bridgeTerm, std::max(cosineTerm, areaTerm));
        if (strength < tuning.minRelatedStrength)
            continue;
        QStringList names = signal.areaNames;
        sortCanonically(names, [](const QString &name) { return name; });
        edges.append({key.a, key.b, DodorMapEdge::Kind::related(signal.cosine, names, linkCount), strength, false});
    }

    // Hash order made fixed first; then strongest first, equal strengths by edge id. Each id is made once,
    // not at every comparison: the graph is rebuilt on every change of focus.
    {
        std::vector<std::pair<QString, qsizetype>> ids;
        ids.reserve(size_t(edges.size()));
        for (qsizetype i = 0; i < edges.size(); ++i)
            ids.emplace_back(edges.at(i).id(), i);
        std::sort(ids.begin(), ids.end());
        QList<DodorMapEdge> byId;
        byId.reserve(edges.size());
        // Each index occurs once, so no edge is moved from twice, and the emptied list is replaced
        // right after.
        for (const auto &[id, index] : ids)
            byId.append(std::move(edges[index]));
        edges = std::move(byId);
    }
    sortCanonically(edges, [](const DodorMapEdge &edge) { return edge.id(); });
    // Must be stable, or edges of equal strength would lose the id order set above and pruning
    // could keep different ones.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const DodorMapEdge &x, const DodorMapEdge &y) { return x.strength > y.strength; });

    QHash<QString, int> counts;
    QList<DodorMapEdge> kept;
    const int limit = tuning.maxRelatedPerProject;
    for (const DodorMapEdge &edge : edges) {
        // An edge is dropped only when both ends are full, so a project can exceed the limit. With
        // a limit of 2, A having two edges and D none, A to D is still kept and A reaches 3.
        if (counts.value(edge.sourceId) >= limit && counts.value(edge.targetId) >= limit)
            continue;
        ++counts[edge.sourceId];
        ++counts[edge.targetId];
        kept.append(edge);
    }
    return kept;
}

// The reference points at the member, which a later call with other inputs overwrites; a caller
// that needs the list longer must copy it.
const QList<DodorMapEdge> &DodorMapRelatedEdgesMemo::edges(const QSet<QString> &projectIds,
                                                           const std::optional<ThemeAreaBoard> &areas,
                                                           const QList<ProjectLink> &links,
                                                           const std::optional<QList<ProjectBridge>> &bridges,
                                                           const DodorMapTuning &tuning)
{
    // Lists shared with the last call compare at once; equal copies compare element by element, still far
    // less than making the edges.
    Inputs inputs{projectIds, areas, links, bridges, tuning};
    // Tuning is part of the comparison, so a changed threshold or limit also makes the edges anew.
    // On the first call m_inputs is empty and they are always made.
    if (m_inputs && *m_inputs == inputs)
        return m_edges;
    // The inputs are stored after the edges are made, so an exception while making them leaves the
    // former inputs and edges matching.
    m_edges = relatedProjectEdges(projectIds, areas, links, bridges, tuning);
    m_inputs = std::move(inputs);
    return m_edges;
}

} // namespace quorvel
