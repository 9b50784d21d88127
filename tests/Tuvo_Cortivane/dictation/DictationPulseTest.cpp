/*
 * Drives whole dictations through the real recorder, coordinator and transcription service, with
 * only the backend and the insertion scripted. Each test signs in and calls wire() before the
 * first toggle, because the coordinator has no services until then. The first toggle starts the
 * recording, recordFor() lets real audio flow while the manual clock keeps pace, and the second
 * toggle stops it and sets off the upload. Results are then read from two places: the requests the
 * backend double logged and the texts gathered in the inserted list. One test takes the plain
 * path, the other makes the recording's file hit a size limit midway.
 */
#include "FileSizeLimit.h"
#include "PulseServer.h"
#include "SignedInGatewayFixture.h"

#include "AppDictation.h"
#include "audio/AudioFileReader.h"
#include "audio/PulseAudioInput.h"
#include "recorder/voice/MacVoiceRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationService.h"
#include "EventWait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;

// A dictation from the private PulseAudio server's live microphone (a sine played into a null sink) to the
// backend double, and on to a scripted insertion. The audio runs in real time, the coordinator's clock follows.
class DictationPulseTest : public WithPulseServer<SignedInGatewayTest>
{
protected:
    // Run once by gtest before the first test, so both tests record from the same server.
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::liveSinkMonitor); }

    void recordFor(double seconds)
    {
        QElapsedTimer wall;
        wall.start();
        qint64 followed = 0;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                const qint64 now = wall.elapsed();
                // Each poll moves the clock by the wall time since the poll before. Polls at 0, 40
                // and 95 ms advance it by 0, 40 and 55, so the total matches the real time however
                // unevenly the polls come. The last poll may overshoot the length asked for.
                clock.advance(std::chrono::milliseconds(now - followed));
                followed = now;
                return now >= qint64(seconds * 1000);
            },
            int(seconds * 1000) + 10000));
    }

    // The coordinator over this fixture's recorder, the backend double's transcription (answering each upload
    // with these words) and a scripted insertion.
    void wire(const char *rawText, const char *text)
    {
        // Warm-ups and uploads share this path, so the content type decides the reply. The two
        // pointers are kept as they are, not copied as text: pass string literals, which outlive
        // the handler.
        backend.on("POST", transcribePath, [rawText, text](const RecordedRequest &request) {
            // Warm-ups are JSON; the upload is the recording.
            if (request.header("Content-Type").startsWith("application/json"))
                return ScriptedReply::json(200, {{"ok", true}});
            return ScriptedReply::json(200, {{"raw_text", rawText}, {"text", text}});
        });
        services.recorder = &dictationRecorder;
        services.transcribe = [this](DictationService::Upload upload) { return dictations.transcribe(std::move(upload)); };
        services.warmUp = [this] { return dictations.warmUp(); };
        // Nothing is awaited inside, so the text and pid are logged as soon as the coordinator
        // calls this, and the outcome is always a paste.
        services.insert = [this](QString text, std::optional<qint32> pid, bool) -> QCoro::Task<DictationInsertOutcome> {
            inserted.append({text, pid});
            co_return DictationInsertOutcome::paste();
        };
        services.isAuthenticated = [this] { return service.isAuthenticated(); };
        // A fixed target that can be followed through: "Gedit" must turn up as app_bundle_id in
        // the upload, and 31337 as the pid given to the insertion.
        services.frontmostApp = [] { return DictationCoordinator::TargetApp{31337, u"Gedit"_s, u"Text Editor"_s, {}}; };
        services.clock = &clock;
        // The services are moved out here, so wire() is good for one call per test.
        coordinator.configure(std::move(services));
    }

    // The multipart uploads of the recording (warm-ups are JSON).
    QList<RecordedRequest> uploads()
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : backend.requestsTo("POST", transcribePath)) {
            if (request.header("Content-Type").startsWith("multipart/form-data"))
                found.append(request);
        }
        return found;
    }

    const QByteArray transcribePath = "/functions/v1/transcribe-dictation";
    QTemporaryDir folder;
    PulseAudioInput microphone;
    // Members are built in the order declared: the folder and microphone come before the recorder
    // that takes them, and the recorder before its wrapper.
    MacVoiceRecorder recorder{u"dictations"_s, 48000, microphone, clock, folder.path()};
    VoiceRecorderForDictation dictationRecorder{recorder};
    DictationService dictations{service};
    QList<QPair<QString, std::optional<qint32>>> inserted;
    DictationCoordinator::Services services;
    DictationCoordinator coordinator;
};

