#pragma once

#include <QtCore/QPointF>

namespace quorvel::IslandDockGuard {

// True when the two origins lie farther apart than `threshold` (equal is not moved).
bool movedAway(QPointF a, QPointF b, double threshold);

} // namespace quorvel::IslandDockGuard
