// A recording on a full disk, every way the disk refuses it (the audio file, the record of a recording
// waiting to upload, a dictation's audio), and every view of a recording saying so at once from the one
// notice: the island's status row and right ear, the recording panel, the dictation card, the capture card,
// the dashboard's live row and the companion. A process file-size limit stands in for the full disk where
// the app's own writes meet it; the in-memory microphone says when the disk refused its audio.
#include "FileSizeLimit.h"
#include "VoiceCaptureCoordinatorFixture.h"

#include "AppDictation.h"
#include "CaptureIslandVoice.h"
#include "CompanionCaptureReading.h"
#include "DictationDiskRefusal.h"
#include "DictationHUDController.h"
#include "IslandLiveStatesState.h"
#include "IslandStatusRowsState.h"
#include "LiveCaptureState.h"
#include "QuickActionsWidgetState.h"
#include "RecordingPanelState.h"
#include "dictation/DictationError.h"
#include "dictation/DictationResult.h"
#include "support/RecordingDiskNotice.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using PhaseState = VoiceCaptureCoordinator::PhaseState;
using Refusal = RecordingDiskNotice::Refusal;
using Recording = RecordingDiskNotice::Recording;

// The transcription service cannot be reached.
QCoro::Task<DictationResult> unreachableTranscription(DictationService::Upload)
{
    throw DictationError::network();
    co_return DictationResult{};
}

class RecordingOnFullDiskTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        clearNotice();
        VoiceCaptureCoordinatorTest::SetUp();
    }
    void TearDown() override
    {
        VoiceCaptureCoordinatorTest::TearDown();
        clearNotice();
    }
    static void clearNotice()
    {
        for (Recording recording : {Recording::capture, Recording::dictation, Recording::take})
            RecordingDiskNotice::shared().clear(recording);
    }

    // The island's face over the app's kind of services: the capture coordinator and the dictation.
    std::unique_ptr<QuickActionsWidgetState> island(DictationCoordinator *dictationShown = nullptr,
                                                    MacVoiceRecorder *dictationRecorder = nullptr)
    {
        IslandServices services;
        services.voice = coordinator.get();
        services.dictation = dictationShown ? dictationShown : &dictation;
        services.dictationRecorder = dictationRecorder;
        services.clock = &clock;
        return std::make_unique<QuickActionsWidgetState>(QuickActionsWidgetState::Setup{.services = services});
    }

    // What every view of the capture says: the island's row and ear, the recording panel, and the readers
    // of the card, the dashboard and the companion.
    void expectEveryCaptureViewSays(const QString &sentence, bool stillRecording)
    {
        const std::unique_ptr<QuickActionsWidgetState> face = island();
        EXPECT_EQ(face->statusRows()->message(), sentence) << "the island's status row";
        RecordingPanelState panel(coordinator.get());
        EXPECT_EQ(panel.isError() ? coordinator->errorMessage() : panel.title(), sentence) << "the recording panel";
        if (!stillRecording)
            return;
        EXPECT_EQ(face->liveStates()->diskFullSentence(), sentence) << "the island's right ear";
        EXPECT_EQ(CaptureIslandVoice::over(*coordinator)->diskFullSentence(), sentence) << "the capture card";
        LiveCaptureState dashboard(CaptureIslandVoice::over(*coordinator), clock);
        EXPECT_EQ(dashboard.diskFullSentence(), sentence) << "the dashboard's live row";
        CompanionCaptureReading companion(coordinator.get(), [] {});
        EXPECT_EQ(companion.diskFullSentence(), sentence) << "the companion";
    }

    QStringList filesIn(const QString &subfolder) const { return QDir(pathTo(subfolder)).entryList(QDir::Files); }
};

TEST_F(RecordingOnFullDiskTest, aVoiceNoteStartedOnAFullDiskSaysTheDiskIsFullNotThatTheRecordingIsEmpty)
{
    startLiveVoiceNote();
    std::shared_ptr<InMemoryAudioRecorder> mic = microphone.recorders.last();
    // Nothing reached the file: its header was refused too.
    mic->finishedBytes = QByteArray();
    mic->diskRefused = true;
    ASSERT_TRUE(runUntil([this] { return phase() == PhaseState::error; }, std::chrono::seconds(2)))
        << "told at once, not at the user's stop";
    const QString full = RecordingDiskNotice::sentence(Refusal::audioCut);
    EXPECT_EQ(coordinator->errorMessage(), full);
    expectEveryCaptureViewSays(full, false);
}

TEST_F(RecordingOnFullDiskTest, aVoiceNoteWhoseRecordTheFullDiskRefusesSaysSoAndKeepsItsAudio)
{
    startLiveVoiceNote();
    runFor(std::chrono::seconds(3));
    std::shared_ptr<InMemoryAudioRecorder> mic = microphone.recorders.last();
    {
        // The audio fits (its file is short); the record waiting to upload does not.
        FileSizeLimit full(qint64(mic->finishedBytes.value_or(QByteArray()).size()) + 40);
        ASSERT_TRUE(full.active());
        mic->diskRefused = true;
        ASSERT_TRUE(runUntil([this] { return phase() == PhaseState::error; }, std::chrono::seconds(2)));
    }
    const QString full = RecordingDiskNotice::sentence(Refusal::record);
    EXPECT_EQ(coordinator->errorMessage(), full);
    expectEveryCaptureViewSays(full, false);
    EXPECT_TRUE(store->all().isEmpty()) << "no record could be written";
    const QStringList kept = filesIn(u"data/recordings"_s);
    ASSERT_EQ(kept.size(), 1) << "what was recorded stays where launch recovery finds it";
    EXPECT_GT(QFileInfo(QDir(pathTo(u"data/recordings"_s)).filePath(kept.first())).size(), 0);
}

