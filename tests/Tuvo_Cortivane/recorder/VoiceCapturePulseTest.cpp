#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "PulseServer.h"
#include "VoiceCaptureCoordinatorFixture.h"

#include "audio/PulseAudioInput.h"
#include "audio/PulseCaptureGraphHost.h"
#include "capture/AudioContainerCheck.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using PhaseState = VoiceCaptureCoordinator::PhaseState;

namespace {

// The coordinator over the private PulseAudio server: the sine source is the microphone and the null
// sink's monitor the other side of the call. The coordinator's waits run in virtual time; the audio runs
// in real time. The sink is kept running, so its monitor's first audio comes at once.
class VoiceCapturePulseTest : public WithPulseServer<VoiceCaptureCoordinatorTest>
{
protected:
    static void SetUpTestSuite() { server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running); }

    VoiceCapturePulseTest()
    {
        audioInput = &pulseMicrophone;
        graphHost = &pulseSoundSystem;
    }

    void TearDown() override
    {
        if (coordinator)
            coordinator->cancelCapture();
        // A test that crashed the server leaves it running again for the next one.
        EXPECT_TRUE(server->restart());
        WithPulseServer<VoiceCaptureCoordinatorTest>::TearDown();
    }

    // Turns the event loop for `seconds` of real time while virtual time keeps pace, so the duration
    // ticks follow the audio.
    void recordFor(double seconds)
    {
        QElapsedTimer wall;
        wall.start();
        EXPECT_TRUE(followAudioUntil([&] { return wall.elapsed() >= qint64(seconds * 1000); }, int(seconds * 1000) + 5000));
    }

    // Turns the event loop until `done` (or `ceilingMs` pass) while virtual time keeps pace with real time.
    bool followAudioUntil(const std::function<bool()> &done, int ceilingMs)
    {
        QElapsedTimer wall;
        wall.start();
        qint64 followed = 0;
        return test::waitUntil(
            [&] {
                const qint64 now = wall.elapsed();
                clock.advance(std::chrono::milliseconds(now - followed));
                followed = now;
                return done();
            },
            ceilingMs);
    }

    // Stops the server for good; the engine's rebuilds or the recorder's re-kicks retry in virtual time until
    // it gives up, and the recording is then stopped and queued. The retries (a minute of virtual time) pass
    // a second per turn; from the give-up on, the stop and the queueing wait on real file work and get 100 ms.
    void crashServerUntilGivenUp()
    {
        LogCapture log;
        ASSERT_TRUE(server->crash());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                clock.advance(log.contains(QStringLiteral("giving up after")) ? 100ms : 1000ms);
                return phase() == PhaseState::error;
            },
            60000));
        EXPECT_TRUE(log.contains(QStringLiteral("giving up after")));
    }

    // The record and its audio in the pending store.
    std::pair<PendingCapture, QString> onlyStored() const
    {
        const QList<PendingCapture> stored = store->all();
        EXPECT_EQ(stored.size(), 1);
        if (stored.isEmpty())
            return {};
        return {stored.first(), QDir(pathTo(QStringLiteral("pending"))).filePath(stored.first().audioFileName)};
    }

    void recordThroughARestart(bool clean);

    PulseAudioInput pulseMicrophone;
    PulseCaptureGraphHost pulseSoundSystem;
};

TEST_F(VoiceCapturePulseTest, AVoiceNoteFromTheMicrophoneReachesThePendingStore)
{
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 15000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    recordFor(2.0);

    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            if (phase() == PhaseState::uploading)
                clock.advance(50ms);
            return phase() != PhaseState::uploading;
        },
        15000));
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(capture.placeholderContent, QStringLiteral("🎤 Processing voice note..."));
    EXPECT_EQ(capture.id, coordinator->lastVoiceNoteEntryId());
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(capture.durationSeconds, 1.0) << "measured from the file";
    EXPECT_LE(capture.durationSeconds, 10.0) << "the sine source hands audio over ahead of real time";
}

