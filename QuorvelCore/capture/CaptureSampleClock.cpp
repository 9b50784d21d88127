/*
 * Turns buffer stamps into a sample rate: observe() divides samples by host seconds since the
 * anchor, and snapped() maps the quotient to a standard rate.
 */
#include "capture/CaptureSampleClock.h"

#include <cmath>

namespace quorvel {

std::optional<double> CaptureSampleClock::snapped(double measured) noexcept
{
    for (const double standard : standardRates) {
        // The bands do not overlap: 44100 reaches up to 44982, 48000 starts at 47040.
        if (std::abs(measured / standard - 1.0) <= tolerance)
            return standard;
    }
    return std::nullopt;
}

bool CaptureSampleClock::observe(double sampleTime, double hostSeconds) noexcept
{
    if (!anchor) {
        anchor = Anchor{sampleTime, hostSeconds};
        return false;
    }
    const double samples = sampleTime - anchor->sampleTime;
    const double seconds = hostSeconds - anchor->hostSeconds;
    // A restarted device or a clock that jumped back (NaN included) starts the measuring over.
    if (!(samples >= 0) || !(seconds >= 0)) {
        anchor = Anchor{sampleTime, hostSeconds};
        candidate.reset();
        return false;
    }
    // The anchor stays, so short buffers add up to a full window.
    if (seconds < shortestWindow)
        return false;

    anchor = Anchor{sampleTime, hostSeconds};
    const std::optional<double> matched = snapped(samples / seconds);
    if (!matched) {
        candidate.reset();
        return false;
    }
    if (*matched == rate) {
        candidate.reset();
        return false;
    }
    if (candidate && *matched == *candidate) {
        rate = *matched;
        candidate.reset();
        return true;
    }
    // From 48000, a first window near 44100 only lands here; a second one changes `rate`.
    candidate = *matched;
    return false;
}

} // namespace quorvel
