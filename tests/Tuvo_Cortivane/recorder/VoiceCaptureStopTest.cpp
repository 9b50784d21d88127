/*
 * Stops running captures and follows their files: through the check of the finished audio, into
 * the pending store as a queued record, or into an error that leaves the file where it was. The
 * stop is asynchronous, so the tests read the recorder's or engine's file path while it still
 * records, then stop and wait for the uploading phase to end. The fake microphone's finishedBytes
 * decide what a voice note's file holds, while meetings get their audio second by second. The
 * rescan tests also start the queue over real folders, to see which files its passes take and
 * which they leave.
 */
#include "VoiceCaptureCoordinatorFixture.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using PhaseState = VoiceCaptureCoordinator::PhaseState;
using FilesState = CaptureUploadQueue::CaptureFilesState::Case;

namespace {

using VoiceCaptureStopTest = VoiceCaptureCoordinatorTest;

// Two different ids, so that a mix-up of project and folder on the way to the record would fail
// the comparison.
const QUuid projectId = QUuid(QStringLiteral("11111111-1111-4111-8111-111111111111"));
const QUuid folderId = QUuid(QStringLiteral("22222222-2222-4222-8222-222222222222"));

TEST_F(VoiceCaptureStopTest, AVoiceNoteIsCheckedAndQueuedWithItsRecord)
{
    // Read before the start, because the record must carry the time the capture began and not the
    // time of the stop, two seconds later.
    const QDateTime startedAt = clock.now();
    startLiveVoiceNote(projectId, folderId);
    runFor(2s);
    const QString file = recorder->currentURL();

    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    EXPECT_EQ(phase(), PhaseState::uploading) << "synchronously, before anything is awaited";
    EXPECT_EQ(coordinator->captureFilesState().state, FilesState::finishing);
    // Waits for any phase other than uploading, so a failed stop ends the wait as well and the
    // next line can print its message.
    ASSERT_TRUE(runUntil([this] { return phase() != PhaseState::uploading; }));
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();

    const QList<PendingCapture> stored = store->all();
    ASSERT_EQ(stored.size(), 1);
    const PendingCapture &capture = stored.first();
    EXPECT_EQ(coordinator->lastVoiceNoteEntryId(), capture.id);
    EXPECT_EQ(capture.kind, PendingCapture::Kind::voiceNote);
    EXPECT_DOUBLE_EQ(capture.durationSeconds, 1.0) << "the file's own length, not the 2 s the timer ran";
    EXPECT_EQ(capture.recordedAt, startedAt);
    EXPECT_EQ(capture.projectId, projectId);
    EXPECT_EQ(capture.themeId, folderId);
    // Compared as UTF-8 bytes, so the result does not depend on how a compiler reads an emoji in
    // the source.
    EXPECT_EQ(capture.placeholderContent.toUtf8(), QByteArray("\xF0\x9F\x8E\xA4 Processing voice note..."));
    EXPECT_EQ(capture.metadata, std::nullopt);
    EXPECT_EQ(capture.sourceImageURL, std::nullopt);
    EXPECT_EQ(capture.origin, PendingCapture::Origin::uploadFailed);
    EXPECT_TRUE(capture.status.isWaiting());
    EXPECT_EQ(capture.userId, userA) << "stamped by the queue";
    EXPECT_FALSE(QFile::exists(file)) << "the audio moved into the store";

    EXPECT_FALSE(surfaces.panelVisible);
    EXPECT_FALSE(activityHeld());
    EXPECT_TRUE(modes.used().contains(FourWaysMode::quickNote));
    EXPECT_EQ(coordinator->captureFilesState().state, FilesState::none);

    // Once the note reached the backend, the captured entry is reported.
    waitUntilIdle();
    // The event is reported only after the upload, so it can be counted only once the queue has
    // gone idle.
    const QList<InMemoryAnalyticsService::Call> captured = capturedEntries();
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().properties.value(QStringLiteral("source_type")), QStringLiteral("voice"));
    EXPECT_EQ(captured.first().properties.value(QStringLiteral("duration_seconds")).toDouble(), 1.0);
    EXPECT_EQ(captured.first().properties.value(QStringLiteral("has_audio")), true);
}

TEST_F(VoiceCaptureStopTest, AFolderWithoutItsProjectIsDropped)
{
    // A folder is kept only together with its project. The first test passes both and finds both
    // in the record; here the lone folder must vanish as well.
    startLiveVoiceNote(std::nullopt, folderId);
    stopAndSettle();
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().projectId, std::nullopt);
    EXPECT_EQ(store->all().first().themeId, std::nullopt);
}

