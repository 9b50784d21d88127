/*
 * Moves a set of discs towards a balanced layout, one step() at a time, by repulsion, springs, a
 * pull onto rings, collision removal and centring. A step copies positions and velocities into
 * scratch arrays, lets the forces change velocities, then moves the nodes, corrects positions
 * directly and writes the result back. Alpha scales the forces and cools as time passes until the
 * layout counts as settled; reheat() warms it again. drag() leaves a pin target that keeps step()
 * running, whereas pin() holds a node without one.
 */
#include "dodormap/ForceSimulation.h"

#include "support/StableHash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// A node held by a drag keeps a settled layout moving at least this warm.
constexpr double heldAlpha = 0.06;
// In seconds. A late frame thus moves a node by at most three times its velocity, as 0.05 * 60 =
// 3.
constexpr double longestStep = 0.05;
constexpr quint64 ringDirectionMix = 0x538454127b096493ULL;

} // namespace

ForceSimulation::ForceSimulation(QList<SimNode> nodes, QList<SimSpring> springs, SimTuning tuning, double alpha)
    : m_nodes(std::move(nodes))
    , m_springs(std::move(springs))
    , m_alpha(alpha)
    , m_tuning(tuning)
{
    m_indexById.reserve(m_nodes.size());
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        if (m_indexById.contains(m_nodes.at(i).id))
            throw ForceSimulationInputError(QStringLiteral("The map layout was given two nodes with one id."));
        m_indexById.insert(m_nodes.at(i).id, i);
    }
    // Checked once here because step() uses both ends as raw array indexes without a bounds test.
    for (const SimSpring &spring : std::as_const(m_springs)) {
        if (spring.a < 0 || spring.a >= m_nodes.size() || spring.b < 0 || spring.b >= m_nodes.size())
            throw ForceSimulationInputError(QStringLiteral("The map layout was given a link to a node it does not have."));
    }
}

