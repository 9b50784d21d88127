/*
 * Feeds hand-built audio buffers to a SpikeCaptureState and checks the mono cycles, peaks,
 * callback counts and error lines that come out. KeptCycles replaces the recording file and stores
 * into a vector owned by the test, so the cycles stay readable after the state has taken over the
 * file object. The clock is manual, which makes the callback times exact.
 */
#include "SpikeCaptureState.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;

namespace {

// Keeps every cycle it is given; refuses while told to.
class KeptCycles final : public SpikeRecordingFile
{
public:
    // Both pointers are borrowed: the vector and the flag have to outlive this object, which the
    // capture state owns through a unique_ptr.
    explicit KeptCycles(std::vector<std::vector<float>> *cycles, bool *refuse)
        : m_cycles(cycles)
        , m_refuse(refuse)
    {
    }
    bool write(const float *samples, qsizetype frames, QString *error) override
    {
        if (*m_refuse) {
            *error = QStringLiteral("disk full");
            return false;
        }
        m_cycles->emplace_back(samples, samples + frames);
        return true;
    }

private:
    std::vector<std::vector<float>> *m_cycles;
    bool *m_refuse;
};

CaptureBuffer bufferOf(const std::vector<float> &samples, int channels)
{
    // The size is in bytes: four floats in two channels are 16 bytes, hence two frames. The result
    // only points into the vector, so the vector must stay alive until handleInput has run.
    return {samples.data(), qsizetype(samples.size() * sizeof(float)), channels};
}

class SpikeCaptureStateTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    std::vector<std::vector<float>> written;
    bool refuse = false;
    QStringList errorLines;
    // Declared last, so it is built after the members it is given and destroyed before them.
    SpikeCaptureState state{std::make_unique<KeptCycles>(&written, &refuse), clock,
                            [this](const QString &line) { errorLines << line; }};
};

} // namespace

