#include "AudioSignals.h"
#include "TempFolderTest.h"

#include "audio/AudioFileReader.h"
#include "audio/AudioInput.h"
#include "audio/AudioRangeExport.h"

#include <QtCore/QFile>

namespace quorvel::test {
namespace {

class AudioRangeExportTest : public TempFolderTest
{
};

TEST_F(AudioRangeExportTest, LengthAndRangesOfARecording)
{
    const QString source = writeToneFile(pathTo(QStringLiteral("tone.m4a")), 5.0);
    const std::optional<double> length = AudioFileReader::duration(source);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, 5.0, 0.05);
    EXPECT_FALSE(AudioFileReader::duration(pathTo(QStringLiteral("missing.m4a"))));
    QFile text(pathTo(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    EXPECT_FALSE(AudioFileReader::duration(text.fileName()));

    // The middle, the start and a range running past the end (it stops at the end).
    struct Case
    {
        double start;
        double length;
        double expected;
    };
    for (const Case &c : {Case{1.5, 2.0, 2.0}, Case{0, 1.25, 1.25}, Case{4.0, 3.0, 1.0}}) {
        const QString out = pathTo(QStringLiteral("range.m4a"));
        AudioRangeExport::exportRange(source, out, c.start, c.length);
        const std::optional<DecodedAudio> decoded = AudioFileReader::decode(out);
        ASSERT_TRUE(decoded) << c.start;
        EXPECT_NEAR(decoded->seconds(), c.expected, 0.1) << c.start;
        EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 440, 4) << c.start;
    }
}

TEST_F(AudioRangeExportTest, AFailedExportLeavesNoOutput)
{
    const QString out = pathTo(QStringLiteral("out.m4a"));
    QFile stale(out);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    EXPECT_THROW(AudioRangeExport::exportRange(pathTo(QStringLiteral("missing.m4a")), out, 0, 1), AudioError);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
} // namespace quorvel::test
