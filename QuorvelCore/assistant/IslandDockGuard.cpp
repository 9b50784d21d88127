/*
 * Straight-line distance check between two points, with the threshold itself counting as not
 * moved.
 */
#include "IslandDockGuard.h"

#include <cmath>

namespace quorvel::IslandDockGuard {

bool movedAway(QPointF a, QPointF b, double threshold)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) > threshold;
}

} // namespace quorvel::IslandDockGuard