TEST_F(SpikeCaptureStateTest, StreamsAreAveragedAcrossChannelsSummedThenClampedWithPeaksTakenBefore)
{
    // The microphone at 0.5 and 0.25, the system audio's two channels averaging 0.75 and -0.125.
    const std::vector<float> microphone{0.5f, 0.25f};
    const std::vector<float> system{1.0f, 0.5f, -0.25f, 0.0f};
    const CaptureBuffer buffers[] = {bufferOf(microphone, 1), bufferOf(system, 2)};
    state.handleInput(buffers);

    ASSERT_EQ(written.size(), 1u);
    // 0.5 + 0.75 clamps to 1.0; 0.25 - 0.125 stays.
    EXPECT_EQ(written[0], (std::vector<float>{1.0f, 0.125f}));
    const SpikeCaptureState::FramesAndPeaks outcome = state.framesAndPeaks();
    EXPECT_EQ(outcome.frames, 2);
    // A stream's peak is taken after its channels are averaged but before the sum: the system
    // audio gives (1.0 + 0.5) / 2 = 0.75, not its louder channel's 1.0.
    EXPECT_EQ(outcome.peaks, (QList<float>{0.5f, 0.75f}));

    // A loud cycle: the sum is clamped, each stream's peak is not.
    const std::vector<float> loud{1.5f, -2.0f};
    const CaptureBuffer loudBuffers[] = {bufferOf(loud, 1), bufferOf(loud, 1)};
    state.handleInput(loudBuffers);
    EXPECT_EQ(written[1], (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(state.framesAndPeaks().peaks, (QList<float>{2.0f, 2.0f}));
}

TEST_F(SpikeCaptureStateTest, BuffersOfOddShapesCountAsTheirRulesSay)
{
    const std::vector<float> four{0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<float> two{0.5f, 0.5f};
    const std::vector<float> none;
    struct Case
    {
        const char *what;
        std::vector<CaptureBuffer> buffers;
        std::vector<float> mono; // empty: nothing written, a zero-frame callback
        QList<float> peaks;
    };
    // Three bytes are less than one float, so the second row has no frame. In the last row eight
    // floats without a pointer make the cycle eight frames long: the two real samples are followed
    // by six zeros, and the silent stream keeps its place in the peaks as 0.0.
    const std::vector<Case> cases = {
        {"no buffer at all", {}, {}, {}},
        {"less than one frame", {{four.data(), 3, 1}}, {}, {}},
        {"0 channels read as 1", {bufferOf(four, 0)}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.4f}},
        {"the longest buffer sets the length", {bufferOf(four, 1), bufferOf(two, 1)}, {0.6f, 0.7f, 0.3f, 0.4f}, {0.4f, 0.5f}},
        {"a missing sample pointer counts for the length but adds nothing",
         {{nullptr, qsizetype(8 * sizeof(float)), 1}, bufferOf(two, 1)},
         {0.5f, 0.5f, 0, 0, 0, 0, 0, 0},
         {0.0f, 0.5f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::ManualClock caseClock;
        std::vector<std::vector<float>> kept;
        bool never = false;
        SpikeCaptureState fresh(std::make_unique<KeptCycles>(&kept, &never), caseClock);
        fresh.handleInput(c.buffers);
        EXPECT_EQ(fresh.callbacks().total, 1);
        EXPECT_EQ(fresh.callbacks().zeroFrame, c.mono.empty() ? 1 : 0);
        EXPECT_EQ(fresh.framesAndPeaks().frames, qint64(c.mono.size()));
        EXPECT_EQ(fresh.framesAndPeaks().peaks, c.peaks);
        if (c.mono.empty()) {
            EXPECT_TRUE(kept.empty());
        } else {
            ASSERT_EQ(kept.size(), 1u);
            ASSERT_EQ(kept[0].size(), c.mono.size());
            // Sums such as 0.1 + 0.5 are rounded, so the samples are compared with a tolerance.
            for (size_t i = 0; i < c.mono.size(); ++i)
                EXPECT_FLOAT_EQ(kept[0][i], c.mono[i]) << "frame " << i;
        }
    }
}

TEST_F(SpikeCaptureStateTest, TheMonoBufferGrowsOnlyForALongerCycleAndNeverBelowTheMinimum)
{
    const std::vector<float> short512(512, 0.1f);
    const std::vector<float> long6000(6000, 0.1f);
    const CaptureBuffer small[] = {bufferOf(short512, 1)};
    const CaptureBuffer large[] = {bufferOf(long6000, 1)};
    EXPECT_EQ(state.monoCapacity(), 0);
    state.handleInput(small);
    EXPECT_EQ(state.monoCapacity(), SpikeCaptureState::minimumMonoFrames);
    state.handleInput(large);
    EXPECT_EQ(state.monoCapacity(), 6000);
    state.handleInput(small);
    EXPECT_EQ(state.monoCapacity(), 6000);
    EXPECT_EQ(state.framesAndPeaks().frames, 512 + 6000 + 512);
    ASSERT_EQ(written.size(), 3u);
    // The grown buffer is still 6000 frames long, yet only the 512 of this cycle reach the file.
    EXPECT_EQ(written[2].size(), 512u);
}

TEST_F(SpikeCaptureStateTest, AFailedWriteLosesItsCycleAndSaysSoWhileLaterCyclesTryAgain)
{
    const std::vector<float> samples(16, 0.2f);
    const CaptureBuffer buffers[] = {bufferOf(samples, 1)};
    refuse = true;
    state.handleInput(buffers);
    EXPECT_EQ(state.framesAndPeaks().frames, 0);
    EXPECT_EQ(errorLines, QStringList{QStringLiteral("[spike] file write error: disk full")});
    // The callback did carry frames, so a failed write does not count as an empty one.
    EXPECT_EQ(state.callbacks().zeroFrame, 0);
    refuse = false;
    state.handleInput(buffers);
    // 16 and not 32: the refused cycle is not written later.
    EXPECT_EQ(state.framesAndPeaks().frames, 16);
}

TEST_F(SpikeCaptureStateTest, CallbacksAfterTheFileIsClearedOnlyCountAndMoveTheirTime)
{
    const std::vector<float> samples(64, 0.3f);
    const CaptureBuffer buffers[] = {bufferOf(samples, 1)};
    clock.advance(std::chrono::milliseconds(500));
    state.handleInput(buffers);
    EXPECT_DOUBLE_EQ(state.callbacks().lastAt, 0.5);
    state.closeFile();
    EXPECT_EQ(state.monoCapacity(), 0);

    clock.advance(std::chrono::milliseconds(1500));
    state.handleInput(buffers);
    // With the file closed, an empty callback raises the total but not the zero-frame count,
    // unlike the same input while the file is open.
    state.handleInput({});
    const SpikeCaptureState::Callbacks callbacks = state.callbacks();
    EXPECT_EQ(callbacks.total, 3);
    EXPECT_EQ(callbacks.zeroFrame, 0);
    EXPECT_DOUBLE_EQ(callbacks.lastAt, 2.0);
    EXPECT_EQ(state.framesAndPeaks().frames, 64);
    EXPECT_EQ(state.framesAndPeaks().peaks, QList<float>{0.3f});
    EXPECT_EQ(written.size(), 1u);
}
