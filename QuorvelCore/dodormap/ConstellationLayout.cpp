/*
 * Turns a constellation into points on concentric rings. The constructor numbers the rings and
 * hangs every other record from a neighbour one ring further in, or else from the centre.
 * positions then runs place from the centre over a full turn, and place gives each child a wedge
 * sized by leafCount before descending into it. The tree must be complete before leafCount first
 * runs, because its counts are cached.
 */
#include "dodormap/ConstellationLayout.h"

#include "support/TextRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

void sortCanonically(QStringList &ids)
{
    std::stable_sort(ids.begin(), ids.end(),
                     [](const QString &x, const QString &y) { return compareCanonical(x, y) < 0; });
}

} // namespace

QStringList ConstellationLayout::parentCandidates(const QStringList &ids, const QHash<QString, int> &ringNumbers,
                                                  int ring)
{
    QStringList candidates;
    for (const QString &id : ids) {
        const auto found = ringNumbers.constFind(id);
        if (found != ringNumbers.cend() && *found == ring)
            candidates.append(id);
    }
    return candidates;
}

ConstellationLayout::ConstellationLayout(const Constellation &constellation, const ConstellationTuning &tuning)
    : m_tuning(tuning)
{
    const QString &center = constellation.centerId;
    m_ringNumbers.insert(center, 0);
    for (qsizetype i = 0; i < constellation.rings.size(); ++i) {
        for (const QString &id : constellation.rings.at(i)) {
            // The centre stays the root even when a ring lists it, so the tree cannot loop back to it.
            if (id != center)
                m_ringNumbers.insert(id, int(i + 1));
        }
    }

    // Edges can point inward or outward, so each end lists the other.
    QHash<QString, QStringList> adjacency;
    for (const DodorMapEdge &edge : constellation.edges) {
        adjacency[edge.sourceId].append(edge.targetId);
        adjacency[edge.targetId].append(edge.sourceId);
    }

    for (qsizetype u = 0; u < constellation.rings.size(); ++u) {
        QStringList ring = constellation.rings.at(u);
        sortCanonically(ring);
        for (const QString &id : std::as_const(ring)) {
            if (id == center)
                continue;
            // Entry u of rings is ring u + 1, so a parent must carry the number u.
            QStringList candidates = parentCandidates(adjacency.value(id), m_ringNumbers, int(u));
            sortCanonically(candidates);
            // Of several candidates the first by id wins. A task that shares a ring with its note
            // may have no neighbour further in, and then hangs from the centre.
            const QString &parent = candidates.isEmpty() ? center : candidates.constFirst();
            m_children[parent].append(id);
        }
    }
    // The centre can collect children from several rings, so sorting each ring above does not yet
    // put them in order.
    for (QStringList &children : m_children)
        sortCanonically(children);
}

QHash<QString, QPointF> ConstellationLayout::positions(const Constellation &constellation,
                                                       const ConstellationTuning &tuning)
{
    ConstellationLayout layout(constellation, tuning);
    layout.m_points.insert(constellation.centerId, QPointF(0, 0));
    layout.place(constellation.centerId, -std::numbers::pi / 2, 3 * std::numbers::pi / 2);
    return layout.m_points;
}

qint64 ConstellationLayout::leafCount(const QString &id)
{
    if (const auto known = m_leafCounts.constFind(id); known != m_leafCounts.cend())
        return *known;
    const QStringList children = m_children.value(id);
    qint64 count = 0;
    if (children.isEmpty()) {
        count = 1;
    } else {
        for (const QString &child : children)
            count += leafCount(child);
    }
    m_leafCounts.insert(id, count);
    return count;
}

void ConstellationLayout::place(const QString &id, double startAngle, double endAngle)
{
    const QStringList children = m_children.value(id);
    if (children.isEmpty())
        return;
    const double span = endAngle - startAngle;
    qint64 total = 0;
    for (const QString &child : children)
        total += leafCount(child);
    const double n = double(children.size());
    // Each child first gets the minimum wedge, lowered to an equal share when the span is too
    // small, and the rest is divided by leaves. With a span of 6, minWedge 1 and children of 1 and
    // 3 leaves, floor is 1, free is 4 and the wedges are 2 and 4.
    const double floor = std::min(m_tuning.minWedge, span / n);
    const double free = span - floor * n;
    double cursor = startAngle;
    for (const QString &child : children) {
        const double wedgeEnd = cursor + floor + free * (double(leafCount(child)) / double(total));
        const double mid = (cursor + wedgeEnd) * 0.5;
        const double radius = m_tuning.treeRadius(m_ringNumbers.value(child, 1));
        m_points.insert(child, QPointF(radius * std::cos(mid), radius * std::sin(mid)));
        place(child, cursor, wedgeEnd);
        cursor = wedgeEnd;
    }
}

} // namespace quorvel