TEST_F(DictationPulseTest, ATwoSecondToneIsOneUploadAndItsReplyIsInserted)
{
    signIn();
    wire("a tone", "A tone.");

    coordinator.toggle();
    // The recording may begin some time after toggle() returns; timing starts only once the
    // recorder reports it.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.isRecording(); }, 10000));
    QElapsedTimer recording;
    recording.start();
    recordFor(2.0);
    coordinator.toggle();
    const qint64 recordedMs = recording.elapsed();
    // Waiting for either end phase lets a failed dictation stop the test at once with its message,
    // instead of running into the timeout.
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::success || coordinator.phase() == Phase::error; }, 20000));
    ASSERT_EQ(coordinator.phase(), Phase::success) << coordinator.failureMessage().toStdString();

    const QList<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    const QByteArray &body = sent[0].body;
    const qsizetype audioStart = body.indexOf("Content-Type: audio/m4a\r\n\r\n");
    ASSERT_GE(audioStart, 0);
    EXPECT_GE(body.indexOf("ftyp", audioStart), 0) << "an MP4 container";
    EXPECT_GT(body.size(), 2000) << "AAC frames, not an empty container";
    const QByteArray durationPart = "name=\"duration_ms\"\r\n\r\n";
    const qsizetype durationAt = body.indexOf(durationPart);
    ASSERT_GE(durationAt, 0);
    // The value runs from the blank line after the part's headers to the next line break: "2013"
    // followed by CRLF gives 2013. Text that is no number gives 0 and fails the lower bound.
    const qsizetype valueAt = durationAt + durationPart.size();
    const int durationMs = body.mid(valueAt, body.indexOf("\r\n", valueAt) - valueAt).toInt();
    EXPECT_GE(durationMs, 1900);
    // A busy machine stops the recording later than asked: the length is what was recorded, not what was asked.
    EXPECT_LE(durationMs, recordedMs + 500) << "recorded for " << recordedMs << " ms";
    EXPECT_GE(body.indexOf("name=\"app_bundle_id\"\r\n\r\nGedit\r\n"), 0);

    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0].first, u"A tone."_s);
    EXPECT_EQ(inserted[0].second, 31337);
    EXPECT_TRUE(QDir(folder.filePath(u"dictations"_s)).entryList(QDir::Files).isEmpty()) << "the sent recording is deleted";
}

// The disk fills a second into a dictation (a file-size limit stands in for it): the recorder says so at its
// next tick and the dictation runs on in memory; the whole recording is sent, not the second the file holds,
// and its words are inserted.
TEST_F(DictationPulseTest, ADictationOnAFullDiskSaysSoAtOnceAndItsWholeRecordingIsTranscribed)
{
    signIn();
    wire("every word", "Every word.");

    coordinator.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.isRecording(); }, 10000));
    recordFor(1.0);
    // The path is kept now, while the recording is running, for the check at the end that this
    // file is gone.
    const QString file = recorder.currentURL();
    const qint64 written = QFileInfo(file).size();
    ASSERT_GT(written, 0);
    // The limit sits 1 KiB above what is already written: with 9000 bytes on disk, the file can
    // reach 10024 and no more.
    FileSizeLimit full(written + 1024);
    ASSERT_TRUE(full.active());
    const double filledAt = recorder.recordingDuration();
    QElapsedTimer told;
    told.start();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Here the clock runs ahead by 100 ms a poll instead of following the wall, so the
            // recorder's next tick comes quickly.
            clock.advance(100ms);
            return recorder.diskRefused();
        },
        10000));
    EXPECT_LT(told.elapsed(), 5000) << "told within moments of the disk refusing";
    EXPECT_TRUE(recorder.isRecording()) << "a dictation goes on in memory";
    EXPECT_EQ(coordinator.phase(), Phase::listening);
    recordFor(2.0);
    const double recorded = recorder.recordingDuration();
    // Two more seconds were recorded; asking for 1.5 leaves half a second of slack.
    EXPECT_GT(recorded, filledAt + 1.5);

    coordinator.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::success || coordinator.phase() == Phase::error; }, 20000));
    // Lifted before sent.m4a is written below, as that copy is expected to be larger than the
    // limit.
    full.lift();
    ASSERT_EQ(coordinator.phase(), Phase::success) << coordinator.failureMessage().toStdString();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0].first, u"Every word."_s);

    const QList<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    const QByteArray &body = sent[0].body;
    const QByteArray audioHeader = "Content-Type: audio/m4a\r\n\r\n";
    const qsizetype audioStart = body.indexOf(audioHeader) + audioHeader.size();
    // A missing header makes indexOf return -1, so the start would be one less than the header's
    // length and fail here.
    ASSERT_GE(audioStart, audioHeader.size());
    // The line break before the dashes belongs to the multipart delimiter, so the audio ends ahead
    // of it. Searching from the audio's start passes over the earlier delimiters.
    const qsizetype audioEnd = body.indexOf("\r\n--QuorvelDictation-", audioStart);
    ASSERT_GT(audioEnd, audioStart);
    EXPECT_GT(audioEnd - audioStart, written + 1024) << "more than the full disk could hold";
    QFile copy(folder.filePath(u"sent.m4a"_s));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(body.mid(audioStart, audioEnd - audioStart));
    copy.close();
    // Size alone would not show that the later sound is usable. Decoding the closed copy proves
    // that the container is whole and reaches past the moment the limit was set.
    const auto decoded = AudioFileReader::decode(copy.fileName());
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->seconds(), filledAt + 1.5) << "the audio from after the disk filled";
    EXPECT_FALSE(QFile::exists(file)) << "the sent recording is deleted";
}

} // namespace
} // namespace quorvel::test
