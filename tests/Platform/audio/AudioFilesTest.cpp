#include "AudioSignals.h"
#include "FileSizeLimit.h"
#include "TempFolderTest.h"

#include "audio/AacFileWriter.h"
#include "audio/AudioFileReader.h"
#include "audio/AudioRemux.h"
#include "capture/AudioContainerCheck.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel;
namespace check = quorvel::AudioContainerCheck;

namespace {

using AudioFilesTest = test::TempFolderTest;

} // namespace

TEST_F(AudioFilesTest, FinishedRecordingIsAPlainM4aWithItsLength)
{
    const QString path = test::writeToneFile(pathTo(QStringLiteral("recording_1.m4a")), 2.0);
    EXPECT_EQ(check::inspectFile(path), check::Verdict::ok);
    const auto length = check::containerDuration(path);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, 2.0, 0.1);

    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 44100);
    EXPECT_NEAR(decoded->seconds(), 2.0, 0.1);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);

    const AudioFileMeasure measure = AudioFileReader::measure(path);
    ASSERT_TRUE(measure.decodableSeconds && measure.packets && measure.payloadBytes);
    EXPECT_NEAR(*measure.decodableSeconds, 2.0, 0.1);
    EXPECT_GT(*measure.packets, 80u);
    // 128 kbit/s: about 32 000 bytes for two seconds.
    EXPECT_NEAR(double(*measure.payloadBytes), 32000.0, 8000.0);
    EXPECT_FALSE(QFile::exists(pathTo(QStringLiteral(".recording_1.m4a.part"))));
}

TEST_F(AudioFilesTest, KilledRecordingStaysReadableAndIsNeverTooShort)
{
    const QString path = pathTo(QStringLiteral("recording_2.m4a"));
    QProcess child;
    child.start(QStringLiteral(TUVO_RECORDING_CHILD), {path, QStringLiteral("4")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child never wrote its recording";
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("written"));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The movie box comes first, so the unfinished file is judged playable and keeps its fragments.
    EXPECT_EQ(check::inspectFile(path), check::Verdict::ok);
    const AudioFileMeasure measure = AudioFileReader::measure(path);
    ASSERT_TRUE(measure.decodableSeconds);
    EXPECT_GE(*measure.decodableSeconds, 2.5) << "at most the last second may be lost";
    EXPECT_GT(measure.packets.value_or(0), 0u);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->seconds(), 2.5);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);
}

TEST_F(AudioFilesTest, UnfinishedWriterLeavesWhatAKillLeaves)
{
    const QString path = test::writeToneFile(pathTo(QStringLiteral("recording_3.m4a")), 3.0, false);
    EXPECT_EQ(check::inspectFile(path), check::Verdict::ok);
    EXPECT_GE(AudioFileReader::measure(path).decodableSeconds.value_or(0), 1.5);
}

