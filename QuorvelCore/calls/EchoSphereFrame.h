#pragma once

#include "calls/EchoSphereSignal.h"

#include <array>

namespace quorvel {

// The block the sphere's shaders read, byte for byte (std140: column-major 4×4 matrices, vec4s).
struct EchoUniforms
{
    std::array<float, 16> modelView{};
    std::array<float, 16> view{};
    std::array<float, 16> projection{};
    std::array<float, 4> colorA{};
    std::array<float, 4> colorB{};
    // time, level, weight of resting, weight of listening
    std::array<float, 4> p0{};
    // weight of thinking, weight of speaking, historyFraction, pointScale
    std::array<float, 4> p1{};
    // alphaKeep, glow, aspect, 0
    std::array<float, 4> p2{};
    // cameraDistance, isLine, threads, 0
    std::array<float, 4> p3{};
    std::array<float, 4> glowColor{};
    // weight of searching, weight of saved, timeInMood, 0
    std::array<float, 4> p4{};
};
static_assert(sizeof(EchoUniforms) == 320);

namespace EchoSphereFrame {

inline constexpr int minDots = 700;
inline constexpr int maxDots = 2600;
// Together the shape moods at least this much: the threads are not drawn.
inline constexpr float threadsCutOff = 0.98f;

// The drawable in pixels and the item's width in points; scale is pixels per point.
struct Size
{
    double pixelWidth = 0;
    double pixelHeight = 0;
    double pointWidth = 0;

    double scale() const;
    // The sphere's diameter in points.
    double diameter() const;
};

// 2600 × (diameter ÷ 220)², held to 700…2600.
int dotCount(const Size &size);

// The sphere's animation clock and turn, advanced with the signal each frame.
struct Motion
{
    float time = 0;
    float spin = 0;

    void advance(double dt, float smoothedLevel, bool reduceMotion);
};

EchoUniforms uniforms(const EchoSphereSignal &signal, const Motion &motion, const Size &size, bool isDark);

// Whether the threads show this frame (they fade out while the dots form a shape).
bool drawsThreads(const EchoSphereSignal &signal);

} // namespace EchoSphereFrame

} // namespace quorvel
