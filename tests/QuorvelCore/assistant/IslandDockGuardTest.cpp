// When a move of the island's panel counts as leaving its place.
#include "assistant/IslandDockGuard.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(IslandDockGuard, MovedAwayOnlyBeyondTheThreshold)
{
    struct Case
    {
        QPointF a, b;
        double threshold;
        bool moved;
    } cases[] = {
        {{0, 0}, {0, 0}, 2, false},
        {{10, 10}, {12, 10}, 2, false}, // equal to the threshold is not moved
        {{10, 10}, {11.5, 11.5}, 2, true}, // 2.12 along the diagonal
        {{10, 10}, {10, 7.9}, 2, true},
        {{-5, -5}, {-5, -3.5}, 2, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IslandDockGuard::movedAway(c.a, c.b, c.threshold), c.moved) << c.a.x() << "," << c.a.y() << " → "
                                                                                << c.b.x() << "," << c.b.y();
        EXPECT_EQ(IslandDockGuard::movedAway(c.b, c.a, c.threshold), c.moved);
    }
}

} // namespace
} // namespace quorvel
