/*
 * Drives the upload queue, its uploader and the owner check against a scripted backend in virtual
 * time, and checks what is sent, stored and listed. A capture is enqueued or put straight into the
 * store, then a kick or retry takes it through status check, audio upload, insert and
 * transcription, with its progress saved in the record. Scripted failures are used up in order, so
 * a one-entry list fails one call and lets the next through. Tests must advance the clock and
 * settle the disk work themselves, or an attempt stays where it is.
 */
#include "CaptureUploadQueueFixture.h"
#include "EventWait.h"
#include "HeldWorkers.h"

#include "capture/CaptureMetadata.h"
#include "capture/CaptureUploadFailure.h"
#include "support/DateCoding.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>

#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

// A: an upload resumes from its saved record after a relaunch, without sending the audio twice.
TEST_F(CaptureUploadQueueTest, A_ResumableUploaderAcrossARelaunch)
{
    // With no step delay, runTask can carry an attempt to its end without anyone advancing the
    // virtual clock.
    backend.stepDelay = Clock::Duration(0);
    // The audio goes up first and only the insert fails, so the record is left with an uploaded
    // path and no row, the state a relaunch has to pick up from.
    backend.insertFailures = {ScriptedUploadBackend::offline()};
    const QString recording = writeRecording();
    const PendingCapture stored = runTask(store->adopt(recording, makeVoiceCapture(0)));
    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_TRUE(QFileInfo::exists(store->audioPath(stored)));
    EXPECT_TRUE(stored.audioFileName.endsWith(u".m4a"_s));

    const auto first = runTask(uploader->run(stored));
    EXPECT_EQ(first.kind, PendingCaptureUploader::Outcome::Case::retryLater);
    EXPECT_GT(first.retryAt, clock.now());

    // A second store on the same folder sees only what reached the disk, so the checks below can't
    // pass on something the first store merely holds in memory.
    const PendingCaptureStore fresh(store->directory());
    ASSERT_EQ(fresh.all().size(), 1);
    const PendingCapture reloaded = fresh.all().first();
    EXPECT_TRUE(reloaded.uploadedPath && !reloaded.rowInserted && reloaded.attempts == 1 && reloaded.status.isWaiting());

    // The owner check is built over one store, so the relaunched side needs its own over the new
    // one. The scripted backend is shared, so its counters add up both runs: one upload, but two
    // inserts, the failed one and the repeated one.
    OwnerBoundBackend freshOwner(backend, fresh, [this] { return account; });
    PendingCaptureUploader second(fresh, freshOwner, clock);
    EXPECT_EQ(runTask(second.run(reloaded)), PendingCaptureUploader::Outcome::uploaded());
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_EQ(backend.inserts, 2);
    EXPECT_EQ(backend.transcriptions, 1);
    EXPECT_EQ(backend.transcriptionsWithoutRow, 0);
    EXPECT_TRUE(fresh.all().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fresh.audioPath(reloaded)));
}

