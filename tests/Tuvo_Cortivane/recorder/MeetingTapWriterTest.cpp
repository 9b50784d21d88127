/*
 * Feeds capture cycles to a MeetingTapWriter and checks the mono file it makes: the mix, the
 * measured delivery rate, the handling of replaced graphs, and a disk that fills up. A test calls
 * beginGraph for a token, passes cycles with that token, and reads the peak and frame count while
 * writing goes on. Where the file itself matters, the writer is closed first and the file is then
 * inspected and decoded. A sine is used there because its pitch shows whether the rate conversion
 * was right. The disk tests replace the function that writes the bytes.
 */
#include "AudioSignals.h"
#include "LogCapture.h"
#include "TempFolderTest.h"

#include "MeetingTapWriter.h"
#include "audio/AudioFileReader.h"
#include "capture/AudioContainerCheck.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// A buffer of `frames` frames holding `value` on every channel.
struct FilledBuffer
{
    // Interleaved, so the length is frames times channels.
    std::vector<float> samples;
    int channels = 1;
    // Makes view() hand over a null pointer but keep the byte count, so the cycle still has a
    // length without having samples.
    bool gap = false;

    CaptureBuffer view() const
    {
        // The view points into samples and its size is in bytes. The FilledBuffer must outlive it
        // and must not grow meanwhile.
        return {gap ? nullptr : samples.data(), qsizetype(samples.size() * sizeof(float)), channels};
    }
};

// Takes one value per channel and repeats the set for every frame: 480 frames of {0.2, 0.6} give
// 960 samples on 2 channels.
FilledBuffer filled(qsizetype frames, std::vector<float> perChannel)
{
    FilledBuffer buffer;
    buffer.channels = int(perChannel.size());
    for (qsizetype frame = 0; frame < frames; ++frame)
        buffer.samples.insert(buffer.samples.end(), perChannel.begin(), perChannel.end());
    return buffer;
}

// Sends all buffers as one cycle. Unless the caller gives a timestamp, the cycle carries a default
// one.
void feed(MeetingTapWriter &writer, const std::vector<FilledBuffer> &buffers, quint64 token,
          const CaptureTimestamp &timestamp = {})
{
    std::vector<CaptureBuffer> views;
    for (const FilledBuffer &buffer : buffers)
        views.push_back(buffer.view());
    writer.handleInput(views, timestamp, token);
}

// One cycle and the peak and frame count expected from it. The peak is a magnitude, so a mix
// clamped at -1 also expects 1.0.
struct MixCase
{
    const char *name;
    std::vector<FilledBuffer> buffers;
    float peak;
    qint64 frames;
};

class MeetingTapWriterMixTest : public TempFolderTest, public testing::WithParamInterface<MixCase>
{
};

TEST_P(MeetingTapWriterMixTest, MixesOneCycleIntoMono)
{
    MeetingTapWriter writer(pathTo(u"meeting_1.m4a"_s), 64000, 48000);
    const quint64 token = writer.beginGraph(7, 48000);
    feed(writer, GetParam().buffers, token);
    EXPECT_NEAR(writer.takePeak(), GetParam().peak, 1e-6);
    EXPECT_EQ(writer.takePeak(), 0.0f) << "reading the peak resets it";
    EXPECT_EQ(writer.framesWritten(), GetParam().frames);
}

// Each buffer is averaged to mono, the last is scaled by 0.8 and the others added in full. Three
// buffers: 0.25 + 0.25 + 0.8 * 0.5 = 0.9. Two channels: (0.2 + 0.6) / 2 * 0.8 = 0.32. Unequal
// lengths: 0.3 + 0.8 * 0.5 = 0.7 over 100 frames. Clamping: 0.9 + 0.72 = 1.62, cut to 1. The gap
// still counts as the last buffer, so 0.5 stays at full gain, and its 960 samples set the length.
// One sample for two channels is no whole frame, so nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Cycles, MeetingTapWriterMixTest,
    testing::Values(MixCase{"OneBufferAtZeroPointEight", {filled(480, {0.5f})}, 0.4f, 480},
                    MixCase{"AllButTheLastAtFullGain", {filled(480, {0.25f}), filled(480, {0.25f}), filled(480, {0.5f})}, 0.9f, 480},
                    MixCase{"ChannelsAveraged", {filled(480, {0.2f, 0.6f})}, 0.32f, 480},
                    // The longest buffer sets the cycle; the shorter one adds to its own frames only.
                    MixCase{"UnequalLengths", {filled(100, {0.3f}), filled(50, {0.5f})}, 0.7f, 100},
                    MixCase{"ClampedToFullScale", {filled(480, {0.9f}), filled(480, {0.9f})}, 1.0f, 480},
                    MixCase{"ClampedBelow", {filled(480, {-0.9f}), filled(480, {-0.9f})}, 1.0f, 480},
                    MixCase{"GapIsSilence", {filled(480, {0.5f}), FilledBuffer{std::vector<float>(960, 0.9f), 1, true}}, 0.5f, 960},
                    MixCase{"NoFramesNoCycle", {FilledBuffer{{0.5f}, 2}}, 0.0f, 0},
                    MixCase{"EmptyList", {}, 0.0f, 0}),
    [](const testing::TestParamInfo<MixCase> &info) { return std::string(info.param.name); });

