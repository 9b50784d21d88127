/*
 * Runs the upload queue's recovery of leftover audio against real files and checks what becomes of
 * each one on disk, in the store and in the queue's list. A test writes recordings whose names
 * carry their start time, sets their modification times relative to the test clock, and then
 * either scans and recovers in two steps or runs a whole rescan. The modification times matter
 * because a recently written file counts as fresh and is normally passed over. Two tests stall a
 * pipe or the worker threads to show that the event loop keeps turning meanwhile. The last test
 * covers audio that already lies in the store without a record.
 */
#include "LaunchRecoveryFixture.h"
#include "EventLoopStall.h"
#include "HeldPipe.h"
#include "HeldWorkers.h"

#include "capture/AudioContainerCheck.h"

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;
using Status = PendingCapture::Status;
using Result = CaptureUploadQueue::RescanResult;

namespace {

bool hasLocalCaptureMode(const std::optional<Json> &metadata)
{
    // The order matters: the optional is tested before it is dereferenced, and the key before the
    // lookup, which cannot add a missing key to const metadata. A meeting without a capture_mode
    // falls back to the empty string and gives false.
    return metadata && metadata->contains("meeting") && (*metadata)["meeting"].value("capture_mode", "") == "local";
}

} // namespace

// C: launch recovery, file by file, on real recordings.
TEST_F(LaunchRecoveryTest, C_LaunchRecoveryDecidesEveryFile)
{
    LogCapture log;
    const QDateTime now = clock.now();
    // Whole seconds, one hour back. The second base lies 20 days back, beyond the 14 days after
    // which an unplayable file is left alone.
    const QDateTime t1 = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 3600, Qt::UTC);
    const QDateTime t2 = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 20 * 86400, Qt::UTC);
    // Gives each file its own start time: at(t1, 3) is t1 plus 30 s. recordStartedAt matches
    // within one second, so steps of ten seconds keep every lookup unambiguous.
    auto at = [](const QDateTime &base, int tens) { return base.addSecs(10 * tens); };

    const QString voice = tone(recordings(recorderName(u"recording_"_s, at(t1, 0), u"m4a"_s)), 2.0);
    const QString shortVoice = tone(recordings(recorderName(u"recording_"_s, at(t1, 1), u"m4a"_s)), 0.3);
    const QString fresh = tone(recordings(recorderName(u"recording_"_s, at(t1, 2), u"m4a"_s)), 2.0);
    const QString interrupted = unfinalized(recordings(recorderName(u"recording_"_s, at(t1, 3), u"m4a"_s)));
    const QString notes = ensureFolder(recordings(u"notes.txt"_s));
    {
        // The inner block closes the file before its modification time is set below; a buffered
        // write flushed on closing would move that time again.
        QFile file(notes);
        file.open(QIODevice::WriteOnly);
        file.write("not audio");
    }
    const QString closedMeeting = tone(meetings(recorderName(u"meeting_"_s, at(t1, 4), u"caf"_s)), 2.0);
    const QString shortMeeting = tone(meetings(recorderName(u"meeting_"_s, at(t1, 5), u"caf"_s)), 0.1);
    const QString emptyMeeting = emptyFile(meetings(recorderName(u"meeting_"_s, at(t1, 6), u"caf"_s)));
    const QString killed = killedRecording(recordings(recorderName(u"recording_"_s, at(t1, 7), u"m4a"_s)), 4.0);
    const QString oldVoice = tone(recordings(recorderName(u"recording_"_s, at(t2, 0), u"m4a"_s)), 2.0);
    const QString oldInterrupted = unfinalized(recordings(recorderName(u"recording_"_s, at(t2, 1), u"m4a"_s)));
    // Ten minutes without a change is old enough for the scan. The two files named 20 days back
    // get the same time, so only the start time in their names tells recovery that they are old.
    for (const QString &path : {voice, shortVoice, interrupted, notes, closedMeeting, shortMeeting, emptyMeeting, killed,
                                oldVoice, oldInterrupted})
        setModified(path, now.addSecs(-600));
    setModified(fresh, now.addSecs(-30));

    // Eleven files were written. The one changed 30 s ago and the text file drop out, which leaves
    // nine; short, empty and unplayable files are still candidates, because their content is
    // judged only during recovery.
    const QList<LeftoverRecording> candidates = queue->scanLeftovers(
        {pathTo(u"meetings"_s), pathTo(u"recordings"_s)}, {}, false, now);
    EXPECT_EQ(candidates.size(), 9) << "the fresh file and the non-audio file are no candidates";
    for (const LeftoverRecording &candidate : candidates)
        EXPECT_NE(candidate.url.toLocalFile(), fresh);

    runTask(queue->recoverLeftovers(candidates, now));

    // Recovered records have new ids, so they are looked up by start time. That time must come
    // from the file name, since the file itself was last changed ten minutes ago, not an hour ago.
    const auto voiceRecord = recordStartedAt(at(t1, 0));
    ASSERT_TRUE(voiceRecord);
    EXPECT_EQ(voiceRecord->kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(voiceRecord->origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(voiceRecord->status, Status::awaitingConfirmation());
    // AAC is coded in blocks of 1024 samples, about 23 ms at 44.1 kHz, so the measured length need
    // not be exactly two seconds.
    EXPECT_NEAR(voiceRecord->durationSeconds, 2.0, 0.25);
    EXPECT_EQ(voiceRecord->placeholderContent, u"🎤 Processing voice note..."_s);
    EXPECT_FALSE(voiceRecord->metadata);
    // The audio must have left the recordings folder and lie in the store. If the original stayed,
    // the next scan would offer the same recording a second time.
    EXPECT_FALSE(QFile::exists(voice));
    EXPECT_TRUE(QFile::exists(store->audioPath(*voiceRecord)));

    EXPECT_FALSE(QFile::exists(shortVoice));
    EXPECT_FALSE(recordStartedAt(at(t1, 1)));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_FALSE(recordStartedAt(at(t1, 2)));
    EXPECT_TRUE(QFile::exists(notes));

    // A file whose length cannot be read is not treated as a short one: it gets a record that says
    // so, and the user decides whether to delete it.
    const auto interruptedRecord = recordStartedAt(at(t1, 3));
    ASSERT_TRUE(interruptedRecord);
    EXPECT_EQ(interruptedRecord->status, Status::unrecoverable(u"Can't be recovered."_s));

    const auto meetingRecord = recordStartedAt(at(t1, 4));
    ASSERT_TRUE(meetingRecord);
    EXPECT_EQ(meetingRecord->kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(meetingRecord->status, Status::awaitingConfirmation());
    EXPECT_TRUE(meetingRecord->audioFileName.endsWith(u".m4a"_s));
    EXPECT_FALSE(QFile::exists(closedMeeting));
    // chopped(3) drops "caf" and keeps the dot, which gives the path copyRemux writes to. Neither
    // the raw file nor this intermediate copy may stay behind in the meetings folder.
    EXPECT_FALSE(QFile::exists(closedMeeting.chopped(3) + u"m4a"_s));
    EXPECT_NEAR(meetingRecord->durationSeconds, 2.0, 0.25);
    EXPECT_TRUE(hasLocalCaptureMode(meetingRecord->metadata));
    EXPECT_EQ(meetingRecord->placeholderContent, u"🎙️ Processing meeting recording…"_s);

    // A meeting of 0.1 s and one of zero bytes both go without a record. An empty file holds
    // nothing to lose, unlike the interrupted one with its 60,000 bytes of media data.
    EXPECT_FALSE(QFile::exists(shortMeeting));
    EXPECT_FALSE(QFile::exists(emptyMeeting));
    EXPECT_FALSE(recordStartedAt(at(t1, 5)));
    EXPECT_FALSE(recordStartedAt(at(t1, 6)));

    // Our own recorder's file after a kill holds all but its last second: offered, never deleted as short.
    const auto killedRecord = recordStartedAt(at(t1, 7));
    ASSERT_TRUE(killedRecord);
    EXPECT_EQ(killedRecord->status, Status::awaitingConfirmation());
    // Four seconds were handed to the writer and about the last one may be lost, so roughly three
    // remain; 2.5 leaves half a second of margin.
    EXPECT_GE(killedRecord->durationSeconds, 2.5);

    const auto oldRecord = recordStartedAt(at(t2, 0));
    ASSERT_TRUE(oldRecord) << "a playable recording is offered however old";
    EXPECT_EQ(oldRecord->status, Status::awaitingConfirmation());
    EXPECT_FALSE(QFile::exists(oldVoice));
    // Unplayable like the interrupted file above, but 20 days old: it is neither deleted nor
    // offered, so there is no record for it.
    EXPECT_TRUE(QFile::exists(oldInterrupted));
    EXPECT_FALSE(recordStartedAt(at(t2, 1)));

    const QList<PendingCapture> records = store->all();
    // The voice note, the interrupted recording, the meeting, the killed recording and the old
    // voice note.
    EXPECT_EQ(records.size(), 5);
    for (const PendingCapture &capture : records) {
        EXPECT_EQ(capture.origin, PendingCapture::Origin::recovered);
        // Nothing in a leftover file says whose it is, so the record has no user until someone
        // chooses to upload it.
        EXPECT_FALSE(capture.userId);
    }
    const QString voiceName = QFileInfo(voice).fileName();
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] recovered %1 as awaiting confirmation"_s.arg(voiceName)));
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] removed %1 — under a second of audio"_s.arg(QFileInfo(shortVoice).fileName())));
    EXPECT_TRUE(log.contains(u"⬆️ [CaptureUploadQueue] left %1 alone — unplayable and older than 14 days"_s.arg(QFileInfo(oldInterrupted).fileName())));
    EXPECT_EQ(queue->items().size(), 5) << "recovered captures are listed at once";

    // Recovered captures wait for the user.
    queue->kick();
    // The kick finds five records and may start none of them; the backend must not even be asked
    // for its status.
    EXPECT_FALSE(queue->activeId());
    EXPECT_EQ(backend.statusChecks, 0);

    // This choice gives the record its user: userId was empty above and is userA afterwards. The
    // capture becomes the active one, and its record goes once the upload is done.
    queue->uploadRecovered(voiceRecord->id);
    settleDisk();
    EXPECT_EQ(record(voiceRecord->id)->userId, userA);
    EXPECT_EQ(queue->activeId(), voiceRecord->id);
    EXPECT_TRUE(itemIds().contains(voiceRecord->id));
    waitUntilIdle();
    EXPECT_EQ(backend.uploads, 1);
    EXPECT_FALSE(record(voiceRecord->id));

    // Asking to upload an unrecoverable capture starts nothing. Deleting it is what removes its
    // record.
    queue->uploadRecovered(interruptedRecord->id);
    EXPECT_FALSE(queue->activeId());
    queue->deleteCapture(interruptedRecord->id);
    EXPECT_FALSE(record(interruptedRecord->id));
}

