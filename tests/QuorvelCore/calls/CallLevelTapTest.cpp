/*
 * Checks how CallLevelTap turns a buffer of PCM samples into a level from 0 to 1 and stores it for
 * one side of a call. The parameterised test runs each buffer through levelOf and then through
 * render, which writes to a shared CallAudioLevels. The remaining tests check that the two sides
 * stay apart and that render does not allocate memory.
 */
#include "calls/CallLevelTap.h"

#include "../support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace quorvel {
namespace {

std::vector<float> callSquareRms(qsizetype frames, float rms)
{
    // A square wave of ±rms has exactly that rms.
    std::vector<float> samples(static_cast<size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i)
        samples[size_t(i)] = i % 2 ? rms : -rms;
    return samples;
}

// A 440 Hz tone at 16000 samples a second. The 1600 frames used below hold exactly 44 periods, so
// the rms is that of a full sine, about 0.707 or -3 dB.
std::vector<float> callFullScaleSine(qsizetype frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i)
        samples[size_t(i)] = float(std::sin(2 * std::numbers::pi * 440 * double(i) / 16000));
    return samples;
}

// One buffer and the level expected from it. Only the vector that matches the format is filled,
// and an empty level means that the buffer must yield none.
struct CallLevelCase
{
    // GoogleTest uses this as the end of the test's name, so it must be unique and hold only
    // letters, digits or underscores.
    const char *name;
    std::vector<float> floats;
    std::vector<std::int16_t> ints;
    int channels;
    PcmSampleFormat format;
    std::optional<float> level;
};

class CallLevelTapLevels : public testing::TestWithParam<CallLevelCase>
{
};

TEST_P(CallLevelTapLevels, MeasuresTheFirstChannel)
{
    const CallLevelCase &c = GetParam();
    // Every format except int16 takes the float vector, so the unknown format arrives with 64 real
    // samples and is refused for its format, not for lack of data.
    const void *data = c.format == PcmSampleFormat::int16 ? static_cast<const void *>(c.ints.data()) : c.floats.data();
    const qsizetype samples = qsizetype(c.format == PcmSampleFormat::int16 ? c.ints.size() : c.floats.size());
    // The view counts frames, not samples: 1024 interleaved stereo samples make 512 frames.
    const PcmBufferView buffer{data, samples / c.channels, c.channels, c.format};

    const std::optional<float> level = CallLevelTap::levelOf(buffer);
    ASSERT_EQ(level.has_value(), c.level.has_value());
    if (c.level)
        EXPECT_NEAR(*level, *c.level, 0.01F);

    // A buffer without a level leaves the stored one alone.
    auto levels = std::make_shared<CallAudioLevels>();
    // No case expects a level of 0.5, so this start value shows whether render wrote to the store.
    levels->setUser(0.5F);
    CallLevelTap(levels, CallLevelTap::Side::user).render(buffer);
    EXPECT_NEAR(levels->user(), c.level.value_or(0.5F), 0.01F);
    EXPECT_EQ(levels->agent(), 0.0F);
}

std::vector<std::int16_t> callIntSquare(qsizetype frames, std::int16_t amplitude)
{
    std::vector<std::int16_t> samples(static_cast<size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i)
        samples[size_t(i)] = i % 2 ? amplitude : std::int16_t(-amplitude);
    return samples;
}

// Interleaves a ±0.1 square on the left with silence on the right. Averaging the two channels
// would halve the rms to 0.05, about -26 dB, and miss the expected 0.75.
std::vector<float> callStereoLeftOnly(qsizetype frames)
{
    std::vector<float> samples;
    for (qsizetype i = 0; i < frames; ++i) {
        samples.push_back(i % 2 ? 0.1F : -0.1F);
        samples.push_back(0);
    }
    return samples;
}

// The expected values fit a straight line in decibels, from 0 at -50 dB to 1 at -10 dB: -40 dB
// gives 10 / 40 = 0.25 and -20 dB gives 30 / 40 = 0.75. The sine at -3 dB lies beyond the end and
// is held at 1.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CallLevelTapLevels,
    testing::Values(CallLevelCase{"Silence", std::vector<float>(512, 0.0F), {}, 1, PcmSampleFormat::float32, 0.0F},
                    CallLevelCase{"Rms001IsMinus40Db", callSquareRms(512, 0.01F), {}, 1, PcmSampleFormat::float32, 0.25F},
                    CallLevelCase{"Rms01IsMinus20Db", callSquareRms(512, 0.1F), {}, 1, PcmSampleFormat::float32, 0.75F},
                    CallLevelCase{"FullScaleSine", callFullScaleSine(1600), {}, 1, PcmSampleFormat::float32, 1.0F},
                    // 3277 / 32768 is an rms of 0.1.
                    CallLevelCase{"Int16Samples", {}, callIntSquare(512, 3277), 1, PcmSampleFormat::int16, 0.75F},
                    CallLevelCase{"EmptyBuffer", {}, {}, 1, PcmSampleFormat::float32, std::nullopt},
                    CallLevelCase{"UnknownFormat", std::vector<float>(64, 0.5F), {}, 1, PcmSampleFormat::none, std::nullopt},
                    CallLevelCase{"FirstChannelOnly", callStereoLeftOnly(512), {}, 2, PcmSampleFormat::float32, 0.75F}),
    [](const testing::TestParamInfo<CallLevelCase> &info) { return std::string(info.param.name); });

TEST(CallLevelTapTest, EachSideWritesItsOwnLevel)
{
    auto levels = std::make_shared<CallAudioLevels>();
    const std::vector<float> loud = callSquareRms(256, 0.1F);
    CallLevelTap(levels, CallLevelTap::Side::agent).render({loud.data(), 256, 1, PcmSampleFormat::float32});
    EXPECT_NEAR(levels->agent(), 0.75F, 0.01F);
    EXPECT_EQ(levels->user(), 0.0F);
    levels->reset();
    EXPECT_EQ(levels->agent(), 0.0F);
}

TEST(CallLevelTapTest, RenderAllocatesNothing)
{
    auto levels = std::make_shared<CallAudioLevels>();
    CallLevelTap tap(levels, CallLevelTap::Side::user);
    const std::vector<float> floats = callFullScaleSine(1024);
    const std::vector<std::int16_t> ints = callIntSquare(1024, 3277);

    // The tap and both sample vectors exist before counting starts, so their own allocations stay
    // out of the window.
    test::startCountingAllocations();
    // The counter itself works: one allocation inside the window is seen.
    delete new int(1);
    const int probe = test::stopCountingAllocations();
    test::startCountingAllocations();
    for (int i = 0; i < 50; ++i) {
        tap.render({floats.data(), 1024, 1, PcmSampleFormat::float32});
        // The 1024 integers are read as 512 stereo frames, which takes render through the int16
        // format and a second channel as well.
        tap.render({ints.data(), 512, 2, PcmSampleFormat::int16});
    }
    const int counted = test::stopCountingAllocations();
    // Both counts are checked only after counting has stopped, so nothing that the assertions
    // allocate can be counted.
    EXPECT_EQ(probe, 1);
    EXPECT_EQ(counted, 0);
}

} // namespace
} // namespace quorvel
