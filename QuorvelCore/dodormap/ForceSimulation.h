#pragma once

#include "dodormap/DodorMapGraph.h"
#include "support/CanvasTuning.h"
#include "support/QuorvelError.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace quorvel {

// One disc of the simulation.
struct SimNode
{
    QString id;
    QPointF position;
    // Layout points per sixtieth of a second.
    QPointF velocity;
    double collisionRadius = 0;
    bool isProject = false;
    // Held: forces, collisions and centring never move it; only its pin target, if any, places it.
    bool isPinned = false;
    // Pulled onto this circle around the origin and left out of the centring.
    std::optional<double> ringRadius;
    // Negative values repel.
    double charge = 0;

    friend bool operator==(const SimNode &, const SimNode &) = default;
};

// A spring between the nodes at indexes `a` and `b` of the simulation's node list.
struct SimSpring
{
    qsizetype a = 0;
    qsizetype b = 0;
    double restLength = 0;
    double stiffness = 0;

    friend bool operator==(const SimSpring &, const SimSpring &) = default;
};

// Inputs the simulation refuses: a node id used twice, or a spring naming a node that is not there.
class ForceSimulationInputError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// A force-directed layout stepped by its owner (typically once per frame). Deterministic: no random
// source; where a direction is needed and none exists it comes from StableHash of the ids.
class ForceSimulation
{
public:
    struct Inputs
    {
        QList<SimNode> nodes;
        QList<SimSpring> springs;
    };

    // Throws ForceSimulationInputError for a duplicate node id or a spring index outside the node list.
    ForceSimulation(QList<SimNode> nodes, QList<SimSpring> springs, SimTuning tuning = SimTuning::defaultTuning(),
                    double alpha = ForceSimulationDefaults::initialAlpha);

    // The starting nodes (seeded on a golden-angle spiral of projects, children around their parent)
    // and springs of a map graph.
    static Inputs makeInputs(const DodorMapGraph &graph, const SimTuning &tuning = SimTuning::defaultTuning());
    static QList<SimNode> makeNodes(const QList<DodorMapNode> &graphNodes, const SimTuning &tuning,
                                    const QHash<QString, QPointF> &seededPositions);
    static QList<SimSpring> makeSprings(const QList<DodorMapEdge> &graphEdges, const QHash<QString, qsizetype> &indexById,
                                        const QList<DodorMapNode> &graphNodes, const SimTuning &tuning,
                                        const QHash<QString, qint64> &childCounts);

    const QList<SimNode> &nodes() const { return m_nodes; }
    const QList<SimSpring> &springs() const { return m_springs; }
    const SimTuning &tuning() const { return m_tuning; }
    double alpha() const { return m_alpha; }

    // Advances the layout by `dt` seconds (clamped to 0 … 0.05 for movement and cooling).
    void step(double dt);
    bool isSettled() const { return m_alpha <= m_tuning.alphaFloor; }
    void reheat(double value);

    // Unknown ids: none, 0, false, or nothing done.
    std::optional<QPointF> position(const QString &id) const;
    double charge(const QString &id) const;
    // Holds the node at the point and keeps the simulation stepping while it is held.
    void drag(const QString &id, QPointF point);
    // Fixes the node at the point; the simulation may settle around it.
    void pin(const QString &id, QPointF point);
    void unpin(const QString &id);
    bool isPinned(const QString &id) const;
    void setRingRadius(std::optional<double> radius, const QString &id);
    void clearRingRadii();

private:
    std::optional<qsizetype> indexOf(const QString &id) const;

    QList<SimNode> m_nodes;
    QList<SimSpring> m_springs;
    double m_alpha = 0;
    SimTuning m_tuning;
    QHash<QString, qsizetype> m_indexById;
    // Ordered by index, so a step visits the targets in index order.
    QMap<qsizetype, QPointF> m_pinTargets;

    // Scratch of one step, kept to spare the allocations.
    std::vector<double> m_x, m_y, m_vx, m_vy, m_fx, m_fy;
};

} // namespace quorvel