// B: the first attempt at enqueue, listing, back-off, Retry and one upload at a time.
TEST_F(CaptureUploadQueueTest, B_FirstAttemptListingBackOffAndRetry)
{
    backend.insertFailures = {ScriptedUploadBackend::offline()};
    std::optional<bool> onDiskAtFirstCall;
    // The status check is the first backend call of an attempt. Only the first answer is kept, so
    // the later attempt can't overwrite it.
    backend.onStatusCheck = [this, &onDiskAtFirstCall](QUuid id) {
        if (!onDiskAtFirstCall) {
            const std::optional<PendingCapture> stored = record(id);
            onDiskAtFirstCall = stored && QFileInfo::exists(store->audioPath(*stored));
        }
    };
    const QString recording = writeRecording();
    const PendingCapture first = makeVoiceCapture(400, userB); // enqueue stamps the signed-in account
    runTask(queue->enqueue(recording, first));

    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_EQ(record(first.id)->userId, userA);
    EXPECT_EQ(queue->activeId(), first.id);
    EXPECT_TRUE(queue->items().isEmpty()); // on its first attempt: not listed

    // Both calls come while the first attempt is running and must change nothing: the record
    // stays, and the attempts counter below ends at 1, not 2.
    queue->deleteCapture(first.id);
    queue->retry(first.id);
    EXPECT_TRUE(record(first.id)); // no delete while it uploads
    waitUntilIdle();
    EXPECT_EQ(onDiskAtFirstCall, true);

    const PendingCapture failed = *record(first.id);
    EXPECT_TRUE(failed.status.isWaiting());
    EXPECT_EQ(failed.attempts, 1);
    EXPECT_EQ(failed.lastErrorIsConnectivity, true);
    EXPECT_GT(*failed.nextAttemptAt, clock.now().addSecs(30));
    EXPECT_EQ(itemIds(), QList<QUuid>{first.id});
    EXPECT_TRUE(uploaded.isEmpty());

    // A kick respects the back-off date while retry overrides it, so the same capture stays idle
    // here and starts a few lines below without the clock moving.
    queue->kick();
    EXPECT_FALSE(queue->activeId()); // held until its date

    queue->retry(first.id);
    settleDisk();
    EXPECT_EQ(queue->activeId(), first.id);
    EXPECT_EQ(itemIds(), QList<QUuid>{first.id}); // listed while it uploads
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{first.id});
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_TRUE(queue->items().isEmpty());
    EXPECT_EQ(backend.uploads, 1);

    const PendingCapture second = makeVoiceCapture(300);
    const PendingCapture third = makeMeetingCapture(200);
    runTask(queue->enqueue(writeRecording(), second));
    runTask(queue->enqueue(writeRecording(u"meetings"_s), third));
    EXPECT_EQ(queue->activeId(), second.id);
    EXPECT_EQ(store->all().size(), 2);
    EXPECT_TRUE(queue->items().isEmpty());
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{first.id, second.id, third.id}));
    EXPECT_EQ(backend.maxInFlight, 1);
    EXPECT_EQ(refreshes, 3);
}

TEST_F(CaptureUploadQueueTest, B_DueCapturesGoOldestRecordingFirst)
{
    // The newer recording is added first, so going by order of arrival would give the wrong
    // result: 900 seconds ago has to come before 100.
    const PendingCapture newer = addDirectly(makeVoiceCapture(100));
    const PendingCapture older = addDirectly(makeVoiceCapture(900));
    queue->kick();
    EXPECT_EQ(queue->activeId(), older.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{older.id, newer.id}));
}

// A poll of the queue that runs right after an upload ends must not find it idle while another capture is due.
TEST_F(CaptureUploadQueueTest, B_TheNextCaptureStartsInTheStepThatEndsTheLastOne)
{
    const PendingCapture older = addDirectly(makeVoiceCapture(900));
    const PendingCapture newer = addDirectly(makeVoiceCapture(100));
    queue->kick();
    ASSERT_EQ(queue->activeId(), older.id);
    // Virtual time, and the record writes each step waits for.
    for (int i = 0; i < 100 && uploaded.isEmpty(); ++i) {
        clock.advance(std::chrono::milliseconds(10));
        settleDisk();
    }
    ASSERT_EQ(uploaded, QList<QUuid>{older.id});
    // Nothing advances the clock between the report and this check, so the next capture must
    // already have been started by the step that ended the last one.
    EXPECT_EQ(queue->activeId(), newer.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{older.id, newer.id}));
}