class MeetingTapWriterTest : public TempFolderTest
{
protected:
    // Cycles of `frames` frames of a 1 kHz sine delivered at `rate`, stamped as the device delivered them.
    void deliverSine(MeetingTapWriter &writer, quint64 token, double rate, double seconds, qsizetype frames = 480)
    {
        const auto total = qsizetype(rate * seconds);
        std::vector<float> cycle(size_t(frames), 0.0f);
        // Only whole cycles are sent: 0.5 s at 44100 Hz is 22050 frames, which gives 45 cycles of
        // 480, or 21600 frames.
        for (qsizetype start = 0; start + frames <= total; start += frames) {
            for (qsizetype i = 0; i < frames; ++i)
                cycle[size_t(i)] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(m_sample + i) / rate));
            const CaptureBuffer buffer{cycle.data(), frames * qsizetype(sizeof(float)), 1};
            // Sample time and host time in nanoseconds both come from m_sample, so the distance
            // between two stamps gives exactly the delivery rate. The fixed five seconds added to
            // the host time don't alter that distance.
            const CaptureTimestamp stamp{double(m_sample), quint64(double(m_sample) / rate * 1e9) + 5'000'000'000ull};
            writer.handleInput(std::span<const CaptureBuffer>(&buffer, 1), stamp, token);
            m_sample += frames;
        }
    }

    // Frames delivered so far. It is kept between calls so that the sine and the stamps run on
    // unbroken across a pause, a new graph or a full disk.
    qint64 m_sample = 0;
};

} // namespace

TEST_F(MeetingTapWriterTest, FollowsASlowerDeviceAndKeepsTheFileRate)
{
    LogCapture log;
    const QString path = pathTo(u"meeting_2.m4a"_s);
    MeetingTapWriter writer(path, 64000, 48000);
    // The graph is announced at 48000 Hz but its cycles come at 44100, so the writer can learn the
    // true rate only from the stamps.
    const quint64 token = writer.beginGraph(3, 48000);
    deliverSine(writer, token, 44100, 3.0);
    writer.close();

    EXPECT_EQ(writer.deliveryRate(), 44100);
    EXPECT_EQ(log.lines().filter(u"device delivering"_s),
              QStringList{u"[MeetingCaptureEngine] device delivering 44100 Hz; file stays 48000 Hz"_s});
    EXPECT_EQ(AudioContainerCheck::inspectFile(path), AudioContainerCheck::Verdict::ok);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 48000);
    // Three seconds of delivered audio stay three seconds once converted to the file's rate.
    EXPECT_NEAR(decoded->seconds(), 3.0, 0.1);
    // Had the frames gone into the file unconverted, the tone would sound at 1000 * 48000 / 44100,
    // about 1088 Hz, far outside the 20 Hz allowed.
    EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 1000.0, 20.0);
}

TEST_F(MeetingTapWriterTest, PausedCyclesWriteNothingButFeedTheClock)
{
    LogCapture log;
    MeetingTapWriter writer(pathTo(u"meeting_3.m4a"_s), 64000, 48000);
    const quint64 token = writer.beginGraph(3, 48000);
    writer.setPaused(true);
    deliverSine(writer, token, 44100, 1.0);
    EXPECT_EQ(writer.framesWritten(), 0);
    EXPECT_EQ(writer.takePeak(), 0.0f);
    EXPECT_EQ(writer.deliveryRate(), 44100) << "the delivery rate is measured while paused";
    writer.setPaused(false);
    deliverSine(writer, token, 44100, 0.5);
    EXPECT_GT(writer.framesWritten(), 0);
    // A single buffer is also the last one, so the sine's 0.5 is scaled to 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(writer.takePeak(), 0.4f, 0.01f);
}

TEST_F(MeetingTapWriterTest, GraphsAndTokens)
{
    MeetingTapWriter writer(pathTo(u"meeting_4.m4a"_s), 64000, 48000);
    const quint64 first = writer.beginGraph(3, 48000);
    deliverSine(writer, first, 44100, 1.0);
    ASSERT_EQ(writer.deliveryRate(), 44100);

    // A rebuild on the same clock master keeps the measured rate.
    const quint64 second = writer.beginGraph(3, 48000);
    EXPECT_NE(second, first);
    EXPECT_EQ(writer.deliveryRate(), 44100);

    // A late cycle of the replaced graph is dropped.
    writer.takePeak();
    // The peak was read just before to reset it, so a value above zero further down could only
    // come from the late cycle.
    const qint64 before = writer.framesWritten();
    feed(writer, {filled(480, {0.5f})}, first);
    EXPECT_EQ(writer.framesWritten(), before);
    EXPECT_EQ(writer.takePeak(), 0.0f);

    // Another clock master starts from the new graph's rate.
    const quint64 third = writer.beginGraph(9, 96000);
    EXPECT_EQ(writer.deliveryRate(), 96000);
    feed(writer, {filled(960, {0.5f})}, third);
    EXPECT_GT(writer.framesWritten(), before);

    // After close nothing more is written.
    writer.close();
    // Read after close, so that anything closing itself might add doesn't blur the comparison.
    const qint64 closed = writer.framesWritten();
    feed(writer, {filled(480, {0.5f})}, third);
    EXPECT_EQ(writer.framesWritten(), closed);
}

