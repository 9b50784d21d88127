/*
 * Drives an EchoSphereRenderer by hand, without a window: the tests call advanceFrame() themselves
 * and read back what the sphere holds. Two tests follow a capture hook, which can be replaced,
 * taken out, answered without a picture, or answered when the sphere is destroyed. The last one
 * supplies the clock and the level through lambdas over local variables, then reads signal() and
 * mood() as those variables change.
 */
#include "EchoSphereRenderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// A capture request outside a drawable frame: answered at once with no picture, exactly once.
TEST(EchoSphereRendererTest, ACaptureWithoutAWindowGetsNoPictureOnce)
{
    EchoSphereRenderer sphere;
    std::vector<bool> answers;
    sphere.setCaptureNextFrame([&](std::optional<QImage> image) { answers.push_back(image.has_value()); });
    EXPECT_FALSE(sphere.canDraw());
    sphere.advanceFrame();
    sphere.advanceFrame();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(EchoSphereRendererTest, ANewRequestReplacesAnUntakenOneAndAPendingOneIsAnsweredAtTheEnd)
{
    int first = 0;
    int second = 0;
    {
        EchoSphereRenderer sphere;
        sphere.setCaptureNextFrame([&](std::optional<QImage>) { ++first; });
        // Replacing drops the first hook without calling it, which is why first is still 0 at the
        // end.
        sphere.setCaptureNextFrame([&](std::optional<QImage>) { ++second; });
        EchoSphereRenderer::CaptureHook taken = sphere.takeCaptureNextFrame();
        ASSERT_TRUE(taken);
        EXPECT_FALSE(sphere.takeCaptureNextFrame());
        // Taking emptied the slot, so the hook is put back to give the destructor a request to
        // answer at the closing brace.
        sphere.setCaptureNextFrame(std::move(taken));
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "the sphere going away answers the request it still holds";
}

TEST(EchoSphereRendererTest, EachFrameReadsTheLevelOnceAndKeepsItInRange)
{
    EchoSphereRenderer sphere;
    double now = 0;
    sphere.setFrameClock([&] { return now; });
    int reads = 0;
    float raw = std::numeric_limits<float>::quiet_NaN();
    sphere.setLevelProvider([&] {
        ++reads;
        return raw;
    });
    sphere.setMoodText(u"listening"_s);
    EXPECT_EQ(sphere.mood(), EchoSphereMood::listening);
    // The order matters: 9.0 comes last, so the level has 20 frames, a third of a second, to climb
    // above the 0.9 checked after the loop.
    for (float value : {std::numeric_limits<float>::quiet_NaN(), -3.0f, 9.0f}) {
        raw = value;
        for (int i = 0; i < 20; ++i) {
            now += 1.0 / 60;
            sphere.advanceFrame();
            ASSERT_GE(sphere.signal().level, 0.0f);
            ASSERT_LE(sphere.signal().level, 1.0f);
        }
    }
    // 3 values times 20 frames is 60 frames, so one read per advanceFrame().
    EXPECT_EQ(reads, 60);
    EXPECT_GT(sphere.signal().level, 0.9f);

    // A long pause between frames (the view was hidden) moves the sphere on by at most 0.05 s.
    const double before = sphere.signal().timeInMood;
    now += 30;
    sphere.advanceFrame();
    EXPECT_NEAR(sphere.signal().timeInMood - before, 0.05, 1e-9);

    // An unknown text falls back to resting; it does not leave the listening mood in place.
    sphere.setMoodText(u"no such mood"_s);
    EXPECT_EQ(sphere.mood(), EchoSphereMood::resting);
}

} // namespace
} // namespace quorvel
