/*
 * Builds small MP4 files box by box and checks how their bytes are judged, how long the recording
 * in them is, and whether that length fits the expected one. The verdict table goes through both
 * entry points, bytes in memory and a file on disk, which must agree. Duration is read from the
 * movie header, or from the fragments when a recording was left fragmented. The assessment test
 * then compares captured seconds with expected ones.
 */
#include "AudioSignals.h"
#include "Mp4Boxes.h"
#include "TempFolderTest.h"

#include "capture/AudioContainerCheck.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test::Mp4Boxes;
namespace check = quorvel::AudioContainerCheck;

namespace {

struct VerdictCase
{
    const char *name;
    QByteArray bytes;
    check::Verdict verdict;
};

// 900 units at 600 units a second make 1.5 s, the duration expected further down. The next
// constant is built from this one and must stay below it, because values at this level are
// initialised in the order they are written.
const QByteArray moovBox = box("moov", mvhd(600, 900));
const QByteArray finished = ftyp() + box("mdat", QByteArray(32, '\x01')) + moovBox;

// Cases sit just on either side of a limit. A 64-bit size takes a 16-byte header, so 15 is refused
// and 16 accepted, and a plain size of 7 is below the 8-byte header. Once a complete moov is
// found, garbage after it doesn't matter, but a moov one byte short is unfinalized. The literals
// with zero bytes need their explicit length, and "fty" is a separate literal because its f would
// otherwise be read as part of the hex escape.
std::vector<VerdictCase> verdictCases()
{
    QByteArray badType = box("free");
    // Bytes 0 to 3 hold the size and 4 to 7 the type, so this spoils the second letter of the
    // type. The other variant sets its third letter to 0x80, the first value past ASCII.
    badType[5] = '\0';
    QByteArray highType = box("free");
    highType[6] = char(0x80);
    return {
        {"zero_bytes", {}, check::Verdict::empty},
        {"seven_bytes", QByteArray("\0\0\0\x10" "fty", 7), check::Verdict::notMP4},
        {"wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), check::Verdict::notMP4},
        {"caf", QByteArray("caff\0\1\0\0desc", 12), check::Verdict::notMP4},
        {"killed_with_open_mdat", ftyp() + box("free") + openBox("mdat", QByteArray(100, '\x02')), check::Verdict::unfinalized},
        {"killed_with_file_long_mdat", ftyp() + box("free") + box("mdat", QByteArray(100, '\x02')), check::Verdict::unfinalized},
        {"moov_ends_at_file_end", finished, check::Verdict::ok},
        {"moov_cut_one_byte_short", finished.left(finished.size() - 1), check::Verdict::unfinalized},
        {"moov_first_then_garbage", ftyp() + moovBox + QByteArray("\xff\xff\xff\xff junk"), check::Verdict::ok},
        {"open_moov", ftyp() + openBox("moov", mvhd(600, 900)), check::Verdict::ok},
        {"large_size_15", ftyp() + largeBox("free", {}, 15) + moovBox, check::Verdict::unfinalized},
        {"large_size_16", ftyp() + largeBox("free", {}) + moovBox, check::Verdict::ok},
        {"size_below_header", ftyp() + be32(7) + QByteArray("free") + moovBox, check::Verdict::unfinalized},
        {"type_with_zero_byte", ftyp() + badType + moovBox, check::Verdict::unfinalized},
        {"type_with_high_byte", ftyp() + highType + moovBox, check::Verdict::unfinalized},
        {"size_overflowing_64_bits", ftyp() + largeBox("free", {}, ~quint64(1)) + moovBox, check::Verdict::unfinalized},
        {"mdat_past_end", ftyp() + be32(5000) + QByteArray("mdat") + QByteArray(20, '\0'), check::Verdict::unfinalized},
    };
}

class AudioContainerVerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

} // namespace

TEST_P(AudioContainerVerdictTest, JudgesBytesAndFilesAlike)
{
    const VerdictCase &c = GetParam();
    EXPECT_EQ(check::inspect(c.bytes), c.verdict);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    // Closing writes out what is still buffered; inspectFile opens the path on its own and could
    // otherwise see a shorter file.
    file.close();
    EXPECT_EQ(check::inspectFile(path), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(Boxes, AudioContainerVerdictTest, ::testing::ValuesIn(verdictCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AudioContainerCheckTest, MissingFileIsEmpty)
{
    EXPECT_EQ(check::inspectFile(QStringLiteral("/nonexistent/recording_1.m4a")), check::Verdict::empty);
    EXPECT_EQ(check::containerDuration(QStringLiteral("/nonexistent/recording_1.m4a")), std::nullopt);
}

TEST(AudioContainerCheckTest, UserMessages)
{
    EXPECT_EQ(check::userMessage(check::Verdict::ok), QString());
    EXPECT_EQ(check::userMessage(check::Verdict::empty), QStringLiteral("This recording is empty — no audio was captured."));
    EXPECT_EQ(check::userMessage(check::Verdict::notMP4),
              QStringLiteral("This file isn't a readable audio recording, so it has no audio to transcribe."));
    EXPECT_EQ(check::userMessage(check::Verdict::unfinalized),
              QStringLiteral("This recording didn't finish saving, so it contains no audio to transcribe. It can't be "
                             "recovered."));
}

TEST(AudioContainerCheckTest, DurationFromTheMovieHeader)
{
    EXPECT_EQ(check::containerDuration(finished), 1.5);
    // 44100 × 7200 units at 44100 a second give back two hours. The last argument selects the
    // version-1 header with its 64-bit fields.
    EXPECT_EQ(check::containerDuration(ftyp() + box("moov", mvhd(44100, 44100ull * 7200, 1))), 7200.0);
    // The header is looked for among the children of moov, not taken to be the first: here a trak
    // stands before it, and 2500 / 1000 gives 2.5.
    EXPECT_EQ(check::containerDuration(ftyp() + box("moov", box("trak") + mvhd(1000, 2500))), 2.5);
    // A scale of zero can't be divided by, so there is no duration at all, just as when moov or
    // mvhd is absent.
    EXPECT_EQ(check::containerDuration(ftyp() + box("moov", mvhd(0, 900))), std::nullopt);
    EXPECT_EQ(check::containerDuration(ftyp() + box("mdat", QByteArray(8, '\0'))), std::nullopt);
    EXPECT_EQ(check::containerDuration(ftyp() + box("moov", box("trak"))), std::nullopt);
    // A version-1 header cut to 20 bytes of payload is too short for its 64-bit fields.
    EXPECT_EQ(check::containerDuration(ftyp() + box("moov", box("mvhd", QByteArray(1, '\1') + QByteArray(23, '\0')))),
              std::nullopt);
    // The same check reading a file: only headers are read, and the file is closed again.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The reader has to step over 1 MiB of media data to reach the moov behind it.
    file.write(ftyp() + box("mdat", QByteArray(1 << 20, '\x05')) + box("moov", mvhd(600, 900)));
    file.close();
    EXPECT_EQ(check::containerDuration(path), 1.5);
}

TEST(AudioContainerCheckTest, AssessmentAndTruncation)
{
    using A = check::CaptureAssessment;
    EXPECT_EQ(check::assess(2.9, 600), A::unusable());
    EXPECT_EQ(check::assess(std::nullopt, 10), A::unusable());
    // 10 s is less than half of 25 s and still ok, because the share isn't applied to so short an
    // expected length. At 60 s it is, and 10 s becomes partial, while exactly half, 30 s, passes.
    EXPECT_EQ(check::assess(10, 25), A::ok());
    EXPECT_EQ(check::assess(10, 60), A::partial(10, 60));
    EXPECT_NE(check::assess(10, 60), A::partial(10, 61));
    EXPECT_EQ(check::assess(30, 60), A::ok());
    EXPECT_TRUE(check::isCatastrophicallyShort(29, 60));
    EXPECT_FALSE(check::isCatastrophicallyShort(20, 40));
    EXPECT_FALSE(check::isCatastrophicallyShort(5, 20));
    // 14.9 is just under half of 30, so an expected 30 s is already long enough for the rule,
    // whereas 5 of 20 is not judged by it.
    EXPECT_TRUE(check::isCatastrophicallyShort(14.9, 30));
}

// A recording left fragmented (its stop-time rewrite refused, or the recorder killed) says 0 s in its
// movie header; measured by that, stop refused whole recordings as "only 0:00 … captured".
TEST(AudioContainerCheckFragmentsTest, AFragmentedRecordingIsMeasuredByItsFragments)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording_1765951200000.m4a"));
    // The rewrite is refused, as a full disk refuses it: a folder stands where its copy would go.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral(".recording_1765951200000.m4a.part"))));
    test::writeToneFile(path, 35.0);
    EXPECT_EQ(check::inspectFile(path), check::Verdict::ok);
    const std::optional<double> whole = check::containerDuration(path);
    ASSERT_TRUE(whole);
    // One AAC frame of 1024 samples lasts about 0.023 s at 44100 Hz, so the tolerance allows for
    // roughly two frames.
    EXPECT_NEAR(*whole, 35.0, 0.05);
    EXPECT_FALSE(check::isCatastrophicallyShort(*whole, 35.3));

    // Cut off while being written: the complete fragments count, the torn last one does not.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Half the bytes hold about 17.5 s of an even tone. The lower bound leaves room for the torn
    // fragment that is dropped, and the upper one shows that nothing beyond the cut is counted.
    const std::optional<double> cut = check::containerDuration(bytes.left(bytes.size() / 2));
    ASSERT_TRUE(cut);
    EXPECT_GT(*cut, 15.5);
    EXPECT_LT(*cut, 17.6);
    // Turns seconds back into samples: 700 frames, for example, are 716800 samples or about 16.254
    // s, and leave no remainder when divided by 1024.
    EXPECT_DOUBLE_EQ(std::fmod(*cut * 44100.0, 1024.0), 0.0) << "whole AAC frames only";

    // A finished file is still measured by its movie header.
    const QString plain = test::writeToneFile(folder.filePath(QStringLiteral("plain.m4a")), 3.0);
    EXPECT_NEAR(check::containerDuration(plain).value_or(0), 3.0, 0.05);
}