// Quitting waits for the upload under way, and only for that one: the next capture waits for the next start.
TEST_F(CaptureUploadQueueTest, B_QuittingWaitsForTheUploadUnderWay)
{
    const PendingCapture first = addDirectly(makeVoiceCapture(900));
    const PendingCapture second = addDirectly(makeVoiceCapture(100));
    queue->kick();
    EXPECT_EQ(exitWork.pending().value(ExitWork::Kind::upload), 1);
    bool ended = false;
    // The work and the flag are passed as parameters, not captured, because a coroutine keeps its
    // parameters in its own frame while captures stay in the lambda object.
    auto ending = [](ExitWork &work, bool &done) -> QCoro::Task<> {
        co_await work.finish(std::chrono::seconds(20));
        done = true;
    };
    [[maybe_unused]] auto finishing = ending(exitWork, ended);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    // The loop covers at most 500 × 10 ms = 5 seconds of virtual time, well inside the 20 allowed
    // to finish(), so a passing run ended because the upload did and not because the limit ran
    // out.
    for (int i = 0; i < 500 && !ended; ++i) {
        clock.advance(std::chrono::milliseconds(10));
        settleDisk();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(uploaded.contains(first.id));
    EXPECT_TRUE(record(second.id).has_value()) << "still stored for the next start";
}

// E: account ownership.
TEST_F(CaptureUploadQueueTest, E_AccountOwnership)
{
    // Signed in as A, the queue must treat B's capture as absent: a kick sends nothing, it isn't
    // listed, and retry, upload and delete by its id leave the record as it was.
    const PendingCapture bs = addDirectly(makeVoiceCapture(500, userB));
    queue->kick();
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, 0);
    EXPECT_FALSE(itemIds().contains(bs.id));
    queue->retry(bs.id);
    queue->uploadRecovered(bs.id);
    queue->deleteCapture(bs.id);
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(record(bs.id)->userId, userB);
    EXPECT_EQ(record(bs.id)->attempts, 0);

    backend.insertFailures = {ScriptedUploadBackend::offline()};
    const PendingCapture as = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(400)));
    waitUntilIdle();
    EXPECT_EQ(record(as.id)->userId, userA);
    EXPECT_TRUE(record(as.id)->status.isWaiting());

    // Changing the account variable tells the queue nothing by itself; publish() makes it filter
    // the stored records again for the new user.
    account = userB;
    queue->publish(store->all());
    EXPECT_TRUE(queue->items().isEmpty());
    queue->retry(as.id);
    EXPECT_FALSE(queue->activeId());
    queue->retry(bs.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{bs.id});
    EXPECT_EQ(record(as.id)->attempts, 1);

    account.reset();
    const PendingCapture signedOut = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(300)));
    EXPECT_FALSE(record(signedOut.id)->userId);
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(itemIds(), QList<QUuid>{signedOut.id});

    account = userA;
    queue->publish(store->all());
    const QList<QUuid> listed = itemIds();
    EXPECT_EQ(QSet<QUuid>(listed.cbegin(), listed.cend()), (QSet<QUuid>{as.id, signedOut.id}));
    // Retry on an ownerless capture gives it to the signed-in account. That is saved before the
    // upload starts, so the disk is settled before the checks.
    queue->retry(signedOut.id);
    settleDisk();
    EXPECT_EQ(record(signedOut.id)->userId, userA);
    EXPECT_TRUE(itemIds().contains(signedOut.id));
    EXPECT_EQ(queue->activeId(), signedOut.id);
    queue->retry(as.id); // waits for the running upload
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{bs.id, signedOut.id, as.id}));

    // The account switches to B while the audio uploads: the attempt stops before the insert.
    const PendingCapture interrupted = makeVoiceCapture(200);
    // The switch happens during the upload step, after the owner check let that step through, so
    // the next step is the first to see the wrong account.
    backend.onUpload = [this, id = interrupted.id](QUuid entry) {
        if (entry == id)
            account = userB;
    };
    const int insertsBefore = backend.inserts;
    runTask(queue->enqueue(writeRecording(), interrupted));
    waitUntilIdle();
    backend.onUpload = nullptr;
    EXPECT_EQ(backend.inserts, insertsBefore);
    const PendingCapture stopped = *record(interrupted.id);
    EXPECT_TRUE(stopped.uploadedPath && !stopped.rowInserted && stopped.status.isWaiting());
    EXPECT_EQ(stopped.lastError, u"Sign in to save voice entries."_s);
    EXPECT_EQ(stopped.lastErrorIsConnectivity, false);

    account = userA;
    queue->publish(store->all());
    queue->retry(interrupted.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded.last(), interrupted.id);
    EXPECT_TRUE(store->all().isEmpty());
    // Four captures were uploaded in this test, each once: as, bs, signedOut and interrupted. The
    // retries of as and interrupted reused the audio already sent.
    EXPECT_EQ(backend.uploads, 4); // the interrupted audio was not sent again
}