void ForceSimulation::step(double dt)
{
    const double alphaFloor = m_tuning.alphaFloor;
    // A pinned node without a target does not count here, so a settled layout that merely has pins
    // returns at once.
    if (m_alpha <= alphaFloor && m_pinTargets.isEmpty())
        return;
    const double effectiveAlpha = m_alpha <= alphaFloor ? std::max(m_alpha, heldAlpha) : m_alpha;
    // A negative dt, or one that is not a number, becomes 0; forces, collisions and centring still
    // run then, but velocity moves nothing.
    const double t = dt > 0 ? std::min(dt, longestStep) : 0.0;

    const qsizetype count = m_nodes.size();
    const SimNode *nodes = std::as_const(m_nodes).constData();
    m_x.resize(size_t(count));
    m_y.resize(size_t(count));
    m_vx.resize(size_t(count));
    m_vy.resize(size_t(count));
    double *x = m_x.data();
    double *y = m_y.data();
    double *vx = m_vx.data();
    double *vy = m_vy.data();
    for (qsizetype i = 0; i < count; ++i) {
        x[i] = nodes[i].position.x();
        y[i] = nodes[i].position.y();
        vx[i] = nodes[i].velocity.x();
        vy[i] = nodes[i].velocity.y();
    }

    // Repulsion: every node sees the positions the step began with. Each pair is visited once and
    // gives both nodes their share; a node still sums its shares in the order of the other index, and
    // the opposite share is the exact negation, so the result is that of visiting every ordered pair.
    m_fx.assign(size_t(count), 0.0);
    m_fy.assign(size_t(count), 0.0);
    double *fx = m_fx.data();
    double *fy = m_fy.data();
    for (qsizetype i = 0; i < count; ++i) {
        const double xi = x[i];
        const double yi = y[i];
        const double chargeI = nodes[i].charge;
        double sumX = fx[i];
        double sumY = fy[i];
        for (qsizetype j = i + 1; j < count; ++j) {
            const double dx = xi - x[j];
            const double dy = yi - y[j];
            const double q = dx * dx + dy * dy;
            const double chargeJ = nodes[j].charge;
            if (q < 0.01) {
                // No direction between them: each side takes its own hashed one.
                const double towardI = StableHash::unit(nodes[i].id, j) * twoPi;
                const double towardJ = StableHash::unit(nodes[j].id, i) * twoPi;
                // The push has the strength of a distance of 0.1 (0.1 / 0.01 = 10 times the
                // charge, halved), so it does not blow up as the distance goes to 0.
                sumX += 0.1 * std::cos(towardI) / 0.01 * chargeJ * -0.5;
                sumY += 0.1 * std::sin(towardI) / 0.01 * chargeJ * -0.5;
                fx[j] += 0.1 * std::cos(towardJ) / 0.01 * chargeI * -0.5;
                fy[j] += 0.1 * std::sin(towardJ) / 0.01 * chargeI * -0.5;
                continue;
            }
            // With a charge of -100 at x = 0 and node i at x = 10, rx is 10 / 100 = 0.1 and the
            // share 0.1 * -100 * -0.5 = 5, which pushes i away. Each side is scaled by the other's
            // charge, so the shares differ in size when the charges do.
            const double rx = dx / q;
            const double ry = dy / q;
            sumX += rx * chargeJ * -0.5;
            sumY += ry * chargeJ * -0.5;
            fx[j] += -rx * chargeI * -0.5;
            fy[j] += -ry * chargeI * -0.5;
        }
        fx[i] = sumX;
        fy[i] = sumY;
    }
    for (qsizetype j = 0; j < count; ++j) {
        if (nodes[j].isPinned)
            continue;
        vx[j] += fx[j] / 900 * effectiveAlpha;
        vy[j] += fy[j] / 900 * effectiveAlpha;
    }

    for (const SimSpring &spring : std::as_const(m_springs)) {
        const qsizetype a = spring.a;
        const qsizetype b = spring.b;
        const double dx = x[b] - x[a];
        const double dy = y[b] - y[a];
        const double length = std::max(std::sqrt(dx * dx + dy * dy), 0.1);
        // A length of 150, a rest length of 100 and a stiffness of 0.1 give 1/30, which times dx =
        // 150 is 5; each end takes half. A spring shorter than its rest length gives a negative
        // pull and pushes its ends apart.
        const double pull = spring.stiffness * (length - spring.restLength) / length;
        const double fx = pull * dx * effectiveAlpha * 0.5;
        const double fy = pull * dy * effectiveAlpha * 0.5;
        if (!nodes[a].isPinned) {
            vx[a] += fx;
            vy[a] += fy;
        }
        if (!nodes[b].isPinned) {
            vx[b] -= fx;
            vy[b] -= fy;
        }
    }

    for (qsizetype i = 0; i < count; ++i) {
        if (!nodes[i].ringRadius || nodes[i].isPinned)
            continue;
        const double r = std::sqrt(x[i] * x[i] + y[i] * y[i]);
        double ux = 0;
        double uy = 0;
        if (r >= 0.01) {
            ux = x[i] / r;
            uy = y[i] / r;
        } else {
            const double theta = StableHash::millionths(StableHash::hash(nodes[i].id) ^ ringDirectionMix) * twoPi;
            ux = std::cos(theta);
            uy = std::sin(theta);
        }
        // Positive inside the ring and so outward: at r = 80 with a ring of 100 the stiffness is
        // multiplied by 20.
        const double pull = m_tuning.radialStiffness * (*nodes[i].ringRadius - r);
        vx[i] += pull * ux * effectiveAlpha;
        vy[i] += pull * uy * effectiveAlpha;
    }

    // Integration; pin targets are few and kept in index order.
    auto target = m_pinTargets.cbegin();
    for (qsizetype i = 0; i < count; ++i) {
        // Both sides go up in index order, so one iterator is enough; it would stall at a key that
        // is no node index, which drag() rules out by taking its keys from indexOf().
        if (target != m_pinTargets.cend() && target.key() == i) {
            x[i] = target.value().x();
            y[i] = target.value().y();
            vx[i] = 0;
            vy[i] = 0;
            ++target;
            continue;
        }
        // A node fixed by pin() also passes here, but its velocity was set to 0 and the forces
        // skipped it, so it stays. The decay applies once per step, whatever the length of t.
        vx[i] *= m_tuning.velocityDecay;
        vy[i] *= m_tuning.velocityDecay;
        x[i] += vx[i] * t * 60;
        y[i] += vy[i] * t * 60;
    }

    // Overlap removal: later pairs see the positions earlier pairs moved.
    for (int pass = 0; pass < m_tuning.collisionPasses; ++pass) {
        for (qsizetype i = 0; i < count; ++i) {
            const double radiusI = nodes[i].collisionRadius;
            for (qsizetype j = i + 1; j < count; ++j) {
                double dx = x[j] - x[i];
                double dy = y[j] - y[i];
                const double reach = radiusI + nodes[j].collisionRadius;
                // Either side alone already as long as the reach: the distance is too (sqrt is exact enough).
                if (std::abs(dx) > reach || std::abs(dy) > reach)
                    continue;
                double dist = std::sqrt(dx * dx + dy * dy);
                if (!(dist < reach))
                    continue;
                if (dist < 0.01) {
                    const double theta = StableHash::millionths(StableHash::hash(nodes[i].id + nodes[j].id)) * twoPi;
                    dx = std::cos(theta);
                    dy = std::sin(theta);
                    dist = 1;
                }
                // Radii of 10 and 20 at a distance of 24 overlap by 6, so each node moves 3. If
                // one is pinned the other still moves just 3, and later passes shrink what is
                // left.
                const double px = (reach - dist) * dx / dist * 0.5;
                const double py = (reach - dist) * dy / dist * 0.5;
                if (!nodes[i].isPinned) {
                    x[i] -= px;
                    y[i] -= py;
                }
                if (!nodes[j].isPinned) {
                    x[j] += px;
                    y[j] += py;
                }
            }
        }
    }

    // Centring of the nodes on no ring; pinned ones count in the mean but stay.
    double sumX = 0;
    double sumY = 0;
    qsizetype free = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (!nodes[i].ringRadius) {
            sumX += x[i];
            sumY += y[i];
            ++free;
        }
    }
    if (free > 0) {
        // Free nodes at x = 10 and x = 30 have a mean of 20 and go to -10 and 10; were the first
        // pinned, it would stay at 10 and the second would go to 10.
        const double cx = sumX / double(free);
        const double cy = sumY / double(free);
        for (qsizetype i = 0; i < count; ++i) {
            if (!nodes[i].ringRadius && !nodes[i].isPinned) {
                x[i] -= cx;
                y[i] -= cy;
            }
        }
    }

    // Taken last, because data() may detach the list from a copy a caller holds, after which the
    // pointer nodes no longer shows the live list.
    SimNode *writable = m_nodes.data();
    for (qsizetype i = 0; i < count; ++i) {
        writable[i].position = QPointF(x[i], y[i]);
        writable[i].velocity = QPointF(vx[i], vy[i]);
    }

    // The stored alpha cools, never the effective one: a step run only for a held node leaves it parked.
    const double parked = 0.99 * alphaFloor;
    // With a floor of 0.01, an alpha cooled to 0.00995 is stored as 0.0099, clearly under the
    // floor, so isSettled() and the test at the top of step() agree.
    const double cooled = std::max(m_alpha * std::exp(-t * m_tuning.alphaDecayPerSecond), parked);
    m_alpha = cooled <= alphaFloor ? parked : cooled;
}

