/*
 * Checks the dots and threads that EchoSphereMesh::make produces for a given count and random
 * source. Each dot is a run of floats holding its place in several shapes, and the threads are
 * pairs of dot indices. The tests rebuild the expected geometry by hand, on the sphere, the tick
 * and the magnifier, and use seeded random sources so that each run sees the same mesh. The last
 * test checks pointOnPath, which places a point at a fraction of an outline's length.
 */
#include "calls/EchoSphereMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace quorvel {
namespace {

constexpr int meshStride = EchoSphereMesh::floatsPerDot;

// Points at the first float of a dot. The tests read floats 0 to 2 as the home on the sphere, 6
// and 7 as the place on the tick, 9 to 11 as the place on the magnifier, 12 as the position along
// the stroke and 13 as random jitter. The pointer leads into the mesh's own vector, so the mesh
// must outlive it.
const float *dotOf(const EchoSphereMesh &mesh, int index)
{
    return &mesh.vertices[size_t(index) * meshStride];
}

TEST(EchoSphereMeshTest, NoDotsAndOneDotHaveNoThreads)
{
    const EchoSphereRandom random = echoSphereSeededRandom(1);
    // A negative count gives an empty mesh, just as zero does.
    for (int count : {-3, 0, 1}) {
        const EchoSphereMesh mesh = EchoSphereMesh::make(count, random);
        EXPECT_EQ(mesh.dotCount(), std::max(0, count)) << count;
        EXPECT_EQ(mesh.vertices.size(), size_t(std::max(0, count) * meshStride)) << count;
        EXPECT_TRUE(mesh.lineIndices.empty()) << count;
    }
    // A single dot sits in the middle of the spiral: its home is the equator.
    const EchoSphereMesh one = EchoSphereMesh::make(1, random);
    EXPECT_FLOAT_EQ(dotOf(one, 0)[1], 0.0f);
    EXPECT_FLOAT_EQ(dotOf(one, 0)[12], 0.5f);
}

TEST(EchoSphereMeshTest, HomesSpiralFromPoleToPoleInStrokeOrder)
{
    for (int n : {7, 700, 2600}) {
        const EchoSphereMesh mesh = EchoSphereMesh::make(n, echoSphereSeededRandom(n));
        ASSERT_EQ(mesh.dotCount(), n);
        for (int j = 0; j < n; ++j) {
            const float *dot = dotOf(mesh, j);
            EXPECT_NEAR(std::sqrt(dot[0] * dot[0] + dot[1] * dot[1] + dot[2] * dot[2]), 1.0, 1e-5) << n << " dot " << j;
            // Each dot stands in the middle of its share of the stroke, so the values never reach
            // 0 or 1: with n = 7 they run from 0.5 / 7 = 0.071 to 0.929.
            EXPECT_NEAR(dot[12], (j + 0.5) / n, 1e-6);
            EXPECT_GE(dot[13], 0.0f);
            EXPECT_LE(dot[13], 1.0f);
        }
        // The first and last homes stop 1 / n short of the poles in height: for n = 7 the first is
        // at 0.857.
        EXPECT_NEAR(dotOf(mesh, 0)[1], 1 - 1.0 / n, 1e-6) << n;
        EXPECT_NEAR(dotOf(mesh, n - 1)[1], -(1 - 1.0 / n), 1e-6) << n;
        EXPECT_NEAR(dotOf(mesh, 0)[12], 0.5 / n, 1e-7);
        EXPECT_NEAR(dotOf(mesh, n - 1)[12], 1 - 0.5 / n, 1e-6);
        // With 7 dots the first one already stands 7 percent along the stroke, too far from its
        // end for the checks below.
        if (n < 700)
            continue;
        // The first tick dot sits near the stroke's left end, the last near its upper right end.
        EXPECT_NEAR(dotOf(mesh, 0)[6], -0.62, 0.1);
        EXPECT_NEAR(dotOf(mesh, n - 1)[6], 0.66, 0.1);
        EXPECT_NEAR(dotOf(mesh, n - 1)[7], 0.5, 0.1);
    }
}

TEST(EchoSphereMeshTest, MagnifierDotsLieOnTheLensThenAlongTheHandle)
{
    const int n = 2600;
    const EchoSphereMesh mesh = EchoSphereMesh::make(n, echoSphereSeededRandom(7));
    int lastLens = -1;
    for (int j = 0; j < n; ++j) {
        const float *dot = dotOf(mesh, j);
        // Distance of the dot along the whole magnifier outline, lens first and handle after it.
        // Comparing it with lensLength tells which of the two parts the dot must lie on.
        const double s = (j + 0.5) / n * EchoSphereMesh::magnifierLength;
        // The lens is a circle of radius 0.46 around (-0.14, 0.14), and dots may stray up to 0.06
        // from it.
        const double fromCentre = std::hypot(dot[9] + 0.14, dot[10] - 0.14);
        if (s < EchoSphereMesh::lensLength) {
            lastLens = j;
            EXPECT_NEAR(fromCentre, 0.46, 0.06 + 1e-5) << j;
            EXPECT_LE(std::abs(dot[11]), 0.04f + 1e-6f);
        } else {
            // Along the lower-right diagonal, 0.5 to 1.0 from the lens centre, at most 0.085 off it.
            const double along = ((dot[9] + 0.14) - (dot[10] - 0.14)) / std::sqrt(2.0);
            const double across = ((dot[9] + 0.14) + (dot[10] - 0.14)) / std::sqrt(2.0);
            EXPECT_GE(along, 0.5 - 0.085 - 1e-5) << j;
            EXPECT_LE(along, 1.0 + 0.085 + 1e-5) << j;
            EXPECT_LE(std::abs(across), 0.085 + 1e-5) << j;
            EXPECT_LE(std::abs(dot[11]), 0.05f + 1e-6f);
        }
    }
    // Both parts must have received dots. This also keeps lastLens + 1 a valid index below.
    ASSERT_GT(lastLens, 0);
    ASSERT_LT(lastLens, n - 1);
    // Just below the boundary the lens closes near its start angle 0; just above, the handle begins.
    const float *lensEnd = dotOf(mesh, lastLens);
    // Angle 0 on the lens is the centre moved right by the radius: -0.14 + 0.46 = 0.32, at height
    // 0.14.
    EXPECT_NEAR(std::hypot(lensEnd[9] - 0.32, lensEnd[10] - 0.14), 0.0, 0.06 + 0.01);
    const float *handleStart = dotOf(mesh, lastLens + 1);
    // The handle begins 0.5 from the lens centre along the diagonal, which is 0.35355 on each
    // axis: -0.14 + 0.35355 = 0.21355 and 0.14 - 0.35355 = -0.21355.
    EXPECT_NEAR(std::hypot(handleStart[9] - 0.21355339, handleStart[10] + 0.21355339), 0.0, 0.085 + 0.01);
}

TEST(EchoSphereMeshTest, TheSameCountGivesTheSameShapesWithFreshJitter)
{
    const EchoSphereMesh first = EchoSphereMesh::make(900, echoSphereSeededRandom(1));
    const EchoSphereMesh second = EchoSphereMesh::make(900, echoSphereSeededRandom(2));
    const EchoSphereMesh again = EchoSphereMesh::make(900, echoSphereSeededRandom(1));
    EXPECT_EQ(first.vertices, again.vertices);
    int differentSeeds = 0;
    for (int j = 0; j < 900; ++j) {
        const float *a = dotOf(first, j);
        const float *b = dotOf(second, j);
        // These floats must match exactly between seeds, so the random source may not reach them.
        for (int k : {0, 1, 2, 3, 4, 5, 12})
            EXPECT_EQ(a[k], b[k]) << j << " float " << k;
        differentSeeds += a[13] != b[13];
    }
    // Two seeds may now and then draw the same jitter, so a few equal values out of 900 are
    // allowed.
    EXPECT_GT(differentSeeds, 890);
    EXPECT_EQ(first.lineIndices, second.lineIndices);
}

TEST(EchoSphereMeshTest, ThreadsJoinNearNeighboursOnceEach)
{
    for (int n : {2, 3, 700, 2600}) {
        const EchoSphereMesh mesh = EchoSphereMesh::make(n, echoSphereSeededRandom(3));
        ASSERT_EQ(mesh.lineIndices.size() % 2, 0u);
        std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
        std::vector<int> threadsPerDot(size_t(n), 0);
        for (size_t i = 0; i < mesh.lineIndices.size(); i += 2) {
            const std::uint32_t a = mesh.lineIndices[i];
            const std::uint32_t b = mesh.lineIndices[i + 1];
            ASSERT_LT(a, std::uint32_t(n));
            ASSERT_LT(b, std::uint32_t(n));
            EXPECT_NE(a, b) << n;
            // The smaller index goes first in the set, so a thread stored as a-b and again as b-a
            // counts as a duplicate.
            EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second) << n << ": " << a << "-" << b << " twice";
            ++threadsPerDot[a];
            ++threadsPerDot[b];
            // For very small counts the bound below says nothing: with n = 2 it is about 7.5,
            // while no two points on the unit sphere are more than 2 apart. With n = 700 it is
            // about 0.4.
            if (n >= 700) {
                const float *p = dotOf(mesh, int(a));
                const float *q = dotOf(mesh, int(b));
                // Neighbours on a sphere of n even dots lie about sqrt(4π/n) apart.
                EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 3 * std::sqrt(4 * 3.14159 / n));
            }
        }
        for (int count : threadsPerDot)
            EXPECT_GE(count, 1) << n;
        // Every dot keeps two neighbours (one when there is only one other): at most 2n threads.
        EXPECT_LE(pairs.size(), size_t(2 * n));
    }
    // Each of two dots has the other as its nearest neighbour, and the shared thread is stored
    // once.
    EXPECT_EQ(EchoSphereMesh::make(2, echoSphereSeededRandom(3)).lineIndices, (std::vector<std::uint32_t>{0, 1}));
}