// F: delete with and without the server.
TEST_F(CaptureUploadQueueTest, F_DeleteWithAndWithoutTheServer)
{
    backend.insertFailures = {ScriptedUploadBackend::offline()};
    const PendingCapture one = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(500)));
    waitUntilIdle();
    ASSERT_TRUE(record(one.id)->uploadedPath);
    queue->deleteCapture(one.id);
    EXPECT_FALSE(itemIds().contains(one.id));
    EXPECT_TRUE(record(one.id)); // the server goes first
    waitUntilRecordGone(one.id);
    EXPECT_EQ(serverDeletes, QList<QUuid>{one.id});
    EXPECT_FALSE(record(one.id));

    backend.transcriptionFailures = {ScriptedUploadBackend::refused()};
    const PendingCapture two = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(400)));
    waitUntilIdle();
    ASSERT_TRUE(record(two.id)->rowInserted);
    // recordServerDelete reads this flag only after its 30 ms sleep, so it must stay set until the
    // record is gone. The server delete then fails, and the local record has to go all the same,
    // leaving a line in the log.
    failServerDeletes = true;
    LogCapture log;
    queue->deleteCapture(two.id);
    waitUntilRecordGone(two.id);
    failServerDeletes = false;
    EXPECT_EQ(serverDeletes, (QList<QUuid>{one.id, two.id}));
    EXPECT_FALSE(record(two.id));
    EXPECT_TRUE(log.contains(u"couldn't delete the server entry of "_s + lowerText(two.id)));

    // A capture awaiting confirmation is deleted locally with no server call, even with its
    // upload, row and transcription all marked as done. The count stays at 2, from one and two
    // above, and the clock needn't move.
    PendingCapture three = addDirectly(makeVoiceCapture(300));
    three.uploadedPath = u"probe/real.m4a"_s;
    three.rowInserted = true;
    three.transcriptionRequested = true;
    three.status = PendingCapture::Status::awaitingConfirmation();
    runTask(store->save(three));
    queue->deleteCapture(three.id);
    EXPECT_EQ(serverDeletes.size(), 2);
    EXPECT_FALSE(record(three.id));

    // The same with nothing sent. The record leaves the store at once, but its audio file is
    // removed by a worker, hence the settling before the file check.
    PendingCapture four = addDirectly(makeVoiceCapture(200));
    four.status = PendingCapture::Status::awaitingConfirmation();
    runTask(store->save(four));
    queue->deleteCapture(four.id);
    EXPECT_EQ(serverDeletes.size(), 2);
    EXPECT_FALSE(record(four.id));
    settleDisk();
    EXPECT_FALSE(QFileInfo::exists(store->audioPath(four)));

    // The image attachment in the metadata makes the difference here: this capture also awaits
    // confirmation and has no uploaded audio, yet the server delete runs and the record waits for
    // it.
    PendingCapture five = makeMeetingCapture(100);
    five.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","duration_seconds":1},
        "image_attachments":[{"path":"probe/images/x.jpg","uploaded_at":"2026-09-18T10:00:00Z"}]})");
    five = addDirectly(five);
    five.status = PendingCapture::Status::awaitingConfirmation();
    runTask(store->save(five));
    queue->deleteCapture(five.id);
    waitUntilRecordGone(five.id);
    EXPECT_EQ(serverDeletes.last(), five.id);
}

// I: the note deleted on another device; a delivered capture whose audio is gone.
TEST_F(CaptureUploadQueueTest, I_NoteDeletedOnAnotherDevice)
{
    backend.transcriptionFailures = {ScriptedUploadBackend::refused()};
    const PendingCapture first = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(300)));
    waitUntilIdle();
    const PendingCapture waiting = *record(first.id);
    EXPECT_TRUE(waiting.uploadedPath && waiting.rowInserted && waiting.status.isWaiting());

    // With the row gone, the record's uploaded path and inserted mark no longer hold. The retry
    // has to send the audio and insert again, giving two of each, before it asks for a
    // transcription.
    backend.rows.remove(first.id);
    queue->retry(first.id);
    waitUntilIdle();
    EXPECT_EQ(backend.uploads, 2);
    EXPECT_EQ(backend.inserts, 2);
    EXPECT_EQ(backend.transcriptionsWithoutRow, 0);
    EXPECT_TRUE(backend.rows.contains(first.id));
    EXPECT_EQ(uploaded, QList<QUuid>{first.id});
    EXPECT_TRUE(store->all().isEmpty());

    // All three steps are marked as done, so the missing audio file must not matter: the kick
    // clears the record away without asking for another transcription.
    PendingCapture delivered = addDirectly(makeVoiceCapture(200));
    delivered.uploadedPath = u"probe/delivered.m4a"_s;
    delivered.rowInserted = true;
    delivered.transcriptionRequested = true;
    runTask(store->save(delivered));
    QFile::remove(store->audioPath(delivered));
    const int transcriptionsBefore = backend.transcriptionCalls;
    queue->kick();
    waitUntilIdle();
    EXPECT_FALSE(record(delivered.id));
    EXPECT_FALSE(itemIds().contains(delivered.id));
    EXPECT_EQ(backend.transcriptionCalls, transcriptionsBefore);
}

