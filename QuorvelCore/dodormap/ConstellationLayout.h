#pragma once

#include "dodormap/Constellation.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// Places a constellation as a radial tree: the centre at the origin, ring k on radius treeRadius(k), and
// each record's children inside its wedge, shared by their leaf counts. Angles follow only from the
// sorted ids and the leaf counts: no hash and no jitter.
class ConstellationLayout
{
public:
    // Every record reachable through the tree (for a built constellation, every record of every ring).
    static QHash<QString, QPointF> positions(const Constellation &constellation,
                                             const ConstellationTuning &tuning = ConstellationTuning::standard());

    // The ids of the list whose ring number is `ring`, in list order; ids without one are left out.
    static QStringList parentCandidates(const QStringList &ids, const QHash<QString, int> &ringNumbers, int ring);

    // Builds the ring numbers and the tree; nothing is placed yet.
    ConstellationLayout(const Constellation &constellation, const ConstellationTuning &tuning);

    // Leaves below the record (1 for a record without children); each subtree is counted once.
    qint64 leafCount(const QString &id);
    // Places the record's children between the two angles (radians) and, in turn, their subtrees.
    void place(const QString &id, double startAngle, double endAngle);

    const QHash<QString, QPointF> &placed() const { return m_points; }

private:
    ConstellationTuning m_tuning;
    QHash<QString, int> m_ringNumbers;
    QHash<QString, QStringList> m_children;
    QHash<QString, qint64> m_leafCounts;
    QHash<QString, QPointF> m_points;
};

} // namespace quorvel