TEST_F(AudioFilesTest, EmptyAndTooShortFiles)
{
    const QString empty = pathTo(QStringLiteral("recording_4.m4a"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(check::inspectFile(empty), check::Verdict::empty);
    const AudioFileMeasure emptyMeasure = AudioFileReader::measure(empty);
    EXPECT_FALSE(emptyMeasure.decodableSeconds);
    EXPECT_FALSE(AudioFileReader::decode(empty));

    const QString shortPath = test::writeToneFile(pathTo(QStringLiteral("recording_5.m4a")), 0.3);
    EXPECT_EQ(check::inspectFile(shortPath), check::Verdict::ok);
    EXPECT_LT(AudioFileReader::measure(shortPath).decodableSeconds.value_or(99), 1.0);

    // A recording stopped before any audio arrived: playable container, no audio.
    const QString silent = test::writeToneFile(pathTo(QStringLiteral("recording_6.m4a")), 0);
    EXPECT_EQ(check::inspectFile(silent), check::Verdict::ok);
    EXPECT_EQ(AudioFileReader::measure(silent).packets.value_or(99), 0u);
}

TEST_F(AudioFilesTest, WriterRefusesAFolderItCannotWrite)
{
    try {
        AacFileWriter writer(pathTo(QStringLiteral("missing/recording_7.m4a")), AudioRecorderSettings{});
        FAIL() << "expected an error";
    } catch (const AudioError &error) {
        EXPECT_EQ(error.kind(), AudioErrorKind::fileFailed);
    }
}

TEST_F(AudioFilesTest, StreamCopyIntoM4aKeepsTheAudio)
{
    // An unfinished (fragmented) recording copied into a plain m4a, over a file already there.
    const QString original = test::writeToneFile(pathTo(QStringLiteral("meeting_9.mp4")), 3.0, false);
    const QByteArray before = [&] { QFile f(original); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString m4a = pathTo(QStringLiteral("meeting_9.m4a"));
    QFile(m4a).open(QIODevice::WriteOnly);
    AudioRemux::copyStream(original, m4a);
    EXPECT_EQ(check::inspectFile(m4a), check::Verdict::ok);
    const auto decoded = AudioFileReader::decode(m4a);
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->seconds(), 1.5);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);
    const QByteArray after = [&] { QFile f(original); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(before, after) << "the input is never changed";

    // Nothing readable, or a payload the container cannot hold: an error and no partial output.
    const QString notAudio = pathTo(QStringLiteral("meeting_10.caf"));
    QFile file(notAudio);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4000, '\x11'));
    file.close();
    EXPECT_THROW(AudioRemux::copyStream(notAudio, pathTo(QStringLiteral("meeting_10.m4a"))), AudioError);
    EXPECT_FALSE(QFile::exists(pathTo(QStringLiteral("meeting_10.m4a"))));
    EXPECT_THROW(AudioRemux::copyStream(original, pathTo(QStringLiteral("meeting_11.caf"))), AudioError);
    EXPECT_FALSE(QFile::exists(pathTo(QStringLiteral("meeting_11.caf"))));
}

// A file-size limit refuses the file further growth as a full disk does (EFBIG, with SIGXFSZ ignored): the
// writer says so at once and goes on. Finished, the file ends at its last whole fragment; a writer that
// holds refused audio hands over the whole recording, which plays to its end.
TEST_F(AudioFilesTest, AFileSizeLimitIsToldAtOnceAndTheWholeRecordingCanBeHeldInMemory)
{
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "holding the audio" : "cutting the file");
        const QString path = pathTo(holds ? QStringLiteral("held.m4a") : QStringLiteral("cut.m4a"));
        AudioRecorderSettings settings;
        settings.bitRate = 48000;
        settings.holdRefusedAudio = holds;
        AacFileWriter writer(path, settings);
        const QList<float> second = test::sine(440.0, 1.0);
        writer.write(second.constData(), second.size());
        writer.write(second.constData(), second.size());
        EXPECT_FALSE(writer.diskRefusedAudio());
        {
            const test::FileSizeLimit full(QFileInfo(path).size() + 512);
            ASSERT_TRUE(full.active());
            for (int i = 0; i < 4 && !writer.diskRefusedAudio(); ++i)
                writer.write(second.constData(), second.size());
            EXPECT_TRUE(writer.diskRefusedAudio()) << "within the second after the limit";
            for (int i = 0; i < 3; ++i)
                writer.write(second.constData(), second.size());
            EXPECT_THROW(writer.finish(), AudioError);
        }
        const std::optional<double> length = check::containerDuration(path);
        ASSERT_TRUE(length);
        EXPECT_LT(*length, 4.0) << "the file holds what fitted";
        const QByteArray whole = writer.takeWholeRecording();
        if (!holds) {
            EXPECT_TRUE(whole.isEmpty());
            continue;
        }
        QFile copy(pathTo(QStringLiteral("whole.m4a")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(whole);
        copy.close();
        const auto decoded = AudioFileReader::decode(copy.fileName());
        ASSERT_TRUE(decoded);
        EXPECT_GT(decoded->seconds(), 5.5) << "every second written, from memory";
        EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 10.0);
        EXPECT_TRUE(writer.takeWholeRecording().isEmpty()) << "handed over once";
    }
}