// The fixture's remux only copies bytes, so here it succeeds and returns an .m4a as unreadable as
// its source. Recovery therefore has to check the converted file itself; a remux that ended
// without an error does not prove that its output plays.
TEST_F(LaunchRecoveryTest, C_RemuxThatFailsOrGivesABadFileKeepsTheMeetingFile)
{
    const QDateTime now = clock.now();
    const QString raw = meetings(recorderName(u"meeting_"_s, now.addSecs(-3600), u"caf"_s));
    {
        QFile file(ensureFolder(raw));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(5000, '\x11')); // nothing FFmpeg can read
    }
    setModified(raw, now.addSecs(-600));
    runTask(queue->recoverLeftovers(queue->scanLeftovers({pathTo(u"meetings"_s), pathTo(u"recordings"_s)}, {}, false, now), now));
    const QList<PendingCapture> records = store->all();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].status, Status::unrecoverable(u"Can't be recovered."_s));
    EXPECT_TRUE(records[0].audioFileName.endsWith(u".caf"_s)) << "the remux output failed its check and is gone";
    EXPECT_FALSE(QFile::exists(raw.chopped(3) + u"m4a"_s));
}

namespace {

// The remux answers a converted file that lies on a stalled disk: a pipe no program writes, whose open waits.
class StalledRemuxOutputTest : public LaunchRecoveryTest
{
protected:
    void customize(CaptureUploadQueue::Collaborators &collaborators) override
    {
        // The base must run first: it installs copyRemux, which would otherwise replace the remux
        // set below.
        LaunchRecoveryTest::customize(collaborators);
        collaborators.remuxMeeting = [](QString caf) { return heldOutput(std::move(caf)); };
    }

