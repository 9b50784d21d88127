/*
 * Turns a flat list of links between notes into lookups by note and sums the links up by project
 * pair. build() files each link under both of its ends and sorts the lists once, so neighbors()
 * and projectID() are plain hash lookups afterwards. projectBridges() reads neither hash; it walks
 * the stored links again and gathers them in BridgeTotals. Ties in the sorts go to
 * compareCanonical and then to first-seen order, since the sorts are stable.
 */
#include "dodormap/EntryLinkIndex.h"

#include "boards/BoardDecoding.h"
#include "dodormap/DodorMapGraph.h"
#include "support/TextRules.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace quorvel {

size_t qHash(const LinkNeighbor &neighbor, size_t seed) noexcept
{
    return qHashMulti(seed, neighbor.id, neighbor.cosine, neighbor.sharedTags, neighbor.isOneSided);
}

size_t qHash(const ProjectBridge &bridge, size_t seed) noexcept
{
    return qHashMulti(seed, bridge.a, bridge.b, bridge.linkCount, bridge.sharedTags, bridge.averageCosine);
}

EntryLinkIndex EntryLinkIndex::build(QList<DodorEntryLink> links)
{
    EntryLinkIndex index;
    index.m_links = std::move(links);
    for (const DodorEntryLink &link : std::as_const(index.m_links)) {
        // The target's write comes second, so a note linked to itself keeps the target's project.
        index.m_projectIDs.insert(link.sourceEntryId, link.sourceProjectId.value_or(unfiledProjectKey()));
        index.m_projectIDs.insert(link.targetEntryId, link.targetProjectId.value_or(unfiledProjectKey()));
        // Each link goes into two lists, so a link from A to B makes B a neighbour of A and A one
        // of B; a note linked to itself gets two entries in its own list.
        index.m_adjacency[link.sourceEntryId].append(
            LinkNeighbor{link.targetEntryId, link.cosine, link.sharedTags, link.isOneSided});
        index.m_adjacency[link.targetEntryId].append(
            LinkNeighbor{link.sourceEntryId, link.cosine, link.sharedTags, link.isOneSided});
    }
    for (QList<LinkNeighbor> &list : index.m_adjacency) {
        std::stable_sort(list.begin(), list.end(), [](const LinkNeighbor &x, const LinkNeighbor &y) {
            if (x.cosine != y.cosine)
                return x.cosine > y.cosine;
            return compareCanonical(x.id, y.id) < 0;
        });
    }
    return index;
}

QList<LinkNeighbor> EntryLinkIndex::neighbors(const QString &entryId) const
{
    return m_adjacency.value(entryId);
}

std::optional<QString> EntryLinkIndex::projectID(const QString &entryId) const
{
    const auto found = m_projectIDs.constFind(entryId);
    if (found == m_projectIDs.cend())
        return std::nullopt;
    return *found;
}

namespace {

struct BridgeTotals
{
    DodorMapGraph::PairKey key;
    qint64 count = 0;
    double cosineTotal = 0;
    // Tags in first-seen order with their counts, so equal counts never fall back on hash order.
    QList<std::pair<QString, qint64>> tagCounts;
    QHash<QString, qsizetype> tagSlot;

    void add(const DodorEntryLink &link)
    {
        ++count;
        cosineTotal += link.cosine;
        for (const QString &tag : link.sharedTags) {
            const auto slot = tagSlot.constFind(tag);
            if (slot != tagSlot.cend()) {
                ++tagCounts[*slot].second;
            } else {
                // The size before the append is the index the new tag is about to get, so the
                // insert has to come first.
                tagSlot.insert(tag, tagCounts.size());
                tagCounts.append({tag, 1});
            }
        }
    }

    ProjectBridge bridge() const
    {
        // Ranks a copy, as tagSlot holds positions in tagCounts. Counts of 2, 5 and 3 come out as
        // 5, 3, 2.
        QList<std::pair<QString, qint64>> ranked = tagCounts;
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto &x, const auto &y) {
            if (x.second != y.second)
                return x.second > y.second;
            return compareCanonical(x.first, y.first) < 0;
        });
        QStringList tags;
        for (qsizetype i = 0; i < ranked.size() && i < EntryLinkIndex::maxBridgeTags; ++i)
            tags.append(ranked.at(i).first);
        // The count is at least 1 here, because projectBridges() adds a link right after it
        // creates a total.
        return ProjectBridge{key.a, key.b, count, tags, cosineTotal / double(count)};
    }
};

} // namespace

QList<ProjectBridge> EntryLinkIndex::projectBridges() const
{
    QList<BridgeTotals> totals;
    QHash<DodorMapGraph::PairKey, qsizetype> slots;
    for (const DodorEntryLink &link : m_links) {
        // The projects come from the link itself and not from m_projectIDs, so a note that two
        // links place in different projects counts for each link as that link says.
        const QString source = link.sourceProjectId.value_or(unfiledProjectKey());
        const QString target = link.targetProjectId.value_or(unfiledProjectKey());
        // Two notes without a project share the unfiled key and are skipped here like any pair
        // within one project.
        if (source == target)
            continue;
        const DodorMapGraph::PairKey key = DodorMapGraph::PairKey::of(source, target);
        auto slot = slots.constFind(key);
        if (slot == slots.cend()) {
            // The slot holds an index into totals, which stays valid as the list grows, where a
            // pointer might not.
            slot = slots.insert(key, totals.size());
            totals.append(BridgeTotals{key});
        }
        totals[*slot].add(link);
    }
    QList<ProjectBridge> bridges;
    bridges.reserve(totals.size());
    for (const BridgeTotals &pair : std::as_const(totals))
        bridges.append(pair.bridge());
    std::stable_sort(bridges.begin(), bridges.end(), [](const ProjectBridge &x, const ProjectBridge &y) {
        if (x.linkCount != y.linkCount)
            return x.linkCount > y.linkCount;
        if (const int order = compareCanonical(x.a, y.a); order != 0)
            return order < 0;
        return compareCanonical(x.b, y.b) < 0;
    });
    return bridges;
}

} // namespace quorvel
