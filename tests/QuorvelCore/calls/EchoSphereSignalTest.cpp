/*
 * Checks the state behind the animated sphere and the values drawn from it. EchoSphereSignal is
 * stepped with a mood, a time step and a raw level, and carries a smoothed level, a history of
 * levels, mood weights and the time in the current mood from one update to the next.
 * EchoSphereFrame turns that state, the motion and the view size into a dot count, uniforms and
 * the decision to draw threads. The tests advance the state by hand with fixed steps, so the
 * results do not depend on a real clock.
 */
#include "calls/EchoSphereFrame.h"
#include "calls/EchoSphereSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

namespace quorvel {
namespace {

constexpr double signalFrame = 1.0 / 60;

// Seconds until the mood's weight first reaches 0.98, at 60 frames a second.
double secondsToSettle(EchoSphereSignal &signal, EchoSphereMood mood)
{
    // Gives up with -1 after 599 frames, just under ten seconds. The signal is changed in place,
    // so the caller is left with the state at the moment of settling and can go on checking it.
    for (int frame = 1; frame < 600; ++frame) {
        signal.update(mood, signalFrame, 0);
        if (signal.weight(mood) >= 0.98f)
            return frame * signalFrame;
    }
    return -1;
}

TEST(EchoSphereSignalTest, RawLevelsOutsideTheRangeKeepTheLevelWithinIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float raw;
        float settlesAt;
    };
    // NaN, negative values and both infinities count as silence, while a finite value above 1 is
    // held at 1.
    for (const Case &c : {Case{nan, 0}, Case{-0.5f, 0}, Case{-inf, 0}, Case{inf, 0}, Case{7, 1}, Case{0.4f, 0.4f}}) {
        EchoSphereSignal signal;
        // Lifts the level above zero first, so that settling at 0 shows a real fall and not a
        // level that never moved.
        signal.update(EchoSphereMood::listening, 0.05, 0.8f);
        for (int i = 0; i < 200; ++i) {
            signal.update(EchoSphereMood::listening, signalFrame, c.raw);
            ASSERT_GE(signal.level, 0.0f) << c.raw;
            ASSERT_LE(signal.level, 1.0f) << c.raw;
        }
        EXPECT_NEAR(signal.level, c.settlesAt, 1e-3) << c.raw;
        // The history must stay in range too: a single NaN stored there would fail both
        // comparisons.
        for (float sample : signal.history)
            EXPECT_TRUE(sample >= 0 && sample <= 1);
    }
}

TEST(EchoSphereSignalTest, TheLevelRisesFasterThanItFalls)
{
    EchoSphereSignal rising;
    rising.update(EchoSphereMood::listening, 0.1, 1);
    // The level closes its gap exponentially, at 22 per second when rising: 0.1 s gives 1 -
    // exp(-2.2) = 0.89. Falling runs at 7 per second, so exp(-0.7) = 0.50 is still left after the
    // same time.
    EXPECT_NEAR(rising.level, 1 - std::exp(-2.2), 1e-5);

    EchoSphereSignal falling;
    falling.level = 1;
    falling.update(EchoSphereMood::listening, 0.1, 0);
    EXPECT_NEAR(falling.level, std::exp(-0.7), 1e-5);
    EXPECT_GT(rising.level, 1 - falling.level);
}

TEST(EchoSphereSignalTest, TheTickFormsFasterThanTheRingAndTheThreadsGoWithThem)
{
    EchoSphereSignal toSaved;
    // Ten seconds of listening settle the weights. The state is then copied, so both changes of
    // mood start from the same point.
    for (int i = 0; i < 600; ++i)
        toSaved.update(EchoSphereMood::listening, signalFrame, 0);
    EchoSphereSignal toThinking = toSaved;
    EXPECT_TRUE(EchoSphereFrame::drawsThreads(toSaved));

    // Times to reach 0.98 of an exponential approach, which takes ln 50 = 3.91 time constants:
    // 0.71 s fits a rate of about 5.5 per second, and 1.5 s a rate of about 2.6.
    EXPECT_NEAR(secondsToSettle(toSaved, EchoSphereMood::saved), 0.71, 0.03);
    EXPECT_NEAR(secondsToSettle(toThinking, EchoSphereMood::thinking), 1.5, 0.03);
    // Relies on secondsToSettle having left both signals in their new moods.
    EXPECT_FALSE(EchoSphereFrame::drawsThreads(toSaved));
    EXPECT_FALSE(EchoSphereFrame::drawsThreads(toThinking));
    const float sum = std::accumulate(toThinking.weights.begin(), toThinking.weights.end(), 0.0f);
    // The weights are shares of one whole and must still add up to 1 after a change of mood.
    EXPECT_NEAR(sum, 1.0f, 1e-5);
}

TEST(EchoSphereSignalTest, HistoryTakesOneSampleEvery40MillisecondsAndAtMostAFullHistory)
{
    EchoSphereSignal signal;
    signal.update(EchoSphereMood::listening, 0.1, 1);
    // Two samples of the new level, half-way to the third.
    EXPECT_EQ(signal.history[0], signal.level);
    // A step of 0.1 s holds 2.5 sample intervals of 40 ms. The level moves before the samples are
    // taken, so both hold the new value, and the remaining half interval stays in historyFraction.
    EXPECT_EQ(signal.history[1], signal.level);
    EXPECT_EQ(signal.history[2], 0.0f);
    EXPECT_NEAR(signal.historyFraction, 0.5, 1e-4);

    const float before = signal.level;
    signal.update(EchoSphereMood::listening, 0.01, 0);
    // The half interval left over is 20 ms, and 10 ms more does not complete it.
    EXPECT_EQ(signal.history[0], before) << "no sample before 40 ms";

    // Five seconds span 125 intervals, and the whole history ends up holding the final level.
    signal.update(EchoSphereMood::listening, 5, 0.3f);
    for (float sample : signal.history)
        EXPECT_EQ(sample, signal.level);
    EXPECT_GE(signal.historyFraction, 0.0f);
    EXPECT_LE(signal.historyFraction, 1.0f);
}

TEST(EchoSphereSignalTest, TimeInMoodRunsUntilTheMoodChangesAndBadStepsCountAsNone)
{
    EchoSphereSignal signal;
    signal.update(EchoSphereMood::resting, 0.5, 0);
    signal.update(EchoSphereMood::resting, 0.25, 0);
    EXPECT_DOUBLE_EQ(signal.timeInMood, 0.75);
    signal.update(EchoSphereMood::speaking, 0.25, 0);
    EXPECT_EQ(signal.lastMood, EchoSphereMood::speaking);
    // The step that changes the mood restarts the timer at 0, and its own 0.25 s is not counted.
    EXPECT_DOUBLE_EQ(signal.timeInMood, 0);

    const EchoSphereSignal before = signal;
    // A negative, infinite, NaN or zero step must leave the entire signal as it was, even though a
    // raw level of 1 comes with it.
    for (double dt : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0}) {
        EchoSphereSignal stepped = before;
        stepped.update(EchoSphereMood::speaking, dt, 1);
        EXPECT_EQ(stepped, before) << dt;
    }
}

