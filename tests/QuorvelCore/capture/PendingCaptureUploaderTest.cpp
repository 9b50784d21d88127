/*
 * These tests drive the uploader against a scripted backend, a manual clock and a store on a real
 * temporary folder. A run asks the server for the state of the row, uploads the audio, inserts the
 * row and requests the transcription, skipping what is already done. Progress is saved between the
 * steps, so the tests reload the record from disk to see what a relaunch would find. A run ends as
 * uploaded (record and audio gone), as retryLater with a time, or as parked without one. Backend
 * counters add up over a whole test, so expected counts include earlier runs.
 */
#include "EventWait.h"
#include "HeldWorkers.h"
#include "ManualClock.h"
#include "ScriptedUploadBackend.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "capture/PendingCaptureUploader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

using Outcome = PendingCaptureUploader::Outcome;

class PendingCaptureUploaderTest : public TempFolderTest
{
protected:
    PendingCaptureUploaderTest()
        : backend(nullptr)
    {
    }

    // The store lives inside the temporary folder, so it is built after the base class has set
    // that folder up, and the uploader after the store it refers to.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        store = std::make_unique<PendingCaptureStore>(pathTo(u"pending"_s));
        uploader = std::make_unique<PendingCaptureUploader>(*store, backend, clock);
    }

    // Writes a small placeholder file, as nothing here decodes it, and hands it to the store with
    // a waiting record. Tests work with the capture that adopt returns, since that is the one the
    // store knows. The capture is dated 90 minutes before the clock's time, which keeps it
    // distinct from the time of the upload.
    PendingCapture addCapture(PendingCapture::Kind kind = PendingCapture::Kind::voiceNote,
                              PendingCapture::Origin origin = PendingCapture::Origin::uploadFailed)
    {
        QDir().mkpath(pathTo(u"recordings"_s));
        const QString path = pathTo(u"recordings/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".m4a"_s);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("audio");
        file.close();
        const PendingCapture capture(QUuid::createUuid(), kind, QString(), 1.0, clock.now().addSecs(-90 * 60),
                                     std::nullopt, std::nullopt, u"🎤 Processing voice note..."_s, std::nullopt,
                                     std::nullopt, origin, PendingCapture::Status::waiting(), QUuid::createUuid());
        return runTask(store->adopt(path, capture));
    }

    PendingCapture reload(const QUuid &id) const
    {
        // A fresh store over the same folder, as after a relaunch.
        const PendingCaptureStore fresh(store->directory());
        for (const PendingCapture &capture : fresh.all())
            if (capture.id == id)
                return capture;
        // ADD_FAILURE does not stop the test, so a default capture is returned and the caller's
        // own expectations run against that.
        ADD_FAILURE() << "no record";
        return {};
    }

    Outcome run(const PendingCapture &capture) { return runTask(uploader->run(capture)); }

    // Members are destroyed in reverse order, so the uploader goes before the store, and both go
    // before the backend and clock declared here.
    ManualClock clock;
    ScriptedUploadBackend backend;
    std::unique_ptr<PendingCaptureStore> store;
    std::unique_ptr<PendingCaptureUploader> uploader;
};

} // namespace

TEST_F(PendingCaptureUploaderTest, ResumesAfterAFailedInsertWithoutSendingTheAudioAgain)
{
    const PendingCapture stored = addCapture();
    // One scripted failure is used up by the first insert, so the second insert succeeds.
    backend.insertFailures = {ScriptedUploadBackend::offline()};

    EXPECT_EQ(run(stored), Outcome::retryLater(clock.now().addSecs(60)));
    const PendingCapture saved = reload(stored.id);
    // The audio went up before the insert failed, and its path is already in the record on disk.
    // That path is what lets the next run skip the upload.
    EXPECT_EQ(saved.uploadedPath, u"probe/"_s + lowerText(stored.id) + u".m4a"_s);
    EXPECT_FALSE(saved.rowInserted);
    EXPECT_EQ(saved.attempts, 1);
    EXPECT_TRUE(saved.status.isWaiting());
    EXPECT_EQ(saved.lastErrorIsConnectivity, true);
    EXPECT_EQ(saved.lastError, u"Could not connect to the server."_s);
    EXPECT_EQ(saved.nextAttemptAt, clock.now().addSecs(60));

    // The second attempt runs from the reloaded record, although its next attempt lies ahead.
    EXPECT_EQ(run(saved), Outcome::uploaded());
    EXPECT_EQ(backend.uploads, 1);
    // The counter includes the failed insert: one failure and one success make two.
    EXPECT_EQ(backend.inserts, 2);
    EXPECT_EQ(backend.transcriptions, 1);
    EXPECT_EQ(backend.transcriptionsWithoutRow, 0);
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store->audioPath(stored)));
}

