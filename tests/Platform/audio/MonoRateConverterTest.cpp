/*
 * Takes the mono rate converter through its cases: equal rates, differing rates, and an input rate
 * that changes midway. Test tones go in block by block, and what comes out is judged by sample
 * count, measured frequency or the identity of the buffer. A resampling converter keeps some
 * samples back, so a complete result is the converted blocks followed by the tail from finish() or
 * setInputRate().
 */
#include "AudioSignals.h"

#include "audio/MonoRateConverter.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

MonoAudioBuffer toneBuffer(double rate, double seconds, double frequency = 440)
{
    MonoAudioBuffer buffer;
    buffer.sampleRate = rate;
    buffer.samples = test::sine(frequency, seconds, int(rate));
    buffer.frameCapacity = buffer.samples.size();
    return buffer;
}

} // namespace

TEST(MonoRateConverterTest, EqualRatesPassTheVeryBuffer)
{
    MonoRateConverter converter(48000, 48000);
    EXPECT_FALSE(converter.hasConverter());
    const MonoAudioBuffer input = toneBuffer(48000, 0.1);
    const auto output = converter.convert(input);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->samples.constData(), input.samples.constData()) << "no copy is made";
    EXPECT_EQ(converter.finish(), std::nullopt);
}

TEST(MonoRateConverterTest, ConvertsAndHandsBackTheHeldTailOnce)
{
    // The capacity is the converted length plus 2048 frames of headroom: 4410 * 48000 / 44100 =
    // 4800, then 6848 in all.
    EXPECT_EQ(MonoRateConverter::outputCapacity(4410, 48000, 44100), 4800 + 2048);
    MonoRateConverter converter(48000, 44100);
    ASSERT_TRUE(converter.hasConverter());

    QList<float> all;
    for (int i = 0; i < 10; ++i) {
        const auto output = converter.convert(toneBuffer(44100, 0.1));
        if (output) {
            EXPECT_EQ(output->sampleRate, 48000);
            EXPECT_EQ(output->frameCapacity, 4800 + 2048);
            all += output->samples;
        }
    }
    const auto tail = converter.finish();
    ASSERT_TRUE(tail) << "the converter holds samples back until it is drained";
    all += tail->samples;
    EXPECT_EQ(converter.finish(), std::nullopt);
    // Ten blocks of 0.1 s make one second, so 48000 samples are due, give or take 0.1 %. Without
    // the tail the sum would fall short.
    EXPECT_NEAR(double(all.size()), 48000.0, 48.0);
    EXPECT_NEAR(test::toneFrequency(all, 48000), 440.0, 440.0 * 0.02);

    // After a drain the converter takes input again.
    EXPECT_TRUE(converter.convert(toneBuffer(44100, 0.1)));
}

TEST(MonoRateConverterTest, RateChangeDrainsTheOldConverter)
{
    MonoRateConverter converter(48000, 44100);
    // Setting the rate already in use keeps the converter and drains nothing.
    EXPECT_EQ(converter.setInputRate(44100), std::nullopt);
    EXPECT_TRUE(converter.hasConverter());

    converter.convert(toneBuffer(44100, 0.1));
    // 48000 is also the output rate, so the old converter gives up its tail and no new one
    // replaces it.
    const auto tail = converter.setInputRate(48000);
    ASSERT_TRUE(tail);
    EXPECT_FALSE(tail->samples.isEmpty());
    EXPECT_EQ(converter.inputRate(), 48000);
    EXPECT_FALSE(converter.hasConverter());
    const MonoAudioBuffer same = toneBuffer(48000, 0.05);
    EXPECT_EQ(converter.convert(same)->samples.constData(), same.samples.constData());

    // And back to a different rate: a new converter, nothing to drain from none.
    EXPECT_EQ(converter.setInputRate(16000), std::nullopt);
    EXPECT_TRUE(converter.hasConverter());
    const auto upsampled = converter.convert(toneBuffer(16000, 0.5));
    ASSERT_TRUE(upsampled);
    // Half a second is 8000 samples in and 24000 out; the lower bound leaves room for the tail
    // still held.
    EXPECT_GT(upsampled->samples.size(), 20000);
}
