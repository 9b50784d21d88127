/*
 * Builds the sphere's vertex and index data once for a given dot count. make first writes every
 * dot with its place in each of the four shapes, then joins each dot to its nearest neighbours on
 * the sphere to form the threads. The second pass reads the home positions written by the first,
 * so the vertices must be complete before it starts. Random values are drawn in a fixed order,
 * seven per dot, so reordering the draws changes the mesh a given seed produces.
 */
#include "calls/EchoSphereMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

namespace quorvel {

namespace {

constexpr double meshGoldenAngle = 2.399963229728653;
constexpr double meshTwoPi = 2 * std::numbers::pi;
constexpr double lensRadius = 0.46;
constexpr double lensCentreX = -0.14;
constexpr double lensCentreY = 0.14;
// The handle starts 0.5 from the lens centre on the lower right diagonal, just outside the rim's
// radius of 0.46.
constexpr double handleStartX = 0.21355339059327377;
constexpr double handleStartY = -0.21355339059327372;
constexpr double handleStep = 0.3535533905932738;

const std::vector<EchoSphereMesh::Point> &tickOutline()
{
    // Built on the first call and shared by later ones; the corner lies about a third of the way
    // along the stroke.
    static const std::vector<EchoSphereMesh::Point> outline{{-0.62, 0.02}, {-0.18, -0.44}, {0.66, 0.5}};
    return outline;
}

double meshRange(const EchoSphereRandom &random, double low, double high)
{
    return low + random() * (high - low);
}

} // namespace

// Walks the segments, using up the wanted length until it falls inside one, then interpolates
// there. On the tick outline (length 1.897) a fraction of 0.5 leaves 0.312 for the second segment,
// which gives about (0.03, -0.21) before jitter. An empty path starts from the origin, and the
// three random draws happen either way.
EchoSphereMesh::Placed EchoSphereMesh::pointOnPath(const std::vector<Point> &path, double fraction, double jitter,
                                                   const EchoSphereRandom &random)
{
    Placed placed;
    if (!path.empty()) {
        double total = 0;
        for (size_t i = 1; i < path.size(); ++i)
            total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        double remaining = fraction * total;
        placed.x = path.back().x;
        placed.y = path.back().y;
        for (size_t i = 1; i < path.size(); ++i) {
            const double length = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
            // The last segment takes whatever remains, so a rounding error in the sum can't run
            // past the end.
            if (remaining <= length || i + 1 == path.size()) {
                // A segment between two equal points has no length and would divide by zero.
                const double share = length > 0 ? std::min(remaining / length, 1.0) : 0.0;
                placed.x = path[i - 1].x + (path[i].x - path[i - 1].x) * share;
                placed.y = path[i - 1].y + (path[i].y - path[i - 1].y) * share;
                break;
            }
            remaining -= length;
        }
    }
    // The square root spreads the dots evenly over the disc's area; a plain random radius would
    // crowd them at the centre.
    const double radius = jitter * std::sqrt(random());
    const double angle = meshTwoPi * random();
    placed.x += radius * std::cos(angle);
    placed.y += radius * std::sin(angle);
    placed.z = 0.6 * meshRange(random, -jitter, jitter);
    return placed;
}

EchoSphereMesh EchoSphereMesh::make(int pointCount, const EchoSphereRandom &random)
{
    EchoSphereMesh mesh;
    const int n = std::max(0, pointCount);
    mesh.vertices.reserve(size_t(n) * floatsPerDot);
    for (int j = 0; j < n; ++j) {
        // The half step keeps dots off the poles: for n = 4, y is 0.75, 0.25, -0.25 and -0.75.
        // Equal steps in y cut the sphere into bands of equal area, and the golden angle spreads
        // the dots around them.
        const double u = (j + 0.5) / n;
        const double theta = j * meshGoldenAngle;
        const double y = 1 - 2 * u;
        const double r = std::sqrt(std::max(0.0, 1 - y * y));
        const double phi = meshTwoPi * j / n;
        // The ring is a torus: phi runs once around it while theta places the dot around the tube,
        // whose radius is 0.16.
        const double major = 0.72 + 0.16 * std::cos(theta);
        const Placed tick = pointOnPath(tickOutline(), u, 0.075, random);

        // One length covers both strokes, rim first and then handle, so about 85% of the dots
        // (2.89 / 3.39) fall on the rim.
        const double s = u * magnifierLength;
        const double gamma = meshTwoPi * random();
        double mx = 0;
        double my = 0;
        double mz = 0;
        if (s < lensLength) {
            // lensLength is the full circumference, 2π * 0.46, so the rim closes just where the
            // handle takes over.
            const double beta = s / lensRadius;
            const double rho = 0.06 * std::sqrt(random());
            mx = lensCentreX + lensRadius * std::cos(beta) + rho * std::cos(gamma);
            my = lensCentreY + lensRadius * std::sin(beta) + rho * std::sin(gamma);
            mz = meshRange(random, -0.04, 0.04);
        } else {
            // handleStep * 2 is about 0.7071, the x and y part of a unit diagonal, so h is the
            // true distance along the handle, up to 0.5.
            const double h = s - lensLength;
            const double rho = 0.085 * std::sqrt(random());
            mx = handleStartX + handleStep * 2 * h + rho * std::cos(gamma);
            my = handleStartY - handleStep * 2 * h + rho * std::sin(gamma);
            mz = meshRange(random, -0.05, 0.05);
        }
        constexpr double seedSteps = double((1 << 24) - 1);
        const double seed = std::round(random() * seedSteps) / seedSteps;

        // The order is the vertex layout given at floatsPerDot; the distance pass below relies on
        // the home position being first.
        const double dot[floatsPerDot] = {r * std::cos(theta), y, r * std::sin(theta),
                                          major * std::cos(phi), major * std::sin(phi), 0.16 * std::sin(theta),
                                          tick.x, tick.y, tick.z,
                                          mx, my, mz,
                                          u, seed};
        for (double value : dot)
            mesh.vertices.push_back(float(value));
    }

    // Neighbouring indices sit at neighbouring heights on the spiral, so a window finds the nearest dots.
    const int window = std::min(n, 160);
    auto home = [&](int i) { return &mesh.vertices[size_t(i) * floatsPerDot]; };
    auto distance = [&](int a, int b) {
        const float *p = home(a);
        const float *q = home(b);
        const double dx = double(p[0]) - q[0];
        const double dy = double(p[1]) - q[1];
        const double dz = double(p[2]) - q[2];
        return dx * dx + dy * dy + dz * dz;
    };
    std::set<std::pair<int, int>> joined;
    for (int g = 0; g < n; ++g) {
        // Holds the two closest dots so far, the nearer one first, so a candidate need only beat
        // the second. Distances stay squared, which keeps their order and saves the root.
        std::pair<int, double> nearest[2] = {{-1, 0}, {-1, 0}};
        int kept = 0;
        for (int m = std::max(0, g - window); m < std::min(n, g + window); ++m) {
            if (m == g)
                continue;
            const double d = distance(g, m);
            if (kept < 2) {
                nearest[kept++] = {m, d};
                if (kept == 2 && nearest[1].second < nearest[0].second)
                    std::swap(nearest[0], nearest[1]);
            } else if (d < nearest[1].second) {
                nearest[1] = {m, d};
                if (nearest[1].second < nearest[0].second)
                    std::swap(nearest[0], nearest[1]);
            }
        }
        for (int k = 0; k < kept; ++k) {
            const int m = nearest[k].first;
            // Two dots often pick each other. Storing the pair as (smaller, larger) makes 5 to 9
            // and 9 to 5 the same entry, so the thread is added once.
            if (joined.insert({std::min(g, m), std::max(g, m)}).second) {
                mesh.lineIndices.push_back(std::uint32_t(g));
                mesh.lineIndices.push_back(std::uint32_t(m));
            }
        }
    }
    return mesh;
}

} // namespace quorvel