    // Takes the path by value so that the coroutine's frame owns it and does not depend on the
    // caller's string.
    static QCoro::Task<QString> heldOutput(QString caf)
    {
        const QString m4a = caf.chopped(3) + QStringLiteral("m4a");
        if (!makeHeldPipe(m4a))
            throw std::runtime_error("no pipe");
        co_return m4a;
    }
};

} // namespace

TEST_F(StalledRemuxOutputTest, C_TheRecoveryReadsTheConvertedFileOffTheWindowsThread)
{
    const QDateTime now = clock.now();
    // The raw meeting is a playable 1.5 s tone, so whatever goes wrong in this test comes from the
    // converted file alone.
    const QString raw = tone(meetings(recorderName(u"meeting_"_s, now.addSecs(-3600), u"caf"_s)), 1.5);
    setModified(raw, now.addSecs(-600));
    const QString converted = raw.chopped(3) + u"m4a"_s;
    const auto outcome = std::make_shared<TaskOutcome>();
    std::optional<QCoro::Task<>> running;
    {
        // Code that read the pipe on this thread would hold it until the watchdog lets the read go.
        EventLoopStall stall([converted] { releaseHeldPipe(converted); }, std::chrono::milliseconds(2000));
        running.emplace(trackOutcome(
            queue->recoverLeftovers(queue->scanLeftovers({pathTo(u"meetings"_s), pathTo(u"recordings"_s)}, {}, false, now), now),
            outcome));
        // The release is repeated on every poll, because a single early one could come before the
        // worker has opened the pipe.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The worker's read ends once a writer comes; the window kept turning meanwhile.
                releaseHeldPipe(converted);
                return outcome->done;
            },
            30000));
        EXPECT_FALSE(stall.released()) << "the converted file was read on the window's thread";
    }
    // A converted file that yields no audio is an expected outcome, handled by keeping the raw
    // one; it must not surface as an error of the whole recovery.
    EXPECT_FALSE(outcome->error);
    const QList<PendingCapture> records = store->all();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].audioFileName.endsWith(u".caf"_s)) << "a converted file that does not play is not kept";
    // Looks the path up without opening it. Opening a pipe that was still there would block the
    // test.
    EXPECT_FALSE(QFileInfo::exists(converted));
}