TEST_F(VoiceCaptureStopTest, AFileThatFailsTheCheckIsKeptAndExplained)
{
    // An MP4 needs its moov box to locate the samples. With ftyp and mdat alone the file has audio
    // bytes that cannot be read, which is the case the third message explains.
    QByteArray unfinalized = Mp4Boxes::ftyp();
    unfinalized += Mp4Boxes::box("mdat", QByteArray(2048, '\x21'));
    const struct
    {
        QByteArray bytes;
        const char16_t *message;
    } cases[] = {
        {QByteArray(), u"This recording is empty — no audio was captured."},
        {QByteArrayLiteral("not a movie at all, just text"),
         u"This file isn't a readable audio recording, so it has no audio to transcribe."},
        {unfinalized,
         u"This recording didn't finish saving, so it contains no audio to transcribe. It can't be recovered."},
    };
    for (const auto &c : cases) {
        // Sets what the recorder's finished file will contain, so it has to come before the start.
        // From the second row on, the start is made from the error of the row before.
        microphone.finishedBytes = c.bytes;
        startLiveVoiceNote(projectId);
        const QString file = recorder->currentURL();
        stopAndSettle();
        EXPECT_EQ(phase(), PhaseState::error);
        EXPECT_EQ(coordinator->errorMessage(), QString::fromUtf16(c.message));
        EXPECT_TRUE(QFile::exists(file)) << "left where the recorder put it";
        EXPECT_TRUE(store->all().isEmpty());
        EXPECT_TRUE(surfaces.panelVisible) << "the panel shows the message";
        EXPECT_FALSE(activityHeld());
        EXPECT_EQ(coordinator->captureFilesState().state, FilesState::none);
    }
}

TEST_F(VoiceCaptureStopTest, AFileWhoseLengthCannotBeReadIsQueuedWithTheRecordersTime)
{
    // A finished movie whose header declares no length: the check passes, no length can be read.
    microphone.finishedBytes = Mp4Boxes::ftyp() + Mp4Boxes::box("mdat", QByteArray(64, '\x11'))
                             + Mp4Boxes::box("moov", Mp4Boxes::mvhd(1000, 0));
    // The header's length works out as 0 / 1000 = 0 s. That must count as unknown and not be
    // stored as a recording of no length.
    startLiveVoiceNote();
    runFor(3s);
    // Read just before the stop, since this is the value the record has to fall back on.
    const double timerSeconds = recorder->recordingDuration();
    stopAndSettle();
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_DOUBLE_EQ(store->all().first().durationSeconds, timerSeconds);
}

TEST_F(VoiceCaptureStopTest, ARecorderThatStalledShowsItsOwnSentence)
{
    // The file is well formed and 5 s long, so the file check has nothing to object to. The error
    // has to come from the recorder, which ran for 40 s without getting that much audio, and it
    // must keep the file out of the queue.
    microphone.finishedBytes = Mp4Boxes::finishedRecording(5.0);
    startLiveVoiceNote();
    runFor(40s, 100ms);
    stopAndSettle();
    EXPECT_EQ(phase(), PhaseState::error);
    EXPECT_TRUE(coordinator->errorMessage().startsWith(QStringLiteral("The microphone stopped supplying audio")))
        << coordinator->errorMessage().toStdString();
    EXPECT_TRUE(store->all().isEmpty());
}

TEST_F(VoiceCaptureStopTest, TheMeetingKeyStopsAndQueuesARunningVoiceNote)
{
    startLiveVoiceNote();
    // While a capture runs, this key acts on that capture whatever its kind; only from idle does
    // it lead to a meeting.
    coordinator->toggleCapture(false);
    EXPECT_EQ(phase(), PhaseState::uploading);
    ASSERT_TRUE(runUntil([this] { return phase() == PhaseState::idle; }));
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(soundSystem.buildCount(), 0) << "no meeting started";

    // While a stop runs every press is ignored.
    startLiveVoiceNote();
    // The first call stops the note. No time runs before the next three, so they all meet the
    // uploading phase: the toggle and the cancel do nothing, and only the refused meeting beeps.
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    coordinator->toggleVoiceNote(std::nullopt, std::nullopt);
    coordinator->cancelCapture();
    coordinator->startMeeting(std::nullopt);
    EXPECT_EQ(phase(), PhaseState::uploading);
    EXPECT_EQ(surfaces.beeps, 1) << "the meeting start beeps";
    ASSERT_TRUE(runUntil([this] { return phase() == PhaseState::idle; }));
    // One record from each note: the ignored cancel did not lose the second one, and the ignored
    // toggle did not queue it twice.
    EXPECT_EQ(store->all().size(), 2);
}