TEST(EchoSphereFrameTest, DotCountFollowsTheSpheresSizeOnScreen)
{
    struct Case
    {
        double pixelWidth;
        double pixelHeight;
        double pointWidth;
        int dots;
    };
    // The expected counts grow with the area of the sphere, whose diameter is 0.72 of the view's
    // shorter side in points. A side of 200 points gives 144, and 2600 × (144 / 220)² = 1113 after
    // dropping the fraction. The result is kept between 700 and 2600.
    const Case cases[] = {
        {400, 400, 200, 1113},  // 200 points on a 2× display
        {611.2, 611.2, 305.6, 2600}, // a 220-point sphere
        {1000, 800, 500, 2600},
        {60, 60, 30, 700},     // the island's small sphere gets the least
        {0, 0, 0, 700},
        {200, 400, 200, 1113}, // tall: the width decides; one pixel per point
        {400, 400, 0, 1113},   // no width in points yet counts as 2×
    };
    for (const Case &c : cases)
        EXPECT_EQ(EchoSphereFrame::dotCount({c.pixelWidth, c.pixelHeight, c.pointWidth}), c.dots)
            << c.pixelWidth << "x" << c.pixelHeight << " over " << c.pointWidth;
}

// Where a model-space point lands in normalised device coordinates.
std::array<float, 2> ndcOf(const EchoUniforms &u, float x, float y, float z)
{
    // Both matrices are stored column by column, so an element sits at column × 4 + row. The
    // point's fourth coordinate is 1, which is why the last column is added unscaled.
    std::array<float, 4> eye{};
    for (int row = 0; row < 4; ++row)
        eye[size_t(row)] = u.modelView[size_t(row)] * x + u.modelView[size_t(4 + row)] * y + u.modelView[size_t(8 + row)] * z
                           + u.modelView[size_t(12 + row)];
    std::array<float, 4> clip{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            clip[size_t(row)] += u.projection[size_t(k * 4 + row)] * eye[size_t(k)];
    // Dividing by the fourth clip coordinate applies the perspective.
    return {clip[0] / clip[3], clip[1] / clip[3]};
}

TEST(EchoSphereFrameTest, UniformsCarryTheAppearanceAndKeepTheSphereInsideTallViews)
{
    EchoSphereSignal signal;
    signal.level = 0.5f;
    const EchoSphereFrame::Motion still;
    const EchoUniforms dark = EchoSphereFrame::uniforms(signal, still, {400, 400, 200}, true);
    const EchoUniforms light = EchoSphereFrame::uniforms(signal, still, {400, 400, 200}, false);
    EXPECT_FLOAT_EQ(dark.colorA[0], 0.9333f);
    EXPECT_FLOAT_EQ(light.colorB[2], 0.5020f);
    EXPECT_FLOAT_EQ(dark.p2[0], 0.3f);
    EXPECT_FLOAT_EQ(light.p2[0], 1.0f);
    EXPECT_FLOAT_EQ(dark.p2[1], 0.07f + 0.14f * 0.5f);
    EXPECT_FLOAT_EQ(light.p2[1], 0.08f + 0.08f * 0.5f);
    // 200 points at 2×: diameter 144, 0.9 of 160, times the size factor and the scale.
    EXPECT_NEAR(dark.p1[3], 0.9 * 0.95 * 2, 1e-5);
    EXPECT_NEAR(light.p1[3], 0.9 * 1.15 * 2, 1e-5);
    EXPECT_FLOAT_EQ(dark.p3[0], 3.5f);
    EXPECT_FLOAT_EQ(dark.p3[2], 1.0f);
    EXPECT_FLOAT_EQ(dark.p0[2], 1.0f) << "weight of resting";

    // This view is half as wide as it is high, so p2[2] is 0.5 and p3[0] doubles from 3.5 to 7.
    const EchoUniforms tall = EchoSphereFrame::uniforms(signal, still, {200, 400, 100}, true);
    EXPECT_FLOAT_EQ(tall.p3[0], 7.0f);
    EXPECT_FLOAT_EQ(tall.p2[2], 0.5f);
    // The sphere's widest point lands as far across a tall view as across a square one.
    EXPECT_NEAR(ndcOf(tall, 1, 0, 0)[0], ndcOf(dark, 1, 0, 0)[0], 1e-4);
    EXPECT_LT(ndcOf(dark, 1, 0, 0)[0], 1.0f);
    EXPECT_LT(ndcOf(dark, 0, 1, 0)[1], 1.0f);
    // The top leans towards the viewer and the sphere stands upright.
    EXPECT_GT(ndcOf(dark, 0, 1, 0)[1], 0.0f);
}

TEST(EchoSphereFrameTest, ReducedMotionSlowsTheClockAndStopsTheSpin)
{
    EchoSphereFrame::Motion moving;
    EchoSphereFrame::Motion reduced;
    moving.advance(0.05, 1, false);
    reduced.advance(0.05, 1, true);
    // Normal motion takes the full step, while reduced motion lets the clock run at 0.35 of the
    // speed, here 0.0175 s, and leaves the spin at 0.
    EXPECT_FLOAT_EQ(moving.time, 0.05f);
    EXPECT_NEAR(moving.spin, 0.05 * 0.23, 1e-6);
    EXPECT_FLOAT_EQ(reduced.time, 0.35f * 0.05f);
    EXPECT_FLOAT_EQ(reduced.spin, 0);
}

TEST(EchoSphereMoodTest, RawValuesBeyondTheCasesGiveNone)
{
    // Raw value 0 is a real mood, so it must not be confused with the empty answer given for 6 and
    // -1.
    EXPECT_EQ(echoSphereMoodFromRaw(0), EchoSphereMood::resting);
    EXPECT_EQ(echoSphereMoodFromRaw(5), EchoSphereMood::saved);
    EXPECT_FALSE(echoSphereMoodFromRaw(6));
    EXPECT_FALSE(echoSphereMoodFromRaw(-1));
}

} // namespace
} // namespace quorvel