namespace {

// Makes every record write fail while it lives: a read-only folder, and for root (whom permissions do
// not stop) a zero file-size limit.
class WriteRefusal
{
public:
    // Removing the write bits stops new files from being made in the folder. Reading and entering
    // it still work, so the stored files can still be reached.
    explicit WriteRefusal(QString folder)
        : m_folder(std::move(folder))
    {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (geteuid() == 0) {
            // Writing past the file-size limit raises SIGXFSZ, which ends the process by default.
            // With the signal ignored, the write just fails with an error.
            m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            // Only the soft limit is lowered. The hard one stays as it was, so lift() can raise
            // the soft limit again.
            rlimit none = m_oldLimit;
            none.rlim_cur = 0;
            // The limit holds for the whole process, not just this folder, so as root no other
            // regular file can be written while it is in force.
            setrlimit(RLIMIT_FSIZE, &none);
            m_limited = true;
        }
    }
    ~WriteRefusal() { lift(); }

    // Can be called early and again by the destructor: m_limited keeps the limit and the signal
    // handler from being restored twice, and setting the same permissions again changes nothing.
    void lift()
    {
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            std::signal(SIGXFSZ, m_oldSignal);
            m_limited = false;
        }
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    }

private:
    QString m_folder;
    bool m_limited = false;
    rlimit m_oldLimit{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

} // namespace

// J: a failed attempt whose record write fails too is still held in memory.
TEST_F(CaptureUploadQueueTest, J_AFailedAttemptWhoseRecordCannotBeWritten)
{
    // The capture must be stored before the refusal starts, since adopting it moves audio and
    // writes a record into the same folder.
    const PendingCapture stored = addDirectly(makeVoiceCapture(100));
    WriteRefusal refusal(store->directory());
    queue->kick();
    EXPECT_EQ(queue->activeId(), stored.id);
    waitUntilIdle();

    const PendingCapture onDisk = *record(stored.id);
    EXPECT_EQ(onDisk.attempts, 0);
    EXPECT_FALSE(onDisk.nextAttemptAt);
    EXPECT_FALSE(onDisk.uploadedPath);

    const int checks = backend.statusChecks;
    const int uploads = backend.uploads;
    // The record has no back-off date, so by the store alone this capture is due. What holds it
    // back is the queue's own memory of the failure; without that, each kick would try again at
    // once.
    queue->kick();
    queue->kick();
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, checks);
    EXPECT_EQ(backend.uploads, uploads);
    EXPECT_EQ(itemIds(), QList<QUuid>{stored.id});

    refusal.lift();
    queue->retry(stored.id);
    settleDisk();
    EXPECT_EQ(queue->activeId(), stored.id);
    waitUntilIdle();
    EXPECT_TRUE(store->all().isEmpty());
}

// M: another copy of the app running.
TEST_F(CaptureUploadQueueTest, M_AnotherCopyRunning)
{
    // It failed once but has no back-off date, so only the other running copy can keep a kick from
    // sending it.
    PendingCapture earlier = addDirectly(makeVoiceCapture(400));
    earlier.attempts = 1;
    earlier.lastError = u"offline"_s;
    earlier.lastErrorIsConnectivity = true;
    runTask(store->save(earlier));
    otherInstance = true;

    queue->kick();
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, 0);

    // A capture enqueued here goes up despite the other copy, and so does one the user retries;
    // only a kick's automatic sending of stored captures is held back.
    const PendingCapture stopped = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(100)));
    EXPECT_EQ(queue->activeId(), stopped.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{stopped.id});
    EXPECT_TRUE(record(earlier.id));

    queue->retry(earlier.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{stopped.id, earlier.id}));

    PendingCapture backedOff = addDirectly(makeVoiceCapture(50));
    backedOff.attempts = 2;
    // The date lies 300 seconds ahead and the clock isn't advanced before the last kick, so the
    // capture can start then only because releaseHolds() cleared the date.
    backedOff.nextAttemptAt = clock.now().addSecs(300);
    runTask(store->save(backedOff));
    const int checks = backend.statusChecks;
    queue->releaseHolds(); // what the network trigger does
    queue->kick();
    EXPECT_TRUE(record(backedOff.id)->nextAttemptAt);
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, checks);

    // Alone again, the network's return clears the back-off and sends it.
    otherInstance = false;
    queue->releaseHolds();
    queue->kick();
    settleDisk();
    EXPECT_EQ(queue->activeId(), backedOff.id);
    waitUntilIdle();
    EXPECT_TRUE(store->all().isEmpty());
}

