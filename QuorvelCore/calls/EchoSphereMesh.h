#pragma once

#include "calls/EchoSphereRandom.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// The voice sphere's dots and threads. Every dot carries its home on the unit sphere and its places in the
// ring, the tick and the magnifier, so the shader changes shape by mixing positions alone.
struct EchoSphereMesh
{
    // Home xyz, ring xyz, tick xyz, magnifier xyz, stroke order, seed.
    static constexpr int floatsPerDot = 14;
    static constexpr double lensLength = 2.8902652413026098;
    static constexpr double magnifierLength = 3.3902652413026098;

    std::vector<float> vertices;
    // Two dot indices per thread; each pair at most once.
    std::vector<std::uint32_t> lineIndices;

    int dotCount() const { return int(vertices.size() / floatsPerDot); }

    // A negative count counts as none. Homes, rings and stroke orders depend on the count alone; jitter,
    // depths and seeds come from `random`.
    static EchoSphereMesh make(int pointCount, const EchoSphereRandom &random);

    struct Point
    {
        double x = 0;
        double y = 0;
    };
    // The point at `fraction` of the polyline's length, moved by up to `jitter` in x/y; z is its depth.
    struct Placed
    {
        double x = 0;
        double y = 0;
        double z = 0;
    };
    static Placed pointOnPath(const std::vector<Point> &path, double fraction, double jitter, const EchoSphereRandom &random);
};

} // namespace quorvel