// The clock stands still, so each wait is measured from the same moment. Attempts 1 to 5 give 1,
// 5, 15, 60 and again 60 minutes: the last step repeats instead of growing further.
TEST_F(PendingCaptureUploaderTest, BackOffGrowsWithEachFailure)
{
    PendingCapture capture = addCapture();
    const std::vector<int> waits = {60, 300, 900, 3600, 3600};
    for (const int wait : waits) {
        // A plain error at the status check already counts as a failed attempt, and is recorded as
        // not being a connectivity problem.
        backend.statusFailures = {std::make_exception_ptr(QuorvelError(u"server error"_s))};
        EXPECT_EQ(run(capture), Outcome::retryLater(clock.now().addSecs(wait))) << wait;
        // The attempt count lives in the record. Running the old copy again would start from zero
        // attempts and give 60 seconds each time.
        capture = reload(capture.id);
        EXPECT_EQ(capture.lastErrorIsConnectivity, false);
    }
    EXPECT_EQ(capture.attempts, 5);
}

TEST_F(PendingCaptureUploaderTest, WhatTheServerReportsDecidesTheSteps)
{
    // "completed": nothing is sent, the capture goes.
    const PendingCapture done = addCapture();
    // The backend's rows stand for what the server holds. Here the record itself knows of no
    // progress, and the server's answer alone ends the job.
    backend.rows.insert(done.id, u"completed"_s);
    EXPECT_EQ(run(done), Outcome::uploaded());
    EXPECT_EQ(backend.uploads + backend.inserts + backend.transcriptionCalls, 0);
    EXPECT_FALSE(QFileInfo::exists(store->audioPath(done)));

    // "processing" with the audio stored: only the transcription request.
    PendingCapture processing = addCapture();
    // rowInserted stays unset on purpose: the row reported by the server is enough to skip the
    // insert.
    processing.uploadedPath = u"stored/path.m4a"_s;
    runTask(store->save(processing));
    backend.rows.insert(processing.id, u"processing"_s);
    EXPECT_EQ(run(processing), Outcome::uploaded());
    EXPECT_EQ(backend.uploads + backend.inserts, 0);
    // The request names the path kept in the record, not one built from the capture's id.
    EXPECT_EQ(backend.transcriptionPaths, QStringList{u"stored/path.m4a"_s});

    // The row vanished (deleted elsewhere): audio and row again, then the transcription.
    PendingCapture vanished = addCapture();
    // The record claims that everything was done, but the backend has no row for this id. The
    // server's answer overrides the saved flags, so all steps run again.
    vanished.uploadedPath = u"old/path.m4a"_s;
    vanished.rowInserted = true;
    vanished.transcriptionRequested = true;
    runTask(store->save(vanished));
    EXPECT_EQ(run(vanished), Outcome::uploaded());
    // Both earlier captures left these counters at zero, so the single upload and insert belong to
    // this capture.
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_EQ(backend.inserts, 1);
    EXPECT_EQ(backend.transcriptionsWithoutRow, 0);
    EXPECT_TRUE(store->all().isEmpty());
}

TEST_F(PendingCaptureUploaderTest, AMissingAudioFileParksOrFinishes)
{
    PendingCapture parked = addCapture();
    parked.attempts = 2;
    parked.nextAttemptAt = clock.now();
    runTask(store->save(parked));
    // Removing the file after the save leaves a record that points at missing audio.
    QFile::remove(store->audioPath(parked));
    EXPECT_EQ(run(parked), Outcome::parked());
    const PendingCapture saved = reload(parked.id);
    EXPECT_EQ(saved.status, PendingCapture::Status::unrecoverable(u"The recording file is missing."_s));
    EXPECT_FALSE(saved.nextAttemptAt);
    // A missing file is not counted as an attempt: the count stays at 2, while the retry time is
    // cleared and the status becomes unrecoverable.
    EXPECT_EQ(saved.attempts, 2);

    PendingCapture delivered = addCapture();
    // With the row inserted and the transcription requested, the audio is no longer needed, so its
    // absence does not matter.
    delivered.transcriptionRequested = true;
    delivered.rowInserted = true;
    runTask(store->save(delivered));
    QFile::remove(store->audioPath(delivered));
    EXPECT_EQ(run(delivered), Outcome::uploaded());
    // Zero covers both runs: a missing file is dealt with before the server is asked about the
    // row.
    EXPECT_EQ(backend.statusChecks, 0);
    EXPECT_EQ(store->all().size(), 1); // only the parked one
}