// N: capture origin, time zone and capture time on every insert.
TEST_F(CaptureUploadQueueTest, N_CaptureMetadataOnEveryInsert)
{
    const auto insertOf = [this](const QUuid &id) -> std::optional<PendingCaptureInsert> {
        for (const PendingCaptureInsert &insert : backend.insertsSeen)
            if (insert.entryId == id)
                return insert;
        return std::nullopt;
    };
    // The insert carries the origin and the date beside the metadata. This runs the merge that
    // puts them in and checks its result: origin, time zone name and a capture time less than a
    // second off.
    const auto stampMatches = [](const std::optional<PendingCaptureInsert> &insert, const char *origin) {
        if (!insert)
            return false;
        const std::optional<Json> stamped = CaptureMetadata::merged(insert->metadata, insert->captureOrigin,
                                                                    insert->recordedAt, QTimeZone::systemTimeZone());
        if (!stamped || !stamped->is_object())
            return false;
        const std::optional<QDateTime> at = DateCoding::parseInternetDateTimeWithFraction(
            QString::fromStdString(stamped->value("captured_at", std::string())));
        return stamped->value("capture_origin", std::string()) == origin
               && stamped->value("tz", std::string()) == QTimeZone::systemTimeZone().id().toStdString() && at
               && std::abs(at->msecsTo(insert->recordedAt)) < 1000;
    };

    // Recorded 5400 seconds, or 90 minutes, before being enqueued, so a time taken when sending
    // would be far off and fail the date check.
    const PendingCapture voice = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(5400)));
    waitUntilIdle();
    ASSERT_TRUE(insertOf(voice.id));
    EXPECT_EQ(insertOf(voice.id)->captureOrigin, CaptureOrigin::mic);
    EXPECT_EQ(insertOf(voice.id)->recordedAt, voice.recordedAt);
    EXPECT_TRUE(stampMatches(insertOf(voice.id), "mic"));

    const PendingCapture meeting = runTask(queue->enqueue(writeRecording(u"meetings"_s), makeMeetingCapture(600)));
    waitUntilIdle();
    EXPECT_TRUE(stampMatches(insertOf(meeting.id), "mic"));
    EXPECT_EQ(insertOf(meeting.id)->metadata->at("meeting").at("capture_mode"), "local");
    EXPECT_EQ(insertOf(meeting.id)->sourceType, EntrySourceType::meeting);

    // A recovered recording the user uploads goes as imported.
    PendingCapture recovered = makeVoiceCapture(600, std::nullopt);
    // The status keeps the queue from sending it by itself, and the origin decides the stamp:
    // recovered goes out as imported, where the captures above went as mic.
    recovered.origin = PendingCapture::Origin::recovered;
    recovered.status = PendingCapture::Status::awaitingConfirmation();
    recovered = addDirectly(recovered);
    queue->kick();
    EXPECT_FALSE(queue->activeId()); // never uploaded by itself
    EXPECT_TRUE(itemIds().contains(recovered.id));
    queue->uploadRecovered(recovered.id);
    settleDisk();
    EXPECT_EQ(record(recovered.id)->userId, userA);
    EXPECT_EQ(queue->activeId(), recovered.id);
    EXPECT_TRUE(itemIds().contains(recovered.id));
    waitUntilIdle();
    EXPECT_EQ(insertOf(recovered.id)->captureOrigin, CaptureOrigin::imported);
    EXPECT_TRUE(stampMatches(insertOf(recovered.id), "imported"));
}