TEST_F(RecordingOnFullDiskTest, aMeetingOnAFullDiskSaysSoWhileItRecordsAndStopsSayingItOnceThereIsRoom)
{
    startLiveMeeting();
    deliverMeetingSecond();
    deliverMeetingSecond();
    runFor(std::chrono::milliseconds(500));
    const QStringList working = filesIn(u"data/meetings"_s);
    ASSERT_EQ(working.size(), 1);
    const QString path = QDir(pathTo(u"data/meetings"_s)).filePath(working.first());
    const QString full = RecordingDiskNotice::sentence(Refusal::meetingHeld);
    {
        FileSizeLimit limit(QFileInfo(path).size() + 16);
        ASSERT_TRUE(limit.active());
        for (int second = 0; second < 3 && coordinator->diskFullSentence().isEmpty(); ++second) {
            deliverMeetingSecond();
            runFor(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(phase(), PhaseState::recording) << "the meeting goes on in memory";
        EXPECT_EQ(coordinator->diskFullSentence(), full);
        expectEveryCaptureViewSays(full, true);
    }
    deliverMeetingSecond();
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(coordinator->diskFullSentence().isEmpty()) << "the waiting audio reached the file";
}

TEST_F(RecordingOnFullDiskTest, aDictationOnAFullDiskSaysSoOnTheIslandAndTheCardWhileItIsHeldInMemory)
{
    MacVoiceRecorder dictationRecorder(u"dictations"_s, 48000, microphone, clock, pathTo(u"data"_s));
    VoiceRecorderForDictation forDictation(dictationRecorder);
    DictationCoordinator shown;
    DictationCoordinator::Services services;
    services.recorder = &forDictation;
    services.isAuthenticated = [] { return true; };
    services.clock = &clock;
    shown.configure(std::move(services));
    followDictationDiskRefusal(shown, dictationRecorder, RecordingDiskNotice::shared());
    DictationHUDController hud(DictationHUDController::Setup{.coordinator = &shown, .recorder = &dictationRecorder});
    const std::unique_ptr<QuickActionsWidgetState> face = island(&shown, &dictationRecorder);

    shown.toggle();
    ASSERT_TRUE(runUntil([&] { return dictationRecorder.isRecording(); }));
    microphone.recorders.last()->diskRefused = true;
    runFor(std::chrono::milliseconds(200));
    ASSERT_EQ(shown.phase(), DictationCoordinator::Phase::listening) << "a dictation is held in memory to the end";
    const QString full = RecordingDiskNotice::sentence(Refusal::dictationHeld);
    EXPECT_EQ(face->statusRows()->message(), full) << "the island's status row";
    EXPECT_TRUE(face->statusRows()->wraps()) << "read whole";
    EXPECT_EQ(face->liveStates()->diskFullSentence(), full) << "the island's right ear";
    EXPECT_EQ(hud.hint(), full) << "the dictation card";
    shown.cancel();
    EXPECT_TRUE(RecordingDiskNotice::shared().sentenceFor(Recording::dictation).isEmpty()) << "nothing held any more";
}

// The dictation held in memory fails to send: it is kept for Retry in memory only, and the card and the
// island's failed-dictation row say so beside the failure.
TEST_F(RecordingOnFullDiskTest, aDictationHeldInMemoryThatFailsToSendSaysItIsKeptInMemoryOnly)
{
    MacVoiceRecorder dictationRecorder(u"dictations"_s, 48000, microphone, clock, pathTo(u"data"_s));
    VoiceRecorderForDictation forDictation(dictationRecorder);
    DictationCoordinator shown;
    DictationCoordinator::Services services;
    services.recorder = &forDictation;
    services.isAuthenticated = [] { return true; };
    services.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"5d1e2a40-0000-4000-8000-0000000000d1"_s)); };
    services.transcribe = unreachableTranscription;
    services.clock = &clock;
    shown.configure(std::move(services));
    followDictationDiskRefusal(shown, dictationRecorder, RecordingDiskNotice::shared());
    DictationHUDController hud(DictationHUDController::Setup{.coordinator = &shown, .recorder = &dictationRecorder});

    shown.toggle();
    ASSERT_TRUE(runUntil([&] { return dictationRecorder.isRecording(); }));
    std::shared_ptr<InMemoryAudioRecorder> mic = microphone.recorders.last();
    mic->diskRefused = true;
    mic->heldInMemory = QByteArray(4096, '\x22');
    runFor(std::chrono::seconds(2));
    shown.toggle();
    ASSERT_TRUE(runUntil([&] { return shown.phase() == DictationCoordinator::Phase::error; }));
    ASSERT_TRUE(shown.retainedFailure() && !shown.retainedFailure()->audio.isEmpty()) << "kept for Retry in memory";
    const QString kept = RecordingDiskNotice::sentence(Refusal::retained);
    EXPECT_TRUE(hud.failureText().endsWith(kept)) << hud.failureText().toStdString();
    const std::unique_ptr<QuickActionsWidgetState> face = island(&shown, &dictationRecorder);
    EXPECT_TRUE(face->statusRows()->message().endsWith(kept)) << face->statusRows()->message().toStdString();
    shown.setPhase(DictationCoordinator::Phase::idle);
}

} // namespace
} // namespace quorvel::test