TEST_F(PendingCaptureUploaderTest, ARefusedStepParksTheCaptureStillWaitingWithItsProgress)
{
    PendingCapture capture = addCapture();
    // A retry time already in the past shows below that parking clears it, not that it was never
    // set.
    capture.nextAttemptAt = clock.now().addSecs(-5);
    runTask(store->save(capture));
    // A refusal parks the capture, where an ordinary error would schedule a retry.
    backend.transcriptionFailures = {std::make_exception_ptr(CaptureUploadRefusal(u"turned down"_s))};
    EXPECT_EQ(run(capture), Outcome::parked());
    const PendingCapture saved = reload(capture.id);
    EXPECT_TRUE(saved.status.isWaiting()) << "so the user's Retry can start it again";
    EXPECT_FALSE(saved.nextAttemptAt);
    // Unlike a missing file, a refusal does count as an attempt.
    EXPECT_EQ(saved.attempts, 1);
    EXPECT_EQ(saved.lastError, u"turned down"_s);
    EXPECT_EQ(saved.lastErrorIsConnectivity, false);
    EXPECT_TRUE(saved.uploadedPath && saved.rowInserted && !saved.transcriptionRequested);

    // The next attempt sends only what is missing.
    EXPECT_EQ(run(saved), Outcome::uploaded());
    // The totals span both runs: the first already uploaded and inserted, so the second adds
    // nothing but the transcription request.
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_EQ(backend.inserts, 1);
    EXPECT_TRUE(store->all().isEmpty());
}

TEST_F(PendingCaptureUploaderTest, InsertCarriesTheCapturesSourceAndOrigin)
{
    // A recovered capture is sent as imported, one whose upload failed as mic; the kind separately
    // decides between voice and meeting.
    const PendingCapture recovered = addCapture(PendingCapture::Kind::voiceNote, PendingCapture::Origin::recovered);
    const PendingCapture meeting = addCapture(PendingCapture::Kind::meeting, PendingCapture::Origin::uploadFailed);
    run(recovered);
    run(meeting);
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(backend.insertsSeen.size(), 2);
    EXPECT_EQ(backend.insertsSeen[0].sourceType, EntrySourceType::voice);
    EXPECT_EQ(backend.insertsSeen[0].captureOrigin, CaptureOrigin::imported);
    EXPECT_EQ(backend.insertsSeen[0].recordedAt, recovered.recordedAt);
    EXPECT_EQ(backend.insertsSeen[1].sourceType, EntrySourceType::meeting);
    EXPECT_EQ(backend.insertsSeen[1].captureOrigin, CaptureOrigin::mic);
}

TEST_F(PendingCaptureUploaderTest, EachStepWaitsForTheRecordOfTheLastWrittenOffTheCallingThread)
{
    const PendingCapture stored = addCapture();
    const auto outcome = std::make_shared<TaskOutcome>();
    // Declared outside the block so that the task outlives the held workers and can finish after
    // they are released.
    std::optional<QCoro::Task<>> running;
    {
        // A disk that stalls under the workers: the record of the upload cannot be written yet.
        HeldWorkers held;
        running.emplace(trackOutcome(uploader->run(stored), outcome));
        ASSERT_TRUE(settleEvents());
        EXPECT_EQ(backend.uploads, 1);
        EXPECT_EQ(backend.inserts, 0) << "the row was sent before the record of the upload was on disk";
        EXPECT_FALSE(outcome->done);
        // reload reads the folder through a new store, so this shows the state on disk and not
        // what the first store holds in memory.
        EXPECT_FALSE(reload(stored.id).uploadedPath);
    }
    // Leaving the block let the workers go; the pending write completes and the remaining steps
    // follow.
    ASSERT_TRUE(waitUntil([&outcome] { return outcome->done; }, 30000));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(backend.inserts, 1);
    EXPECT_EQ(backend.transcriptions, 1);
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_TRUE(PendingCaptureStore(store->directory()).all().isEmpty()) << "uploaded means gone from the disk too";
}