TEST_F(VoiceCapturePulseTest, AThreeSecondMeetingReachesThePendingStore)
{
    coordinator->startMeeting(std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 15000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    // Wait for the first audio before timing anything.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            clock.advance(250ms);
            return coordinator->recordingDuration() > 0;
        },
        15000));
    const double before = coordinator->recordingDuration();
    recordFor(3.0);
    EXPECT_EQ(phase(), PhaseState::recording) << "audio arrived: the watchdog let it run";
    EXPECT_EQ(preferences.boolValue(VoiceCaptureCoordinator::capturedSystemAudioKey), true);

    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return phase() != PhaseState::uploading; }, 15000));
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    // The sink hands audio over in blocks of up to 2 s, and a loaded machine delays them: the length
    // must show the 3 s that were recorded, give or take one block either side.
    EXPECT_GE(capture.durationSeconds, before + 1.0);
    EXPECT_LE(capture.durationSeconds, before + 3.0 + 4.0);
    ASSERT_TRUE(capture.metadata);
    EXPECT_NEAR((*capture.metadata)["meeting"]["duration_seconds"].get<double>(), capture.durationSeconds, 1e-9);
    EXPECT_TRUE(modes.used().contains(FourWaysMode::meeting));
}

TEST_F(VoiceCapturePulseTest, AMeetingWhoseSoundServerNeverReturnsIsQueuedWithTheReason)
{
    coordinator->startMeeting(std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 30000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            clock.advance(250ms);
            return coordinator->recordingDuration() > 0;
        },
        30000));

    ASSERT_NO_FATAL_FAILURE(crashServerUntilGivenUp());
    EXPECT_EQ(coordinator->errorMessage(), MeetingCaptureEngine::serverLostSentence);
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    EXPECT_GT(capture.durationSeconds, 0.0);
}

// Crashed and back a second later, or stopped cleanly and back at once (before the stall watch looks again):
// the voice note goes on into its file.
void VoiceCapturePulseTest::recordThroughARestart(bool clean)
{
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 30000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    recordFor(1.0);
    const double before = coordinator->recordingDuration();
    if (clean) {
        ASSERT_TRUE(server->stopCleanly());
    } else {
        ASSERT_TRUE(server->crash());
        recordFor(1.0);
    }
    ASSERT_TRUE(server->restart());
    // The stall watch re-kicks the recorder, which reconnects to the new server.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(250ms);
            return coordinator->recordingDuration() > before + 1.0;
        },
        60000));

    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            if (phase() == PhaseState::uploading)
                clock.advance(50ms);
            return phase() != PhaseState::uploading;
        },
        30000));
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    EXPECT_GT(capture.durationSeconds, before + 1.0) << "audio from after the restart, in the same file";
}

TEST_F(VoiceCapturePulseTest, AVoiceNoteGoesOnIntoItsFileAfterTheSoundServerCrashed)
{
    recordThroughARestart(false);
}

TEST_F(VoiceCapturePulseTest, AVoiceNoteGoesOnIntoItsFileAfterAFastCleanRestart)
{
    recordThroughARestart(true);
}

TEST_F(VoiceCapturePulseTest, AVoiceNoteWhoseSoundServerNeverReturnsIsQueuedWithTheReason)
{
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 30000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    recordFor(2.0);

    ASSERT_NO_FATAL_FAILURE(crashServerUntilGivenUp());
    EXPECT_EQ(coordinator->errorMessage(), MacVoiceRecorder::serverLostSentence);
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(capture.durationSeconds, 1.0) << "what was recorded before the server stopped";
}

// The disk fills a second into a voice note (a file-size limit stands in for it): the recording stops at
// once and says why, and what reached the file is queued.
TEST_F(VoiceCapturePulseTest, AVoiceNoteOnAFullDiskSaysSoAtOnceAndKeepsWhatWasWritten)
{
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return coordinator->engineLive() || phase() != PhaseState::recording; }, 15000));
    ASSERT_TRUE(coordinator->engineLive()) << coordinator->errorMessage().toStdString();
    recordFor(1.0);
    const qint64 written = QFileInfo(coordinator->recorder()->currentURL()).size();
    ASSERT_GT(written, 0);

    FileSizeLimit full(written + 4096);
    ASSERT_TRUE(full.active());
    const double filledAt = coordinator->recordingDuration();
    ASSERT_TRUE(followAudioUntil(
        [this] { return phase() != PhaseState::recording && phase() != PhaseState::uploading; }, 30000));
    full.lift();
    ASSERT_EQ(phase(), PhaseState::error);
    EXPECT_EQ(coordinator->errorMessage(), MacVoiceRecorder::diskFullSentence);
    EXPECT_LT(coordinator->recordingDuration(), filledAt + 5.0) << "told at once, not at the user's stop";
    const auto [capture, audio] = onlyStored();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(AudioContainerCheck::inspectFile(audio), AudioContainerCheck::Verdict::ok);
    EXPECT_GE(capture.durationSeconds, 0.5) << "what was recorded before the disk filled";
}

} // namespace
