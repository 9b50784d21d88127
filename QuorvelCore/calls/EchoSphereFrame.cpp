/*
 * Computes the numbers one frame of the sphere is drawn with: the uniform block, the dot count and
 * whether threads are drawn. Size converts the drawable's pixels to points, and its diameter
 * drives both the dot count and the point scale. uniforms reads the clock and turn that
 * Motion::advance has accumulated, together with the signal's level and mood weights, and changes
 * neither.
 */
#include "calls/EchoSphereFrame.h"

#include <algorithm>
#include <cmath>

namespace quorvel::EchoSphereFrame {

namespace {

using Matrix = std::array<float, 16>;

// Column-major, as the shader reads it.
Matrix frameMultiply(const Matrix &a, const Matrix &b)
{
    Matrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[size_t(k * 4 + row)] * b[size_t(column * 4 + k)];
            out[size_t(column * 4 + row)] = sum;
        }
    return out;
}

Matrix frameIdentity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix frameRotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

Matrix frameRotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

constexpr std::array<float, 4> frameRgb(float r, float g, float b)
{
    return {r, g, b, 1};
}

} // namespace

// With no point width yet, 2 pixels per point is assumed; otherwise the result is at least 1, so
// diameter never divides by zero.
double Size::scale() const
{
    if (pointWidth <= 0)
        return 2;
    return std::max(1.0, pixelWidth / pointWidth);
}

// A 600 × 600 pixel drawable 300 points wide has scale 2, so the diameter is 600 / 2 * 0.72 = 216
// points.
double Size::diameter() const
{
    return std::min(pixelWidth, pixelHeight) / scale() * 0.72;
}

// A diameter of 216 gives 2506 dots; 110 would give 650 and is raised to 700.
int dotCount(const Size &size)
{
    const double ratio = size.diameter() / 220;
    return int(std::clamp(maxDots * ratio * ratio, double(minDots), double(maxDots)));
}

void Motion::advance(double dt, float smoothedLevel, bool reduceMotion)
{
    // Reduced motion slows the clock to 35% and leaves the turn where it is.
    if (reduceMotion) {
        time += float(0.35 * dt);
        return;
    }
    time += float(dt);
    // The turn runs at 0.08 radians per second in silence and 0.23 at full level.
    spin += float(dt * (0.08 + 0.15 * smoothedLevel));
}

// Going from rest to thinking, the sum passes 0.98 after about 1.5 seconds (1 - exp(-2.6 * 1.5)).
// A switch between two of these moods keeps the sum up, so the threads don't flash back.
bool drawsThreads(const EchoSphereSignal &signal)
{
    return signal.weight(EchoSphereMood::thinking) + signal.weight(EchoSphereMood::searching)
               + signal.weight(EchoSphereMood::saved)
           < threadsCutOff;
}

EchoUniforms uniforms(const EchoSphereSignal &signal, const Motion &motion, const Size &size, bool isDark)
{
    EchoUniforms u;
    const float aspect = size.pixelHeight > 0 ? float(size.pixelWidth / size.pixelHeight) : 1.0f;
    // A drawable narrower than it is high moves the camera back so the sphere still fits its
    // width: aspect 0.5 doubles the distance to 7.
    const float cameraDistance = 3.5f * std::max(1.0f, 1.0f / aspect);

    u.view = frameIdentity();
    u.view[14] = -cameraDistance;
    // The turn about the vertical axis comes first and the fixed tilt second, so the tilt stays
    // the same towards the viewer while the sphere spins.
    Matrix model = frameMultiply(frameRotationX(0.32f), frameRotationY(motion.spin));
    // The first 12 floats are the three axis columns; scaling them shrinks the sphere to 0.8 and
    // leaves the translation column alone.
    for (int i = 0; i < 12; ++i)
        model[size_t(i)] *= 0.8f;
    u.modelView = frameMultiply(u.view, model);

    // 35° vertical field of view, depth mapped to 0…1.
    constexpr float focal = 3.171595f;
    constexpr float nearPlane = 0.1f;
    constexpr float farPlane = 30.0f;
    u.projection = {};
    u.projection[0] = focal / aspect;
    u.projection[5] = focal;
    // With the two depth terms and w = -z, the near plane at z = -0.1 lands on depth 0 and the far
    // plane at z = -30 on depth 1.
    u.projection[10] = farPlane / (nearPlane - farPlane);
    u.projection[11] = -1;
    u.projection[14] = nearPlane * farPlane / (nearPlane - farPlane);

    const float level = signal.level;
    const float saved = signal.weight(EchoSphereMood::saved);
    const double pointsDiameter = size.diameter();
    const float sizeFactor = isDark ? 0.95f : 1.15f;
    // For a diameter of 216 points at scale 2 in the dark theme: 1.35 * 0.95 * 2 = 2.565.
    const float pointScale = float(std::clamp(pointsDiameter / 160, 0.85, 1.5) * sizeFactor * size.scale());
    if (isDark) {
        u.colorA = frameRgb(0.9333f, 0.2471f, 0.6510f);
        u.colorB = frameRgb(1.0f, 0.7608f, 0.8941f);
        u.glowColor = frameRgb(0.8980f, 0.0667f, 0.5843f);
        u.p2 = {0.3f, 0.07f + 0.14f * level + 0.08f * saved, aspect, 0};
    } else {
        u.colorA = frameRgb(0.8980f, 0.1961f, 0.6235f);
        u.colorB = frameRgb(0.8039f, 0.0f, 0.5020f);
        u.glowColor = frameRgb(1.0f, 0.6039f, 0.8353f);
        u.p2 = {1.0f, 0.08f + 0.08f * level + 0.08f * saved, aspect, 0};
    }
    u.p0 = {motion.time, level, signal.weight(EchoSphereMood::resting), signal.weight(EchoSphereMood::listening)};
    u.p1 = {signal.weight(EchoSphereMood::thinking), signal.weight(EchoSphereMood::speaking), signal.historyFraction,
            pointScale};
    u.p3 = {cameraDistance, 0, 1, 0};
    u.p4 = {signal.weight(EchoSphereMood::searching), saved, float(signal.timeInMood), 0};
    return u;
}

} // namespace quorvel::EchoSphereFrame