// K: rescans during a run.
TEST_F(LaunchRecoveryTest, K_Rescans)
{
    LogCapture log;
    const QDateTime now = clock.now();
    const QDateTime base = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 900, Qt::UTC);
    const QString quit = tone(meetings(recorderName(u"meeting_"_s, base, u"caf"_s)), 2.0);
    const QString live = tone(meetings(recorderName(u"meeting_"_s, base.addSecs(10), u"caf"_s)), 2.0);
    // Each file is protected by one thing only. This one is merely too fresh at 30 s, while the
    // live one is old enough at ten minutes and is spared later just because the running capture
    // reports it.
    setModified(quit, now.addSecs(-30));
    setModified(live, now.addSecs(-600));
    const CaptureUploadQueue::CaptureFolders folders{pathTo(u"meetings"_s), pathTo(u"recordings"_s)};

    for (const LeftoverRecording &leftover : queue->scanLeftovers(folders, {}, false, now))
        EXPECT_NE(leftover.url.toLocalFile(), quit) << "saved 30 s before launch: too fresh";

    // 125 s on, the first file was last changed 155 s ago and is no longer fresh, so the two
    // refusals below can only come from the capture state and the other instance.
    const QDateTime later = now.addSecs(125);
    captureFiles = CaptureUploadQueue::CaptureFilesState::finishing();
    EXPECT_EQ(runTask(queue->rescan(false, later)), Result::deferredStopFinishing());
    EXPECT_TRUE(QFile::exists(quit));
    EXPECT_TRUE(store->all().isEmpty());

    captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    otherInstance = true;
    EXPECT_EQ(runTask(queue->rescan(false, later)), Result::skippedAnotherInstance());
    EXPECT_TRUE(QFile::exists(quit));
    EXPECT_TRUE(store->all().isEmpty());

    otherInstance = false;
    // With the live file reported as in use, one leftover remains, hence ran(1, 0): one leftover
    // recovered and no record-less audio in the store.
    captureFiles = CaptureUploadQueue::CaptureFilesState::recording({live});
    const Result second = runTask(queue->rescan(false, later));
    EXPECT_EQ(second, Result::ran(1, 0)) << second.description().toStdString();
    EXPECT_EQ(second.description(), u"ran(leftovers: 1, orphans: 0)"_s);
    ASSERT_EQ(store->all().size(), 1);
    const PendingCapture meeting = store->all().first();
    EXPECT_EQ(meeting.kind, PendingCapture::Kind::meeting);
    EXPECT_EQ(meeting.origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(meeting.status, Status::awaitingConfirmation());
    EXPECT_TRUE(meeting.audioFileName.endsWith(u".m4a"_s));
    EXPECT_FALSE(QFile::exists(quit));
    EXPECT_TRUE(QFile::exists(live)) << "the running capture's own file, however old";
    EXPECT_TRUE(itemIds().contains(meeting.id));

    // Once no capture is reported, this ten-minute-old file would be a leftover too and would
    // raise the count expected below from one to two.
    ASSERT_TRUE(QFile::remove(live));
    const QString freshVoice = tone(recordings(recorderName(u"recording_"_s, base.addSecs(20), u"m4a"_s)), 2.0);
    const QString freshMeeting = tone(meetings(recorderName(u"meeting_"_s, base.addSecs(30), u"caf"_s)), 2.0);
    setModified(freshVoice, now.addSecs(-5));
    setModified(freshMeeting, now.addSecs(-5));

    // A capture is running but names no file. Both recordings are five seconds old and either
    // could belong to it, so the pass must leave them, even with true as its first argument.
    captureFiles = CaptureUploadQueue::CaptureFilesState::recording({});
    EXPECT_EQ(runTask(queue->rescan(true, now)), Result::ran(0, 0)) << "a starting capture may not have reported its file";
    EXPECT_TRUE(QFile::exists(freshVoice));
    EXPECT_TRUE(QFile::exists(freshMeeting));

    ASSERT_TRUE(QFile::remove(freshMeeting));
    captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    // The same call at the same moment, but with no capture running: the voice note is taken
    // although it is only five seconds old. So true lifts the wait for fresh files only while
    // nothing is being recorded.
    EXPECT_EQ(runTask(queue->rescan(true, now)), Result::ran(1, 0));
    EXPECT_FALSE(QFile::exists(freshVoice));
    // The store still holds the meeting recovered earlier, so the new voice note is searched for
    // by its properties and not by position.
    const QList<PendingCapture> records = store->all();
    EXPECT_TRUE(std::any_of(records.cbegin(), records.cend(), [](const PendingCapture &capture) {
        return capture.kind == PendingCapture::Kind::voiceNote && capture.origin == PendingCapture::Origin::recovered
               && capture.status == Status::awaitingConfirmation();
    }));
}

