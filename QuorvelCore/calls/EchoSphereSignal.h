#pragma once

#include "calls/EchoSphereMood.h"

#include <array>

namespace quorvel {

// The voice sphere's per-frame state that its shader reads: the smoothed level, the moods' cross-fade
// weights, the time in the current mood and a short history of levels for the voice waves.
struct EchoSphereSignal
{
    static constexpr int historyLength = 48;
    static constexpr double sampleInterval = 0.04;
    static constexpr int moodCount = 6;

    float level = 0;
    std::array<float, moodCount> weights{1, 0, 0, 0, 0, 0};
    double timeInMood = 0;
    // Index 0 is the newest sample.
    std::array<float, historyLength> history{};
    float historyFraction = 0;
    double clock = 0;
    EchoSphereMood lastMood = EchoSphereMood::resting;

    float weight(EchoSphereMood mood) const { return weights[size_t(mood)]; }

    // Advances one frame: a raw level outside 0…1 or not a number is held to the range; a dt that is
    // negative or not finite counts as 0.
    void update(EchoSphereMood mood, double dt, float rawLevel);

    bool operator==(const EchoSphereSignal &) const = default;
};

} // namespace quorvel
