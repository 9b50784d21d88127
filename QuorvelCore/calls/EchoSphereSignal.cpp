#include "calls/EchoSphereSignal.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Rates per second for exponential easing. At 60 frames a second, a rising level covers about 31%
// of the gap per frame and a falling one about 11%.
constexpr double attackRate = 22;
constexpr double releaseRate = 7;
constexpr double fadeRate = 2.6;
constexpr double savedFadeRate = 5.5;

} // namespace

void EchoSphereSignal::update(EchoSphereMood mood, double dt, float rawLevel)
{
    // Infinity counts as 0 here, not as 1.
    const float target = std::isfinite(rawLevel) && rawLevel > 0 ? std::min(rawLevel, 1.0f) : 0.0f;
    if (!std::isfinite(dt) || dt < 0)
        dt = 0;

    const double levelRate = target > level ? attackRate : releaseRate;
    // The exponential makes the easing independent of frame rate: two half steps end where one
    // whole step does.
    level += float((target - level) * (1 - std::exp(-levelRate * dt)));
    level = std::clamp(level, 0.0f, 1.0f);

    if (mood == lastMood) {
        timeInMood += dt;
    } else {
        lastMood = mood;
        timeInMood = 0;
    }

    const double rate = mood == EchoSphereMood::saved ? savedFadeRate : fadeRate;
    const double step = 1 - std::exp(-rate * dt);
    for (int i = 0; i < moodCount; ++i) {
        const double goal = i == int(mood) ? 1.0 : 0.0;
        // All weights move by the same share, so a sum of 1 stays 1 throughout a cross-fade.
        weights[size_t(i)] += float((goal - weights[size_t(i)]) * step);
    }

    clock += dt;
    // With 0.03 on the clock and a dt of 0.06, two samples are pushed and 0.01 remains, a fraction
    // of 0.25.
    const double whole = std::floor(clock / sampleInterval);
    if (whole > 0) {
        clock -= whole * sampleInterval;
        // A long frame refills the history at most once.
        const int pushes = int(std::min<double>(whole, historyLength));
        // Shifts from the back because the ranges overlap.
        std::move_backward(history.begin(), history.end() - pushes, history.end());
        std::fill(history.begin(), history.begin() + pushes, level);
    }
    historyFraction = float(std::clamp(clock / sampleInterval, 0.0, 1.0));
}

} // namespace quorvel
