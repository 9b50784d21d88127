/*
 * Turns an input level and a running time into the height and opacity of moving bars and the width
 * of their row, keeping no state between calls.
 */
#include "CaptureWaveBarsRule.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double CaptureWaveBarsRule::barHeight(double level, double time, int index)
{
    const double wave = 0.5 + 0.5 * std::sin(6 * time + 0.55 * index);
    // A negative level still draws a resting bar.
    return std::max(3.0, 3 + 20 * level * wave);
}

double CaptureWaveBarsRule::barOpacity(double level)
{
    return 0.55 + 0.35 * level;
}

double CaptureWaveBarsRule::rowWidth(int bars)
{
    if (bars < 1)
        return 0;
    return bars * barWidthValue + (bars - 1) * barSpacingValue;
}

} // namespace quorvel