TEST_F(CaptureUploadQueueTest, ParkedCapturesStayListedAndAreNeverRetried)
{
    PendingCapture gone = addDirectly(makeVoiceCapture(300));
    const PendingCapture next = addDirectly(makeVoiceCapture(100));
    QFile::remove(store->audioPath(gone));
    LogCapture log;
    queue->kick();
    // The parked one ends once its record is written; the next one starts then.
    EXPECT_EQ(queue->activeId(), gone.id);
    settleDisk();
    EXPECT_EQ(queue->activeId(), next.id);
    waitUntilIdle();
    EXPECT_EQ(record(gone.id)->status, PendingCapture::Status::unrecoverable(u"The recording file is missing."_s));
    EXPECT_EQ(itemIds(), QList<QUuid>{gone.id});
    EXPECT_EQ(uploaded, QList<QUuid>{next.id});
    queue->retry(gone.id);
    queue->uploadRecovered(gone.id);
    EXPECT_FALSE(queue->activeId());
    queue->deleteCapture(gone.id);
    EXPECT_TRUE(store->all().isEmpty());
    // A parked capture gets no back-off date, so the log must not announce one.
    EXPECT_FALSE(log.contains(lowerText(gone.id) + u" waits until"_s));
}

TEST_F(CaptureUploadQueueTest, ARefusedCaptureWaitsForTheUsersRetryWhateverTriggersTheQueue)
{
    backend.transcriptionFailures = {std::make_exception_ptr(CaptureUploadRefusal(u"turned down"_s))};
    const PendingCapture refused = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(300)));
    waitUntilIdle();
    ASSERT_TRUE(record(refused.id));
    EXPECT_TRUE(record(refused.id)->status.isWaiting());
    EXPECT_EQ(itemIds(), QList<QUuid>{refused.id}) << "listed, for the user to retry";

    // Neither time, the network's return nor the account signing in again starts it.
    const int checks = backend.statusChecks;
    // Two hours is far beyond the back-off dates used elsewhere in these tests, so a hold by date
    // would have ended.
    clock.advance(std::chrono::hours(2));
    queue->kick();
    queue->releaseHolds();
    queue->kick();
    account.reset();
    queue->kick();
    account = userA;
    queue->releaseHolds();
    queue->kick();
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, checks);
    // Another capture still goes past it.
    const PendingCapture later = runTask(queue->enqueue(writeRecording(), makeVoiceCapture(100)));
    waitUntilIdle();
    EXPECT_EQ(uploaded, QList<QUuid>{later.id});

    queue->retry(refused.id);
    settleDisk();
    EXPECT_EQ(queue->activeId(), refused.id);
    waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{later.id, refused.id}));
    EXPECT_EQ(backend.uploads, 2) << "its audio was not sent again";
}

TEST_F(CaptureUploadQueueTest, EnqueueIntoAStoreThatRefusesPutsTheAudioBack)
{
    const QString recording = writeRecording();
    QDir().mkpath(store->directory());
    // A folder where the record should go makes its write fail after the audio moved in.
    const PendingCapture capture = makeVoiceCapture(10);
    QDir().mkpath(store->recordPath(capture.id));
    const auto outcome = std::make_shared<TaskOutcome>();
    // Declared outside the block so that the task outlives the held workers: enqueue can end only
    // after they are let go.
    std::optional<QCoro::Task<>> enqueueing;
    {
        // The move in, the refused record and the move back all wait for a worker.
        HeldWorkers held;
        enqueueing.emplace(trackOutcome(queue->enqueue(recording, capture), outcome));
        // With the workers held, control has come back here while the recording is still in its
        // place, so the file work isn't done on the calling thread.
        ASSERT_TRUE(settleEvents());
        EXPECT_FALSE(outcome->done);
        EXPECT_TRUE(QFileInfo::exists(recording));
    }
    ASSERT_TRUE(test::waitUntil([&outcome] { return outcome->done; }, 30000));
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), PendingCaptureStoreError);
    EXPECT_TRUE(QFileInfo::exists(recording));
    EXPECT_FALSE(QFileInfo::exists(QDir(store->directory()).filePath(lowerText(capture.id) + u".m4a"_s)));
    EXPECT_FALSE(queue->activeId());
    EXPECT_TRUE(queue->items().isEmpty());
}