TEST(EchoSphereMeshTest, PointOnPathWalksTheOutlineByLength)
{
    // The outline is 3 + 1 = 4 long. A fraction of 0.5 is 2 along the first leg, and 0.875 is 3.5,
    // half-way up the second. A fraction above 1 stays at the end.
    const std::vector<EchoSphereMesh::Point> path{{0, 0}, {3, 0}, {3, 1}};
    // A constant 0 leaves x and y exactly on the path and puts the depth at the bottom of its
    // band.
    const EchoSphereRandom still = [] { return 0.0; };
    struct Case
    {
        double fraction;
        double x;
        double y;
    };
    for (const Case &c : {Case{0, 0, 0}, Case{0.5, 2, 0}, Case{0.875, 3, 0.5}, Case{1, 3, 1}, Case{1.5, 3, 1}}) {
        const EchoSphereMesh::Placed placed = EchoSphereMesh::pointOnPath(path, c.fraction, 0.2, still);
        EXPECT_NEAR(placed.x, c.x, 1e-9) << c.fraction;
        EXPECT_NEAR(placed.y, c.y, 1e-9) << c.fraction;
        // The lowest depth of the band: 0.6 × −0.2.
        EXPECT_NEAR(placed.z, -0.12, 1e-9);
    }
}

} // namespace
} // namespace quorvel