TEST_F(VoiceCaptureStopTest, AMeetingIsQueuedWithItsSeedAndMeasuredLength)
{
    MeetingCaptureContext context;
    context.title = QStringLiteral("Weekly sync");
    context.meetingURL = QStringLiteral("https://meet.example.com/abc-defg-hij");
    context.platform = MeetingPlatform::googleMeet;
    context.scheduledAtISO = QStringLiteral("2026-01-05T09:00:00Z");
    const QDateTime startedAt = clock.now();
    startLiveMeeting(context);
    EXPECT_EQ(coordinator->meetingTitle(), QStringLiteral("Weekly sync"));
    const QString file = engine->currentFile();
    EXPECT_EQ(coordinator->captureFilesState().files, QSet<QString>{file});
    // Audio and clock move on together, so the timer and the file's own length both come to 3 s.
    for (int second = 0; second < 3; ++second) {
        deliverMeetingSecond();
        clock.advance(1s);
    }
    EXPECT_DOUBLE_EQ(coordinator->recordingDuration(), 3.0);

    stopAndSettle();
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();
    const QList<PendingCapture> stored = store->all();
    ASSERT_EQ(stored.size(), 1);
    const PendingCapture &capture = stored.first();
    EXPECT_EQ(capture.kind, PendingCapture::Kind::meeting);
    // The file's length need not be exactly 3 s, hence the tolerance. The metadata further down is
    // held to 1e-9 instead, because it must carry this very number and not a second measurement.
    EXPECT_NEAR(capture.durationSeconds, 3.0, 0.05) << "measured from the file";
    EXPECT_EQ(capture.recordedAt, startedAt);
    EXPECT_EQ(capture.projectId, std::nullopt);
    EXPECT_EQ(capture.themeId, std::nullopt);
    EXPECT_EQ(capture.placeholderContent.toUtf8(),
              QByteArray("\xF0\x9F\x8E\x99\xEF\xB8\x8F Processing meeting recording\xE2\x80\xA6"));
    ASSERT_TRUE(capture.metadata);
    const Json &meeting = (*capture.metadata)["meeting"];
    EXPECT_EQ(meeting["capture_mode"], "local");
    EXPECT_EQ(meeting["platform"], "google_meet");
    EXPECT_EQ(meeting["meeting_url"], "https://meet.example.com/abc-defg-hij");
    EXPECT_EQ(meeting["scheduled_at"], "2026-01-05T09:00:00Z");
    EXPECT_NEAR(meeting["duration_seconds"].get<double>(), capture.durationSeconds, 1e-9);
    EXPECT_FALSE(capture.metadata->contains("capture_note"));
    EXPECT_FALSE(coordinator->isMeeting());
    EXPECT_EQ(coordinator->lastVoiceNoteEntryId(), std::nullopt) << "only voice notes set it";
    EXPECT_TRUE(modes.used().contains(FourWaysMode::meeting));
    EXPECT_FALSE(activityHeld());

    waitUntilIdle();
    const QList<InMemoryAnalyticsService::Call> captured = capturedEntries();
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().properties.value(QStringLiteral("source_type")), QStringLiteral("meeting"));
}

TEST_F(VoiceCaptureStopTest, AHotKeyMeetingGetsAnEmptyContextSeed)
{
    coordinator->toggleCapture(false);
    settle();
    ASSERT_TRUE(coordinator->engineLive());
    // One second of audio keeps the file from being empty, which would end the stop in an error
    // and leave no record to look at.
    deliverMeetingSecond();
    clock.advance(1s);
    stopAndSettle();
    const QList<PendingCapture> stored = store->all();
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored.first().metadata);
    const Json meeting = (*stored.first().metadata)["meeting"];
    EXPECT_EQ(meeting["capture_mode"], "local");
    // The keys must be left out altogether: contains would also be true for a key present with a
    // null value.
    EXPECT_FALSE(meeting.contains("platform"));
    EXPECT_FALSE(meeting.contains("meeting_url"));
    EXPECT_FALSE(meeting.contains("scheduled_at"));
}