TEST_F(LaunchRecoveryTest, K_PassesNeverOverlap)
{
    LogCapture log;
    const QDateTime now = clock.now();
    for (int i = 0; i < 3; ++i) {
        // Start times of 3600, 3590 and 3580 s ago give three distinct names, and 1.5 s keeps each
        // file above the one-second minimum below which recovery deletes it.
        const QString path = tone(recordings(recorderName(u"recording_"_s, now.addSecs(-3600 + i * 10), u"m4a"_s)), 1.5);
        setModified(path, now.addSecs(-600));
    }
    // Both passes start at once; without the turn the second would take the files the first is measuring.
    QCoro::Task<Result> first = queue->rescan(false, now);
    QCoro::Task<Result> second = queue->rescan(false, now);
    EXPECT_EQ(runTask(std::move(first)), Result::ran(3, 0));
    // Nothing is left for the second pass, which shows that it listed the folders only after the
    // first had finished. An earlier listing would have named three files that were about to
    // disappear.
    EXPECT_EQ(runTask(std::move(second)), Result::ran(0, 0));
    EXPECT_EQ(store->all().size(), 3);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(u"couldn't recover"_s)) << line.toStdString();
}

// A rescan during the run (after a failed stop, or the delayed one) lists, settles and recovers on workers.
TEST_F(LaunchRecoveryTest, K_ARescanWaitsForTheDiskOffTheWindowsThread)
{
    LogCapture log;
    const QDateTime now = clock.now();
    const QString name = recorderName(u"recording_"_s, now.addSecs(-3600), u"m4a"_s);
    const QString recording = tone(recordings(name), 2.0);
    // A hidden copy under the same name with .part added. It holds two seconds of playable audio
    // itself, so only its name marks it as partial, and it must go without becoming a second
    // record.
    const QString partial = tone(recordings(u"."_s + name + u".part"_s), 2.0);
    setModified(recording, now.addSecs(-600));
    setModified(partial, now.addSecs(-600));

    const auto outcome = std::make_shared<TaskOutcome>();
    std::optional<QCoro::Task<>> running;
    {
        // A disk that stalls under the workers: nothing of the folders is read or changed yet.
        HeldWorkers held;
        running.emplace(trackOutcome(queue->rescan(true, now), outcome));
        // Lets the event loop run while the workers are held. Any file work done on this thread
        // would happen now and show in the checks below.
        ASSERT_TRUE(settleEvents());
        EXPECT_FALSE(outcome->done);
        EXPECT_TRUE(QFile::exists(partial)) << "the partial copy was settled on the window's thread";
        EXPECT_TRUE(QFile::exists(recording));
        EXPECT_TRUE(store->all().isEmpty());
    }
    // The workers were let go at the end of the block above, so the rescan can now finish.
    ASSERT_TRUE(test::waitUntil([&outcome] { return outcome->done; }, 30000));
    EXPECT_FALSE(outcome->error);
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_FALSE(QFile::exists(recording));
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().status, Status::awaitingConfirmation());
    // A second store opened on the same directory reads what is on disk, so this shows that the
    // record was saved and not merely held in memory.
    EXPECT_EQ(PendingCaptureStore(store->directory()).all().size(), 1);
}

