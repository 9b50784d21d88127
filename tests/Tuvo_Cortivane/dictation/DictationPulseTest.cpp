#include "PulseServer.h"
#include "SignedInGatewayFixture.h"

#include "AppDictation.h"
#include "audio/PulseAudioInput.h"
#include "recorder/voice/MacVoiceRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationService.h"
#include "EventWait.h"

#include <QtCore/QElapsedTimer>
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
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::liveSinkMonitor); }

    void recordFor(double seconds)
    {
        QElapsedTimer wall;
        wall.start();
        qint64 followed = 0;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                const qint64 now = wall.elapsed();
                clock.advance(std::chrono::milliseconds(now - followed));
                followed = now;
                return now >= qint64(seconds * 1000);
            },
            int(seconds * 1000) + 10000));
    }

    QTemporaryDir folder;
    PulseAudioInput microphone;
};

TEST_F(DictationPulseTest, ATwoSecondToneIsOneUploadAndItsReplyIsInserted)
{
    signIn();
    const QByteArray path = "/functions/v1/transcribe-dictation";
    backend.on("POST", path, [](const RecordedRequest &request) {
        // Warm-ups are JSON; the upload is the recording.
        if (request.header("Content-Type").startsWith("application/json"))
            return ScriptedReply::json(200, {{"ok", true}});
        return ScriptedReply::json(200, {{"raw_text", "a tone"}, {"text", "A tone."}});
    });
    MacVoiceRecorder recorder(u"dictations"_s, 48000, microphone, clock, folder.path());
    VoiceRecorderForDictation dictationRecorder(recorder);
    DictationService dictations(service);
    QList<QPair<QString, std::optional<qint32>>> inserted;
    DictationCoordinator coordinator;
    DictationCoordinator::Services services;
    services.recorder = &dictationRecorder;
    services.transcribe = [&](DictationService::Upload upload) { return dictations.transcribe(std::move(upload)); };
    services.warmUp = [&] { return dictations.warmUp(); };
    services.insert = [&](QString text, std::optional<qint32> pid, bool) -> QCoro::Task<DictationInsertOutcome> {
        inserted.append({text, pid});
        co_return DictationInsertOutcome::paste();
    };
    services.isAuthenticated = [&] { return service.isAuthenticated(); };
    services.frontmostApp = [] { return DictationCoordinator::TargetApp{31337, u"Gedit"_s, u"Text Editor"_s, {}}; };
    services.clock = &clock;
    coordinator.configure(std::move(services));

    coordinator.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.isRecording(); }, 10000));
    QElapsedTimer recording;
    recording.start();
    recordFor(2.0);
    coordinator.toggle();
    const qint64 recordedMs = recording.elapsed();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() == Phase::success || coordinator.phase() == Phase::error; }, 20000));
    ASSERT_EQ(coordinator.phase(), Phase::success) << coordinator.failureMessage().toStdString();

    QList<RecordedRequest> uploads;
    for (const RecordedRequest &request : backend.requestsTo("POST", path)) {
        if (request.header("Content-Type").startsWith("multipart/form-data"))
            uploads.append(request);
    }
    ASSERT_EQ(uploads.size(), 1);
    const QByteArray &body = uploads[0].body;
    const qsizetype audioStart = body.indexOf("Content-Type: audio/m4a\r\n\r\n");
    ASSERT_GE(audioStart, 0);
    EXPECT_GE(body.indexOf("ftyp", audioStart), 0) << "an MP4 container";
    EXPECT_GT(body.size(), 2000) << "AAC frames, not an empty container";
    const QByteArray durationPart = "name=\"duration_ms\"\r\n\r\n";
    const qsizetype durationAt = body.indexOf(durationPart);
    ASSERT_GE(durationAt, 0);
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

} // namespace
} // namespace quorvel::test
