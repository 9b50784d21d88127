/*
 * Checks the invented speech level that EchoSphereSyntheticVoice gives for a rising clock time.
 * The voice alternates between gaps and syllables, drawing each length and peak from a random
 * source, so the tests pass a constant source to make every draw predictable. They step time
 * forward by calling level until inSyllable changes, then read the duration and peak just drawn.
 */
#include "calls/EchoSphereSyntheticVoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

EchoSphereRandom constantRandom(double value)
{
    return [value] { return value; };
}

TEST(EchoSphereSyntheticVoiceTest, TheFirstCallIsSilentAndALongPauseCountsAsATenthOfASecond)
{
    for (EchoSphereSyntheticVoice::Style style : {EchoSphereSyntheticVoice::Style::person, EchoSphereSyntheticVoice::Style::agent}) {
        EchoSphereSyntheticVoice voice(style, echoSphereSeededRandom(5));
        // The first call only fixes the starting time, so even a large clock value adds nothing to
        // elapsed.
        EXPECT_EQ(voice.level(1000), 0.0f);
        EXPECT_EQ(voice.elapsed(), 0.0);
        EXPECT_EQ(voice.level(1010), 0.0f) << "still in the first 0.3 s gap";
        EXPECT_DOUBLE_EQ(voice.elapsed(), 0.1);
        voice.level(1009); // time going back counts as none
        EXPECT_DOUBLE_EQ(voice.elapsed(), 0.1);
    }
}

TEST(EchoSphereSyntheticVoiceTest, ASyllableIsABumpFromSilenceToJitterTimesPeak)
{
    EchoSphereSyntheticVoice voice(EchoSphereSyntheticVoice::Style::agent, constantRandom(0.5));
    double t = 0;
    voice.level(t);
    while (!voice.inSyllable())
        voice.level(t += 0.1);
    // A draw of 0.5 lands in the middle of the agent's ranges: 0.13 + 0.5 × 0.09 = 0.175 s, and a
    // peak of 0.5 + 0.5 × 0.32 = 0.66.
    EXPECT_DOUBLE_EQ(voice.duration(), 0.175);
    EXPECT_FLOAT_EQ(voice.peak(), 0.66f);
    EXPECT_EQ(voice.level(t), 0.0f) << "starts silent";
    const float middle = voice.level(t += voice.duration() / 2);
    EXPECT_NEAR(middle, voice.jitter() * voice.peak(), 1e-5);
    // Now 0.5 + 0.45 = 0.95 of the way through the syllable, where the bump is almost over.
    const float late = voice.level(t += voice.duration() * 0.45);
    EXPECT_GT(late, 0.0f);
    EXPECT_LT(late, middle);
    EXPECT_EQ(voice.level(t += voice.duration()), 0.0f) << "a gap follows";
    EXPECT_FALSE(voice.inSyllable());
}

TEST(EchoSphereSyntheticVoiceTest, EachStyleDrawsItsOwnSyllablesAndGaps)
{
    struct Case
    {
        EchoSphereSyntheticVoice::Style style;
        double random;
        double syllable;
        float peak;
        double gap;
    };
    using Style = EchoSphereSyntheticVoice::Style;
    // A draw of 0.12 separates the styles: the agent gets a short gap of 0.04 + 0.12 × 0.08 =
    // 0.0496 s, while the person still pauses for 0.35 + 0.12 × 0.6 = 0.422 s.
    const Case cases[] = {
        {Style::agent, 0.0, 0.13, 0.5f, 0.35},   // below the pause chance: a pause
        {Style::person, 0.0, 0.09, 0.35f, 0.35},
        {Style::agent, 1.0, 0.22, 0.82f, 0.12},  // never a pause: the longest short gap
        {Style::person, 1.0, 0.27, 1.0f, 0.12},
        {Style::agent, 0.12, 0.13 + 0.12 * 0.09, 0.5f + 0.12f * 0.32f, 0.04 + 0.12 * 0.08},
        {Style::person, 0.12, 0.09 + 0.12 * 0.18, 0.35f + 0.12f * 0.65f, 0.35 + 0.12 * 0.6},
    };
    for (const Case &c : cases) {
        EchoSphereSyntheticVoice voice(c.style, constantRandom(c.random));
        double t = 0;
        voice.level(t);
        // Steps of 0.05 s are shorter than the shortest syllable, 0.09 s, so the loop cannot step
        // over one.
        while (!voice.inSyllable())
            voice.level(t += 0.05);
        EXPECT_NEAR(voice.duration(), c.syllable, 1e-9) << c.random;
        EXPECT_NEAR(voice.peak(), c.peak, 1e-6) << c.random;
        while (voice.inSyllable())
            voice.level(t += 0.05);
        // Once the syllable has ended, duration holds the length of the gap that follows it.
        EXPECT_NEAR(voice.duration(), c.gap, 1e-9) << c.random;
    }
}

} // namespace
} // namespace quorvel