// The queue started over real capture folders, so a failed enqueue can be rescued by its rescans.
class VoiceCaptureRescanTest : public VoiceCaptureCoordinatorTest
{
protected:
    // Gives the queue both capture folders to scan, so its rescans find files that meetings and
    // voice notes left behind.
    void customize(CaptureUploadQueue::Collaborators &collaborators) override
    {
        collaborators.captureFolders = {pathTo(QStringLiteral("data/meetings")), pathTo(QStringLiteral("data/recordings"))};
    }
};

TEST_F(VoiceCaptureRescanTest, AFailedEnqueueIsExplainedAndTheFileOfferedAgainByTheRescan)
{
    queue->start();
    // Launch recovery scans too, so it has to be over before the capture begins. The log is opened
    // only after it, so that it holds nothing from the launch.
    ASSERT_TRUE(runUntil([this] { return queue->triggersInstalled(); })) << "launch recovery never ended";
    LogCapture log;
    startLiveMeeting();
    const QString file = engine->currentFile();
    // Gives the file real audio, so that the stop gets past the file check and fails at the queue.
    for (int second = 0; second < 2; ++second) {
        deliverMeetingSecond();
        clock.advance(1s);
    }

    // The pending folder cannot be made: the queue refuses the file.
    const QString pending = pathTo(QStringLiteral("pending"));
    QDir(pending).removeRecursively();
    {
        // A plain file under the folder's name keeps the folder from being created. The inner
        // scope closes it, so it can be removed by name later.
        QFile blocker(pending);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    stopAndSettle();
    EXPECT_EQ(phase(), PhaseState::error);
    EXPECT_EQ(coordinator->errorMessage(),
              QStringLiteral("Couldn't queue the recording: The folder for recordings waiting to upload could not be created."));
    EXPECT_TRUE(coordinator->isMeeting()) << "the kind stays with the error";
    EXPECT_TRUE(QFile::exists(file)) << "left for the rescan";

    // The pass at once cannot take it either (its measuring runs on the queue's own worker, hence the
    // real wait); the later one does once the folder can be made again and the file is no longer fresh.
    const QString rescanLine = QStringLiteral("[CaptureUploadQueue] rescan after a failed stop: ran(leftovers: 1, orphans: 0)");
    // This wait must come before the blocker is removed, or the first pass might already succeed.
    // One leftover in the line means that the pass saw the file and left it in place.
    ASSERT_TRUE(test::waitUntil([&log, &rescanLine] { return !log.lines().filter(rescanLine).isEmpty(); }, 15000));
    EXPECT_TRUE(QFile::exists(file));
    QFile::remove(pending);
    QFile recording(file);
    ASSERT_TRUE(recording.open(QIODevice::ReadWrite));
    // The disk stamps the file with real time, but the queue judges its age by the test clock, so
    // the time is set 600 s before that clock. Qt requires the file to be open for setFileTime.
    ASSERT_TRUE(recording.setFileTime(clock.now().addSecs(-600), QFileDevice::FileModificationTime));
    recording.close();
    // Carries the test clock past the later rescan. The audio is measured on a real worker, so the
    // result below is awaited in real time.
    runFor(130s, 1s);
    ASSERT_TRUE(test::waitUntil([this] { return queue->items().size() == 1; }, 15000));
    const PendingCapture &recovered = queue->items().first();
    // The origin tells the two ways in apart: a normal stop stores uploadFailed, a file found by a
    // rescan is stored as recovered.
    EXPECT_EQ(recovered.origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(recovered.kind, PendingCapture::Kind::meeting);
    EXPECT_TRUE(QFile::exists(QDir(pending).filePath(recovered.audioFileName)));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(VoiceCaptureRescanTest, TheQueueLeavesTheFileBeingWrittenAlone)
{
    queue->start();
    ASSERT_TRUE(runUntil([this] { return queue->triggersInstalled(); })) << "launch recovery never ended";
    startLiveVoiceNote();
    const QString file = recorder->currentURL();
    runFor(1s);
    // The pass is told that it is an hour later, so the file no longer looks fresh. What must
    // spare it is the coordinator's word that it is still being written.
    QCoro::Task<CaptureUploadQueue::RescanResult> pass = queue->rescan(true, clock.now().addSecs(3600));
    runTask(std::move(pass));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_EQ(phase(), PhaseState::recording);
}

} // namespace