namespace {

// A disk that can be filled up and emptied again: while full it takes a few bytes once (a write cut
// short), then refuses with ENOSPC.
struct FillableDisk
{
    bool full = false;
    bool tookPartly = false;
    int refusals = 0;

    // The returned function keeps a pointer to this disk, so the disk must outlive the writer. The
    // tests declare it first for that reason: locals are destroyed in reverse order.
    AacFileWriter::DiskWrite writer()
    {
        return [this](int fd, const char *data, qint64 size) -> qint64 {
            if (!full)
                return qint64(::write(fd, data, size_t(size)));
            // The first write on a full disk takes at most 100 bytes and reports that count, so
            // the caller has to carry on from the rest. Since tookPartly is not reset, this
            // happens once per disk.
            if (!tookPartly) {
                tookPartly = true;
                return qint64(::write(fd, data, size_t(std::min<qint64>(size, 100))));
            }
            ++refusals;
            // Same contract as write(): -1 with the reason in errno.
            errno = ENOSPC;
            return -1;
        };
    }
};

class MeetingTapWriterDiskTest : public MeetingTapWriterTest
{
};

} // namespace

TEST_F(MeetingTapWriterDiskTest, AFullDiskHoldsTheAudioAndWritesItWhenSpaceReturns)
{
    LogCapture log;
    FillableDisk disk;
    const QString path = pathTo(u"meeting_5.m4a"_s);
    MeetingTapWriter writer(path, 64000, 48000, disk.writer());
    const quint64 token = writer.beginGraph(3, 48000);
    deliverSine(writer, token, 48000, 2.0);
    EXPECT_FALSE(writer.isWaitingForSpace());

    disk.full = true;
    deliverSine(writer, token, 48000, 3.0);
    EXPECT_GT(disk.refusals, 0);
    EXPECT_TRUE(writer.isWaitingForSpace());
    // The frame count includes audio that is waiting in memory: 2 s on disk and 3 s delivered
    // while it was full.
    EXPECT_NEAR(double(writer.framesWritten()) / 48000, 5.0, 0.05) << "held in memory, not lost";

    disk.full = false;
    deliverSine(writer, token, 48000, 1.0);
    EXPECT_FALSE(writer.isWaitingForSpace());
    writer.close();

    // One line for each change of state, however many writes were refused in between.
    EXPECT_EQ(log.lines().filter(u"the disk is full"_s).size(), 1);
    EXPECT_EQ(log.lines().filter(u"space on the disk again"_s).size(), 1);
    EXPECT_EQ(AudioContainerCheck::inspectFile(path), AudioContainerCheck::Verdict::ok);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    // 2 + 3 + 1 s. Lost or repeated bytes around the short write would show here or in the tone
    // below.
    EXPECT_NEAR(decoded->seconds(), 6.0, 0.1) << "every second reached the file";
    EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 1000.0, 20.0);
}

TEST_F(MeetingTapWriterDiskTest, ADiskThatStaysFullEndsTheFileCleanlyWithWhatItHolds)
{
    LogCapture log;
    FillableDisk disk;
    const QString path = pathTo(u"meeting_6.m4a"_s);
    // Room in memory for about half a second of audio.
    MeetingTapWriter writer(path, 64000, 48000, disk.writer(), 4096);
    // At 64000 bits, or 8000 bytes, a second, the 4096 bytes allowed hold 4096 / 8000 = 0.51 s.
    // The count should therefore stop near 3.5 s of the 6 delivered.
    const quint64 token = writer.beginGraph(3, 48000);
    deliverSine(writer, token, 48000, 3.0);
    disk.full = true;
    deliverSine(writer, token, 48000, 3.0);
    const qint64 kept = writer.framesWritten();
    EXPECT_LT(double(kept) / 48000, 4.5) << "beyond the bound new audio is dropped";
    deliverSine(writer, token, 48000, 1.0);
    // Dropped audio is not counted, so another second leaves the total as it was.
    EXPECT_EQ(writer.framesWritten(), kept);
    writer.close();

    EXPECT_EQ(log.lines().filter(u"file finish failed: The disk is full"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(AudioContainerCheck::inspectFile(path), AudioContainerCheck::Verdict::ok);
    const std::optional<double> length = AudioContainerCheck::containerDuration(path);
    ASSERT_TRUE(length);
    // The file ends after its last whole fragment: about the three seconds written before the disk filled.
    EXPECT_GE(*length, 1.9);
    EXPECT_LE(*length, 3.1);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    // The length the container states must agree with the audio that can be decoded from it.
    EXPECT_NEAR(decoded->seconds(), *length, 0.1);
}
