/*
 * Records from the sound server's microphone source into an M4A file and compares the decoded file
 * with what the recorder reported. The other tests cover two failures that must stay distinct: a
 * missing source makes record() return false, while an unreachable server makes the input throw an
 * AudioError. Both are provoked through environment variables that hold for the whole process, so
 * each test puts its variable back before it ends.
 */
#include "AudioSignals.h"
#include "ProcessCpu.h"
#include "PulseServer.h"
#include "TempFolderTest.h"

#include "audio/AudioFileReader.h"
#include "audio/PulseAudioInput.h"
#include "capture/AudioContainerCheck.h"
#include "EventWait.h"

#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>


using namespace quorvel;
namespace check = quorvel::AudioContainerCheck;

namespace {

class PulseAudioInputTest : public test::PulseServerTest
{
};

} // namespace

TEST_F(PulseAudioInputTest, RecordsTwoSecondsOfTheMicrophoneIntoAnM4a)
{
    PulseAudioInput input;
    EXPECT_TRUE(input.microphoneAvailable());
    const QString path = pathTo(QStringLiteral("recording_1.m4a"));
    std::shared_ptr<AudioRecorder> recorder = input.createRecorder(path, AudioRecorderSettings{44100, 1, 128000});
    QStringList encodeErrors;
    // An error reported without a text is stored as an empty string, so it still makes the list
    // non-empty and fails the check below.
    recorder->setEncodeErrorHandler([&](std::optional<QString> text) { encodeErrors.append(text.value_or(QString())); });

    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(recorder->isRecording());
    // Waits on the length of audio captured, not on the clock, so a slow start of the stream only
    // takes longer.
    ASSERT_TRUE(test::waitUntil([&] { return recorder->currentTime() >= 2.0; }, 15000))
        << "the capture delivered only " << recorder->currentTime() << " s";
    // The server hands over its buffered start at once; the steady cost is measured over two real seconds.
    const double cpuBefore = test::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    EXPECT_TRUE(test::waitUntil([&] { return wall.elapsed() >= 2000; }, 5000));
    recorder->updateMeters();
    const float power = recorder->averagePower(0);
    // Processor seconds over wall seconds: 0.05 s used during 2 s gives 2.5 %.
    const double cpuPercent = (test::processCpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0) * 100.0;
    recorder->stop();
    // Read after stop(), so that it is the final length the file is measured against.
    const double captured = recorder->currentTime();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(encodeErrors.isEmpty()) << encodeErrors.join(u';').toStdString();

    std::printf("capture and AAC encoding used %.2f %% of one core while recording\n", cpuPercent);
    RecordProperty("recordingCpuPercent", std::to_string(cpuPercent));
    // How cheap capture is, is a benchmark's question: this only catches a capture thread that spins.
    EXPECT_LT(cpuPercent, 25.0) << "a ceiling against a busy loop, twenty times the 1.3 % measured beside other builds";
    EXPECT_GT(power, -40.0f) << "the sine source should read as sound";

    EXPECT_EQ(check::inspectFile(path), check::Verdict::ok);
    const auto length = check::containerDuration(path);
    ASSERT_TRUE(length);
    // The tolerance grows with the recording: for 4 s captured, the container may differ by 0.2 s.
    EXPECT_NEAR(*length, captured, captured * 0.05);
    const auto decoded = AudioFileReader::decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 44100);
    EXPECT_NEAR(decoded->seconds(), captured, captured * 0.05);
    EXPECT_NEAR(test::toneFrequency(decoded->samples, decoded->sampleRate), 440.0, 440.0 * 0.02);
}

TEST_F(PulseAudioInputTest, MissingSourceCannotBeOpened)
{
    // libpulse takes its default source from this variable, so the name has to be set before the
    // input connects.
    qputenv("PULSE_SOURCE", "no_such_source");
    PulseAudioInput input;
    EXPECT_FALSE(input.microphoneAvailable());
    std::shared_ptr<AudioRecorder> recorder = input.createRecorder(pathTo(QStringLiteral("recording_2.m4a")), {});
    // A recorder is handed out even for a source that does not exist; the failure shows only when
    // recording starts.
    EXPECT_FALSE(recorder->record());
    EXPECT_FALSE(recorder->isRecording());
    qunsetenv("PULSE_SOURCE");
}

TEST(PulseAudioInputWithoutServerTest, SaysTheServerIsUnavailable)
{
    QTemporaryDir folder;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // The socket path lies in a fresh temporary folder where no server listens, so connecting
    // fails whatever runs on the machine.
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + folder.filePath(QStringLiteral("nobody-listens")).toUtf8());
    PulseAudioInput input;
    // Not a refused microphone: the caller tells the user to start the sound server.
    try {
        input.microphoneAvailable();
        ADD_FAILURE() << "expected the server to be unavailable";
    } catch (const AudioError &error) {
        EXPECT_EQ(error.kind(), AudioErrorKind::serverUnavailable);
    }
    try {
        input.createRecorder(folder.filePath(QStringLiteral("recording_3.m4a")), {});
        ADD_FAILURE() << "expected an error";
    } catch (const AudioError &error) {
        EXPECT_EQ(error.kind(), AudioErrorKind::serverUnavailable);
    }
    // qgetenv gives an empty value for an unset variable too, and both cases end as unset.
    if (previous.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}