// L: record-less audio in the store.
TEST_F(LaunchRecoveryTest, L_RecordlessAudioInTheStore)
{
    const QDateTime now = clock.now();
    const QDateTime setUp = now.addSecs(-600);
    const QString pending = pathTo(u"pending"_s);
    // Audio in the store is named after its capture's id in lower case, which is how a file
    // without a record can still be given the right one.
    auto inStore = [&pending](const QUuid &id) { return pending + u'/' + lowerText(id) + u".m4a"_s; };
    const QUuid voiceId = QUuid::createUuid(), meetingId = QUuid::createUuid(), shortId = QUuid::createUuid(),
                freshId = QUuid::createUuid(), guardedId = QUuid::createUuid();
    // A capture that does have a record. Its audio is made just as old as the others below, so the
    // record is the only reason to pass it over.
    const PendingCapture stored = addDirectly(makeVoiceCapture(500));

    tone(inStore(voiceId), 2.0, 128000);
    // Same length as the voice note but half the bit rate, and that is the only difference from
    // which adoption can tell a meeting.
    tone(inStore(meetingId), 2.0, 64000);
    tone(inStore(shortId), 0.3, 64000);
    tone(inStore(freshId), 2.0, 64000);
    tone(inStore(guardedId), 2.0, 64000);
    {
        // A broken record still counts as a record: its audio must be neither adopted nor deleted,
        // or a capture that merely failed to load would be replaced.
        QFile unreadable(pending + u'/' + lowerText(guardedId) + u".json"_s); // a record that cannot be read
        unreadable.open(QIODevice::WriteOnly);
        unreadable.write("{ not json");
        QFile notOurs(pending + u"/not-ours.m4a"_s);
        notOurs.open(QIODevice::WriteOnly);
        notOurs.write("not a capture");
    }
    for (const QString &path : {inStore(voiceId), inStore(meetingId), inStore(shortId), inStore(guardedId),
                                pending + u"/not-ours.m4a"_s, store->audioPath(stored)})
        setModified(path, setUp);
    setModified(inStore(freshId), now.addSecs(-5));

    const QStringList found = queue->recordlessStoreFiles(now, false);
    // The ids are random, so their order changes from run to run; sorting by file name gives the
    // order the scan returns. The 0.3 s file is listed too, as length is checked only on adoption.
    QStringList expected{inStore(voiceId), inStore(meetingId), inStore(shortId)};
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    EXPECT_EQ(found, expected);

    runTask(queue->adoptRecordlessFiles(found, now));

    // The record is found under the id taken from the file's name, and the audio stays where it
    // is. A leftover from the capture folders is moved instead.
    const auto voice = record(voiceId);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->kind, PendingCapture::Kind::voiceNote);
    EXPECT_EQ(voice->origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(voice->status, Status::awaitingConfirmation());
    EXPECT_FALSE(voice->userId);
    EXPECT_EQ(voice->audioFileName, lowerText(voiceId) + u".m4a"_s);
    EXPECT_FALSE(voice->metadata);
    EXPECT_TRUE(QFile::exists(inStore(voiceId)));

    const auto meeting = record(meetingId);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->kind, PendingCapture::Kind::meeting) << "64 kbit/s reads as a meeting";
    EXPECT_TRUE(hasLocalCaptureMode(meeting->metadata));
    EXPECT_NEAR(meeting->durationSeconds, 2.0, 0.25);

    EXPECT_FALSE(QFile::exists(inStore(shortId)));
    EXPECT_FALSE(record(shortId));
    EXPECT_TRUE(QFile::exists(inStore(freshId)));
    EXPECT_FALSE(record(freshId));
    EXPECT_TRUE(QFile::exists(inStore(guardedId)));

    // The capture that already had a record keeps its origin and status; adoption must not turn a
    // waiting upload into one that needs confirming.
    const auto kept = record(stored.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->origin, PendingCapture::Origin::uploadFailed);
    EXPECT_EQ(kept->status, Status::waiting());
    EXPECT_TRUE(QFile::exists(store->audioPath(*kept)));
    EXPECT_TRUE(QFile::exists(pending + u"/not-ours.m4a"_s));

    queue->publish(store->all());
    EXPECT_TRUE(itemIds().contains(voiceId));
    EXPECT_TRUE(itemIds().contains(meetingId));

    // A later pass takes the file that was fresh.
    EXPECT_EQ(queue->recordlessStoreFiles(now.addSecs(125), false), QStringList{inStore(freshId)});
}
