/*
 * Feeds working files of different kinds to MeetingRemux and checks the .m4a that comes out beside
 * them: AAC audio, PCM audio, bytes that are no audio, and a file that already is an .m4a. Each
 * test writes its input into its own folder, remuxes it directly or through runTask, then judges
 * container, length or tone and which files remain. The working file has to survive every case, a
 * failed one included.
 */
#include "AudioSignals.h"
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "EngineError.h"
#include "MeetingRemux.h"
#include "audio/AudioFileReader.h"
#include "capture/AudioContainerCheck.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, and the
// calling test runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A 16-bit PCM WAVE file of a 1 kHz tone: audio an m4a cannot hold without encoding it.
QByteArray waveTone(double seconds, int rate = 48000)
{
    const QList<float> tone = sine(1000, seconds, rate);
    QByteArray data;
    for (const float sample : tone) {
        // Scaling by 32767 keeps a sample of 1.0 inside qint16, whose largest value that is.
        const auto value = qToLittleEndian(qint16(sample * 32767));
        data.append(reinterpret_cast<const char *>(&value), 2);
    }
    auto le32 = [](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char *>(&little), 4);
    };
    auto le16 = [](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char *>(&little), 2);
    };
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. Two seconds at 48000 Hz are 192000 data bytes, so the field
    // holds 192036.
    return "RIFF" + le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(quint32(rate))
        + le32(quint32(rate) * 2) + le16(2) + le16(16) + "data" + le32(quint32(data.size())) + data;
}

class MeetingRemuxTest : public TempFolderTest
{
};

} // namespace

TEST_F(MeetingRemuxTest, RewrapsTheAudioAndReplacesAnOldOutput)
{
    // Our fixtures hold MPEG-4 AAC under the working file's name.
    const QString working = writeToneFile(pathTo(u"meeting_1.caf"_s), 2.0);
    const QByteArray before = contents(working);
    // These bytes are no audio, so the container check below passes only if the old output was
    // really replaced.
    writeBytes(pathTo(u"meeting_1.m4a"_s), "stale");

    const QString m4a = runTask(MeetingRemux::remuxInBackground(working));
    EXPECT_EQ(m4a, pathTo(u"meeting_1.m4a"_s));
    EXPECT_EQ(AudioContainerCheck::inspectFile(m4a), AudioContainerCheck::Verdict::ok);
    EXPECT_NEAR(AudioContainerCheck::containerDuration(m4a).value_or(0), 2.0, 0.1);
    EXPECT_EQ(contents(working), before) << "the working file is neither changed nor deleted";
}

TEST_F(MeetingRemuxTest, ReencodesWhenTheAudioCannotBeRewrapped)
{
    const QString working = pathTo(u"meeting_2.caf"_s);
    writeBytes(working, waveTone(2.0));

    const QString m4a = MeetingRemux::remux(working);
    EXPECT_EQ(AudioContainerCheck::inspectFile(m4a), AudioContainerCheck::Verdict::ok);
    // 2 s at 64 kbit/s is about 16 kB; the PCM itself is 192 kB.
    EXPECT_LT(QFileInfo(m4a).size(), 40000) << "encoded anew, not copied";
    const auto decoded = AudioFileReader::decode(m4a);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->seconds(), 2.0, 0.1);
    EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 1000.0, 20.0);
    EXPECT_TRUE(QFile::exists(working));
    QDir folder(this->folder());
    // Hidden files are listed too, so a leftover under a dot name would count; the two expected
    // are the working file and its .m4a.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial file is left";
}

TEST_F(MeetingRemuxTest, FailureLeavesNoOutputAndKeepsTheWorkingFile)
{
    const QString working = pathTo(u"meeting_3.caf"_s);
    writeBytes(working, QByteArray(4000, '\x11'));
    // An old output must be gone even after a failure, or it could pass for the result of this
    // remux.
    writeBytes(pathTo(u"meeting_3.m4a"_s), "stale");

    const std::optional<EngineError> error = errorOf<EngineError>(MeetingRemux::remuxInBackground(working));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EngineErrorKind::remuxFailed);
    EXPECT_TRUE(error->sentence().startsWith(u"Couldn't finalize the meeting recording: "_s)) << error->sentence().toStdString();
    EXPECT_FALSE(QFile::exists(pathTo(u"meeting_3.m4a"_s)));
    EXPECT_TRUE(QFile::exists(working));
}

TEST_F(MeetingRemuxTest, AnM4aWorkingFileIsAlreadyTheResult)
{
    const QString working = writeToneFile(pathTo(u"meeting_4.m4a"_s), 1.0);
    const QByteArray before = contents(working);
    // Input and output share one path here, so clearing an old output first would destroy the
    // recording itself.
    EXPECT_EQ(MeetingRemux::remux(working), working);
    EXPECT_EQ(contents(working), before);
}
