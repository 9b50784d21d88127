#pragma once

#include <array>
#include <optional>

namespace quorvel {

// Follows the rate at which a capture device really delivers samples, from the (sample time, host
// time) stamps of successive buffers. A measurement is snapped to a standard rate, and a new rate is
// believed only after two consecutive windows agree on it. Runs on the capture thread once per
// buffer: constant time, no allocation, no lock, no log. Its owner serialises the calls.
struct CaptureSampleClock
{
    struct Anchor
    {
        double sampleTime = 0;
        double hostSeconds = 0;
    };

    static constexpr std::array<double, 13> standardRates{8000,  11025, 12000, 16000,  22050,  24000, 32000,
                                                          44100, 48000, 88200, 96000, 176400, 192000};
    // A measurement matches a standard rate r when |measured / r - 1| <= tolerance.
    static constexpr double tolerance = 0.02;
    // Shortest measuring window, in host seconds.
    static constexpr double shortestWindow = 0.25;

    double rate = 0;
    std::optional<Anchor> anchor;
    std::optional<double> candidate;

    explicit CaptureSampleClock(double startRate) noexcept
        : rate(startRate)
    {
    }

    // Feeds one buffer's stamp; true exactly when `rate` has just changed.
    bool observe(double sampleTime, double hostSeconds) noexcept;

    // The first standard rate within the tolerance of `measured`, if any.
    static std::optional<double> snapped(double measured) noexcept;
};

} // namespace quorvel
