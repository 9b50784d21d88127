/*
 * Checks the focus loops in two forms: as samples straight from makeFocusLoops() and as the WAV
 * files in QUORVEL_FOCUS_LOOP_DIR. The samples are interleaved stereo, so neighbours in one
 * channel lie two entries apart. The first test compares the jump at the loop point with the jumps
 * inside the loop, and the second reads the fields of each file's header.
 */
#include "FocusLoopSynth.h"
#include "FocusMusicMode.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvel {
namespace {

// The largest step between neighbouring samples of a channel inside the loop.
int largestStep(const std::vector<std::int16_t> &samples, int channel)
{
    int largest = 0;
    // Starts at the second frame, index 2 or 3 depending on the channel, so that i - 2 stays
    // inside the vector.
    for (size_t i = 2 + channel; i < samples.size(); i += 2)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 2]));
    return largest;
}

TEST(FocusLoopSynthTest, EveryLoopRunsOnFromItsLastSampleIntoItsFirst)
{
    const std::vector<FocusLoop> loops = makeFocusLoops(1);
    ASSERT_EQ(loops.size(), 6u);
    for (const FocusLoop &loop : loops) {
        SCOPED_TRACE(loop.resourceName);
        ASSERT_EQ(loop.samples.size(), size_t(2 * focusLoopSampleRate));
        for (int channel : {0, 1}) {
            // The last frame holds the final two entries: with 96000 samples, channel 0 is at
            // 95998 and channel 1 at 95999.
            const int wrap = std::abs(loop.samples[channel] - loop.samples[loop.samples.size() - 2 + channel]);
            // The step across the loop point is no larger than the steps the sound makes anyway.
            EXPECT_LE(wrap, largestStep(loop.samples, channel)) << "channel " << channel;
            // A silent loop would pass the check above with 0 against 0, so some real movement is
            // required too.
            EXPECT_GT(largestStep(loop.samples, channel), 50) << "channel " << channel << " is silent";
        }
    }
}

TEST(FocusLoopSynthTest, TheBuildWritesEveryModesLoopAsTenSecondsOf48kHzStereo)
{
    for (FocusMusicMode mode : allFocusMusicModes()) {
        const std::optional<QString> name = focusMusicModeResourceName(mode);
        if (!name)
            continue;
        SCOPED_TRACE(name->toStdString());
        QFile file(QStringLiteral(QUORVEL_FOCUS_LOOP_DIR "/") + *name + QStringLiteral(".wav"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(44);
        ASSERT_EQ(head.size(), 44);
        EXPECT_EQ(head.left(4), QByteArrayLiteral("RIFF"));
        EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 20), 1); // PCM
        EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 22), 2);
        EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 24), 48000u);
        EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 34), 16);
        // The data size in bytes: 10 s of 48000 frames, each with two samples of 2 bytes, makes
        // 1920000.
        EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 40), 10u * 48000u * 4u);
    }
}

} // namespace
} // namespace quorvel
