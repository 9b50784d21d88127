/*
 * Tests the conversion of a recorded file into the WAV bytes used by the guest demo. Real fixture
 * recordings go through wavData(), and the header fields and samples of the result are read back
 * at their fixed offsets. Files that cannot be used must end in an exception of the right type,
 * which separates a recording that is too short from one that cannot be read. The last test
 * compares wavFile() byte by byte, without any decoding.
 */
#include "onboarding/GuestDemoAudio.h"

#include "audio/AudioFileReader.h"
#include "audio/AudioInput.h"
#include "onboarding/GuestOnboardingNote.h"

#include "TempFolderTest.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

QUrl fixture(const char *name)
{
    // The folder macro has to expand to a string literal, because it is joined with the next
    // literal at compile time.
    return QUrl::fromLocalFile(QStringLiteral(TUVO_TEST_DATA_DIR "/onboarding/") + QString::fromLatin1(name));
}

// WAV numbers are little-endian whatever the machine's order is. There is no bounds check, so the
// caller must know that four bytes exist at the offset.
quint32 word32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 word16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

using GuestDemoAudioTest = test::TempFolderTest;

TEST_F(GuestDemoAudioTest, RecordingsBecomeMonoWavAt16kHz)
{
    struct Case
    {
        const char *file;
        // The stereo file holds 87 frames: 87 × 1,024 = 89,088 samples, or about 2.02 s at 44,100
        // Hz.
        double sourceSeconds; // AAC pads the end to a whole frame of 1,024 samples
        double convertedSeconds;
    };
    // The 45 s file yields its first 30 s only.
    const QList<Case> cases = {
        {"two-seconds-stereo-44k.m4a", 89'088.0 / 44'100, 89'088.0 / 44'100},
        {"forty-five-seconds-8k.m4a", 45, 30},
    };
    for (const Case &c : cases) {
        // The limit of 60 s is above both lengths, so this measures the whole source. The
        // tolerance covers one AAC frame at 8 kHz: 1,024 / 8,000 = 0.128 s.
        const InterleavedAudio source = AudioFileReader::readLeading(fixture(c.file).toLocalFile(), 60);
        EXPECT_NEAR(double(source.frames()) / source.sampleRate, c.sourceSeconds, 0.13) << c.file;

        const QByteArray wav = GuestDemoAudio::wavData(fixture(c.file));
        // Must stop the test on failure, since the checks below read up to byte 44 without looking
        // at the size.
        ASSERT_GE(wav.size(), 44) << c.file;
        EXPECT_EQ(wav.first(4), "RIFF") << c.file;
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ") << c.file;
        EXPECT_EQ(wav.mid(36, 4), "data") << c.file;
        const quint32 dataSize = word32(wav, 40);
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the
        // samples.
        EXPECT_EQ(word32(wav, 4), dataSize + 36) << c.file;
        EXPECT_EQ(qsizetype(dataSize) + 44, wav.size()) << c.file;
        EXPECT_EQ(word32(wav, 16), 16u) << c.file;
        EXPECT_EQ(word16(wav, 20), 1) << c.file;
        EXPECT_EQ(word16(wav, 22), 1) << c.file;
        EXPECT_EQ(word32(wav, 24), 16'000u) << c.file;
        // Bytes per second follow from the other fields: 16,000 samples × 1 channel × 2 bytes =
        // 32,000.
        EXPECT_EQ(word32(wav, 28), 32'000u) << c.file;
        EXPECT_EQ(word16(wav, 32), 2) << c.file;
        EXPECT_EQ(word16(wav, 34), 16) << c.file;
        const quint32 frames = dataSize / 2;
        // About 2.02 s becomes 32,322 frames, and the long file 30 × 16,000 = 480,000. Rounding
        // may differ by two frames, but the next line allows none above the 30 s limit.
        EXPECT_NEAR(double(frames), c.convertedSeconds * 16'000, 2) << c.file;
        EXPECT_LE(frames, 480'000u) << c.file;

        // The tone of the first second comes through, not silence.
        double power = 0;
        // Measures 8,000 samples from 0.25 s to 0.75 s, away from the start where an encoder may
        // leave silence.
        for (quint32 i = 4'000; i < 12'000; ++i) {
            // Samples start after the 44 header bytes, two bytes each; dividing by 32,768 brings
            // them into the range from -1 to just under 1.
            const double sample = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i) / 32768.0;
            power += sample * sample;
        }
        EXPECT_GT(std::sqrt(power / 8'000), 0.05) << c.file;
    }
}

TEST_F(GuestDemoAudioTest, UnusableRecordingsAreRefused)
{
    // The name promises audio, so the refusal has to come from the content and not from the
    // extension.
    QFile text(pathTo(u"note.m4a"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a note, not a recording.\n");
    text.close();
    // Opens as a subtitle track: a container without any audio.
    QFile subtitles(pathTo(u"captions.srt"_s));
    ASSERT_TRUE(subtitles.open(QIODevice::WriteOnly));
    subtitles.write("1\n00:00:00,000 --> 00:00:03,000\nHello there.\n\n2\n00:00:03,500 --> 00:00:05,000\nBye.\n");
    subtitles.close();
    QFile source(fixture("two-seconds-stereo-44k.m4a").toLocalFile());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile cut(pathTo(u"cut.m4a"_s));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(source.read(source.size() / 2));
    cut.close();

    // A short recording is readable, so it must give the guest error and not an AudioError; an
    // exception of another type leaves the block and fails the test.
    try {
        GuestDemoAudio::wavData(fixture("one-and-a-half-seconds.m4a"));
        ADD_FAILURE() << "a recording under 2 s was converted";
    } catch (const GuestOnboardingError &error) {
        EXPECT_EQ(error.kind(), GuestOnboardingErrorKind::invalidResult);
    }
    // A web address is refused with the same error kind as a missing or damaged file.
    for (const QUrl &unreadable : {QUrl::fromLocalFile(text.fileName()), QUrl::fromLocalFile(cut.fileName()),
                                   QUrl::fromLocalFile(subtitles.fileName()),
                                   QUrl::fromLocalFile(pathTo(u"missing.m4a"_s)), QUrl(u"https://example.com/a.m4a"_s)}) {
        try {
            GuestDemoAudio::wavData(unreadable);
            ADD_FAILURE() << qPrintable(unreadable.toString()) << " was converted";
        } catch (const AudioError &error) {
            EXPECT_EQ(error.kind(), AudioErrorKind::fileFailed) << qPrintable(unreadable.toString());
        }
    }
}

TEST(GuestDemoAudio, HeaderOfAFewSamples)
{
    // The length is passed because the data contains a zero byte, which would otherwise end the
    // string early.
    const QByteArray samples("\x01\x00\xff\x7f", 4);
    const QByteArray wav = GuestDemoAudio::wavFile(samples);
    // The literal is split before "data" on purpose: a hex escape takes in all hex digits that
    // follow, so a joined "\x00data" would swallow the d and the a.
    const QByteArray header("RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00"
                            "\x00\x7d\x00\x00\x02\x00\x10\x00"
                            "data\x04\x00\x00\x00",
                            44);
    EXPECT_EQ(wav, header + samples);
}

} // namespace
} // namespace quorvel