TEST_F(CaptureUploadQueueTest, OfflineBackendKeepsTheCaptureWaiting)
{
    OfflineCaptureUploadBackend offline;
    OwnerBoundBackend bound(offline, *store, [this] { return account; });
    PendingCaptureUploader offlineUploader(*store, bound, clock);
    const PendingCapture stored = addDirectly(makeVoiceCapture(10));
    // The clock hasn't moved, so the date can be compared exactly: a first failure is held for 60
    // seconds.
    EXPECT_EQ(runTask(offlineUploader.run(stored)), PendingCaptureUploader::Outcome::retryLater(clock.now().addSecs(60)));
    EXPECT_EQ(record(stored.id)->lastErrorIsConnectivity, true);
    EXPECT_TRUE(QFileInfo::exists(store->audioPath(stored)));
}

TEST_F(CaptureUploadQueueTest, OwnerCheckPassesOnlyTheOwnersSteps)
{
    backend.stepDelay = Clock::Duration(0);
    const PendingCapture mine = addDirectly(makeVoiceCapture(10));
    const PendingCapture ownerless = addDirectly(makeVoiceCapture(10, std::nullopt));
    backend.rows.insert(mine.id, u"completed"_s);
    EXPECT_EQ(runTask(ownerBound->entryStatus(mine.id)), u"completed"_s);
    EXPECT_EQ(runTask(ownerBound->uploadAudio(u"/x.m4a"_s, mine.id)), u"probe/"_s + lowerText(mine.id) + u".m4a"_s);
    EXPECT_EQ(backend.uploadedFiles, QStringList{u"/x.m4a"_s});

    // Three ways to be turned away: a stored capture with no owner, an id the store doesn't know,
    // and the owner's own capture once signed out. The unchanged count shows that the backend
    // wasn't asked.
    const int calls = backend.statusChecks;
    EXPECT_THROW(runTask(ownerBound->entryStatus(ownerless.id)), VoiceEntryUploadError);
    EXPECT_THROW(runTask(ownerBound->entryStatus(QUuid::createUuid())), VoiceEntryUploadError);
    account.reset();
    EXPECT_THROW(runTask(ownerBound->entryStatus(mine.id)), VoiceEntryUploadError);
    EXPECT_EQ(backend.statusChecks, calls);
}

TEST_F(CaptureUploadQueueTest, RevealAndSleepInhibitorFollowTheVisibleCaptureAndTheUpload)
{
    QStringList revealed;
    int activitiesOpen = 0;
    QStringList reasons;
    // A second queue over the fixture's store and uploader. The fixture's own queue is left idle,
    // so the two don't compete for a capture. The variables captured by reference are declared
    // first and so outlive it.
    CaptureUploadQueue hooked(CaptureUploadQueue::Collaborators{
        .store = *store,
        .uploader = *uploader,
        .currentUserId = [this] { return account; },
        .deleteServerEntry = [this](QUuid id) { return recordServerDelete(id); },
        .otherInstanceRunning = [] { return false; },
        .clock = clock,
        .notifications = notifications,
        .revealFile = [&revealed](QString path) { revealed.append(path); },
        .beginActivity = [&activitiesOpen, &reasons](QString reason) {
            ++activitiesOpen;
            reasons.append(reason);
            // The pointer holds nothing, but a shared_ptr made with a deleter still runs it when
            // the last copy goes, so the counter falls when the queue lets go of the activity.
            return std::shared_ptr<void>(nullptr, [&activitiesOpen](void *) { --activitiesOpen; });
        },
    });
    const PendingCapture mine = addDirectly(makeVoiceCapture(60));
    const PendingCapture others = addDirectly(makeVoiceCapture(50, userB));
    hooked.revealInFileManager(others.id);
    hooked.revealInFileManager(mine.id);
    EXPECT_EQ(revealed, QStringList{store->audioPath(mine)});

    hooked.kick();
    EXPECT_EQ(hooked.activeId(), mine.id);
    EXPECT_EQ(activitiesOpen, 1);
    // waitUntilIdle() watches the fixture's queue, not this one, so the loop is written out.
    for (int i = 0; i < 100 && hooked.activeId(); ++i) {
        clock.advance(std::chrono::milliseconds(10));
        settleDisk();
    }
    EXPECT_FALSE(hooked.activeId());
    EXPECT_EQ(activitiesOpen, 0);
    EXPECT_EQ(reasons, QStringList{u"Uploading a recording"_s});
}