// Raises alpha but does not lower it; a value at or below the floor does not wake a settled
// layout.
void ForceSimulation::reheat(double value)
{
    m_alpha = std::max(m_alpha, value);
}

std::optional<qsizetype> ForceSimulation::indexOf(const QString &id) const
{
    const auto found = m_indexById.constFind(id);
    if (found == m_indexById.cend())
        return std::nullopt;
    return *found;
}

std::optional<QPointF> ForceSimulation::position(const QString &id) const
{
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return std::nullopt;
    return m_nodes.at(*index).position;
}

double ForceSimulation::charge(const QString &id) const
{
    const std::optional<qsizetype> index = indexOf(id);
    return index ? m_nodes.at(*index).charge : 0.0;
}

// Sets the position at once, so position() answers with the point before the next step. Alpha is
// untouched: the target alone keeps step() running.
void ForceSimulation::drag(const QString &id, QPointF point)
{
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;
    SimNode &node = m_nodes[*index];
    node.isPinned = true;
    node.position = point;
    node.velocity = QPointF(0, 0);
    m_pinTargets.insert(*index, point);
}

void ForceSimulation::pin(const QString &id, QPointF point)
{
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;
    SimNode &node = m_nodes[*index];
    node.isPinned = true;
    node.position = point;
    node.velocity = QPointF(0, 0);
    // Dropping the target of an earlier drag lets step() stop once alpha reaches the floor.
    m_pinTargets.remove(*index);
}

// Does not reheat, so in a settled layout the node stays put until reheat() or a drag gets step()
// going.
void ForceSimulation::unpin(const QString &id)
{
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;
    m_nodes[*index].isPinned = false;
    m_pinTargets.remove(*index);
}

bool ForceSimulation::isPinned(const QString &id) const
{
    const std::optional<qsizetype> index = indexOf(id);
    return index && m_nodes.at(*index).isPinned;
}

void ForceSimulation::setRingRadius(std::optional<double> radius, const QString &id)
{
    const std::optional<qsizetype> index = indexOf(id);
    if (index)
        m_nodes[*index].ringRadius = radius;
}

void ForceSimulation::clearRingRadii()
{
    for (SimNode &node : m_nodes)
        node.ringRadius.reset();
}

} // namespace quorvel
