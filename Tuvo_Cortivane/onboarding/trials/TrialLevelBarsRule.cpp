/*
 * Computes one bar's height for the level meter: the middle bar runs from 3 points in silence to
 * 14 at full level.
 */
#include "TrialLevelBarsRule.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

double TrialLevelBarsRule::barHeight(double level, int index)
{
    static constexpr std::array<double, barCountValue> weights{0.55, 0.8, 1.0, 0.7, 0.45};
    if (index < 0 || index >= barCountValue)
        return 0;
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    return 3 + 11 * clamped * weights[size_t(index)];
}

} // namespace quorvel
