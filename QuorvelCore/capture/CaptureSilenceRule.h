#pragma once

#include <optional>

namespace quorvel {

// Tells a running capture when its input has been silent for too long. Times are seconds on the
// caller's monotonic clock.
struct CaptureSilenceRule
{
    // A linear amplitude of about -90 dB full scale; samples strictly below it are silent.
    static constexpr float floor = 3.16e-5f;

    double warnAfter = 30;
    std::optional<double> silentSince;

    explicit CaptureSilenceRule(double warnAfterSeconds)
        : warnAfter(warnAfterSeconds)
    {
    }

    // Feeds one level sample; answers whether the input has been silent for at least warnAfter.
    bool observe(float peak, double now);
    void reset() { silentSince.reset(); }
};

} // namespace quorvel
