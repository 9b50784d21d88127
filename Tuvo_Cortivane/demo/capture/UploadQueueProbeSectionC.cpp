/*
 * Fills two folders with leftover recordings of different kinds, ages and states, runs the queue's
 * scan and recovery over them as a launch would, and checks what became of each file. A leftover
 * ends in one of three ways: it gets a record, it is deleted, or it stays on disk without a
 * record. `recordOf` ties an original path to its record even after the file has moved. The last
 * part acts on two of the recovered records, uploading one and deleting the other, so it needs the
 * recovery checks to have run first.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

using Status = PendingCapture::Status;

// Whole seconds, as milliseconds, `secondsAgo` before `now`.
qint64 wholeSecondsBefore(const QDateTime &now, qint64 secondsAgo)
{
    // Drops the fraction of a second before scaling. With `now` at 10000.7 s and `secondsAgo`
    // 3600, the result is (10000 - 3600) * 1000 = 6400000.
    return (now.toSecsSinceEpoch() - secondsAgo) * 1000;
}

QString orNil(const std::optional<quint64> &value)
{
    return value ? QString::number(*value) : u"nil"_s;
}

QString secondsOrNil(const std::optional<double> &value)
{
    return value ? QString::asprintf("%.2f s", *value) : u"nil"_s;
}

// The outcome for a leftover not worth offering: the file is deleted and nothing is listed.
bool isGoneWithoutRecord(const QString &path, const std::optional<PendingCapture> &record)
{
    return !QFileInfo::exists(path) && !record;
}

// Differs from isGoneWithoutRecord only in the file: here it must still be at its original path.
bool isKeptWithoutRecord(const QString &path, const std::optional<PendingCapture> &record)
{
    return QFileInfo::exists(path) && !record;
}

// Compares against the status built with the recovery rules' own reason, so a record that is
// unrecoverable for another reason does not match.
bool isCantBeRecovered(const std::optional<PendingCapture> &record)
{
    return record && record->status == Status::unrecoverable(RecordingRecoveryRules::unrecoverableReason);
}

// Accepts durations above 1.75 s and below 2.25 s, since a measured length need not equal the
// requested one exactly. No record counts as false.
bool lastsTwoSeconds(const std::optional<PendingCapture> &record)
{
    return record && std::abs(record->durationSeconds - 2.0) < 0.25;
}

} // namespace

QCoro::Task<> sectionC(QString folder, Log *log, Clock *clock)
{
    log->say(u"— C: launch recovery"_s);
    const QDir root(folder);
    const QString meetings = root.filePath(u"meetings"_s);
    const QString recordings = root.filePath(u"recordings"_s);
    PendingCaptureStore store(root.filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();

    const QDateTime now = clock->now();
    // t1 lies an hour back and t2 twenty days (1728000 s). The fixtures add steps of 10000 ms to
    // these, which gives each file of a kind its own name.
    const qint64 t1 = wholeSecondsBefore(now, 3600);
    const qint64 t2 = wholeSecondsBefore(now, 20 * 24 * 3600);
    const auto recording = [&recordings](qint64 at) { return QDir(recordings).filePath(u"recording_%1.m4a"_s.arg(at)); };
    const auto meeting = [&meetings](qint64 at) { return QDir(meetings).filePath(u"meeting_%1.caf"_s.arg(at)); };

    const QString voice = writeFixtureAudio(recording(t1), false, 2.0);
    const QString shortVoice = writeFixtureAudio(recording(t1 + 10000), false, 0.3);
    const QString fresh = writeFixtureAudio(recording(t1 + 20000), false, 2.0);
    // Stands for a voice note whose recording was cut off before the file was completed; unlike
    // the short one, it leads to a record.
    const QString unfinished = writeUnfinalizedM4A(recording(t1 + 30000));
    const QString notAudio = QDir(recordings).filePath(u"notes.txt"_s);
    writeDataFile(notAudio, QByteArrayLiteral("not audio"));
    const QString closedMeeting = writeFixtureAudio(meeting(t1 + 40000), false, 2.0);
    const QString shortMeeting = writeFixtureAudio(meeting(t1 + 50000), false, 0.1);
    const QString emptyMeeting = writeFixtureAudio(meeting(t1 + 60000), false, 0.0);
    // A copy taken while the CAF is still being written, as a crash would leave it.
    const QString crashedMeeting = writeLiveCopy(meeting(t1 + 70000), 5.0);
    const QString oldVoice = writeFixtureAudio(recording(t2), false, 2.0);
    const QString oldUnfinished = writeUnfinalizedM4A(recording(t2 + 10000));
    const QString oldCrashed = writeLiveCopy(meeting(t2 + 20000), 5.0);
    // Moves the files past the 120 s window in which a recording may still be in progress; 600 s
    // is well outside it. `fresh` is left out on purpose and keeps its recent date. The old files
    // get the same date as the rest, so only the time in their names marks them as three weeks
    // old.
    for (const QString &path : {voice, shortVoice, unfinished, notAudio, closedMeeting, shortMeeting, emptyMeeting,
                                crashedMeeting, oldVoice, oldUnfinished, oldCrashed})
        setModificationDate(path, now.addSecs(-600));

    // Confirms that the fixture really is in the crashed state before recovery is judged by it. An
    // unmeasured packet count is an empty optional, which does not equal 0, so it fails the check.
    const AudioFacts crashed = AudioFacts::measure(crashedMeeting);
    log->check(crashed.packets == 0u && crashed.payloadBytes.value_or(0) > 0,
               u"a CAF copied mid-write holds audio bytes but no packets (bytes %1, packets %2, decodes %3)"_s.arg(
                   orNil(crashed.payloadBytes), orNil(crashed.packets), secondsOrNil(crashed.decodableSeconds)));

    const QList<LeftoverRecording> candidates = queue.scanLeftovers({meetings, recordings}, {}, false, now);
    log->check(!anyLeftoverNamedAs(candidates, fresh),
               u"a file written in the last 120 s is left alone"_s);
    // Twelve files were written; without `fresh` and `notes.txt`, ten remain.
    log->check(candidates.size() == 10,
               u"10 candidates — the fresh file and the non-audio file skipped (%1)"_s.arg(candidates.size()));

    co_await queue.recoverLeftovers(candidates, now);

    // Opens a second store on the same directory, so the checks rest on what was saved there and
    // not on anything `store` holds in memory.
    const QList<PendingCapture> records = PendingCaptureStore(store.directory()).all();
    const auto recordOf = [&records](const QString &path) { return captureMatchingLeftover(path, records); };
    const std::optional<PendingCapture> voiceRecord = recordOf(voice);
    log->check(voiceRecord && voiceRecord->kind == PendingCapture::Kind::voiceNote
                   && voiceRecord->origin == PendingCapture::Origin::recovered
                   && voiceRecord->status == Status::awaitingConfirmation(),
               u"a readable voice note → recovered, awaiting confirmation"_s);
    // The message is built whether or not the check passes, hence the 0.0 fallback when there is
    // no record.
    log->check(lastsTwoSeconds(voiceRecord) && !QFileInfo::exists(voice),
               u"…2 s long (%1 s), moved out of recordings/"_s.arg(
                   QString::asprintf("%.2f", voiceRecord ? voiceRecord->durationSeconds : 0.0)));
    log->check(voiceRecord && voiceRecord->placeholderContent == RecordingRecoveryRules::voiceNotePlaceholder
                   && !voiceRecord->metadata,
               u"…voice placeholder, no metadata"_s);
    log->check(isGoneWithoutRecord(shortVoice, recordOf(shortVoice)), u"a 0.3 s voice note is deleted silently"_s);
    log->check(isKeptWithoutRecord(fresh, recordOf(fresh)), u"the fresh file is still in place, with no record"_s);
    log->check(QFileInfo::exists(notAudio), u"the non-audio file is untouched"_s);
    const std::optional<PendingCapture> unfinishedRecord = recordOf(unfinished);
    log->check(isCantBeRecovered(unfinishedRecord), u"an unfinalized m4a → Can't be recovered"_s);

    // Meetings are recorded as CAF but stored as m4a once recovered, so the record's file name
    // shows whether the remux took place.
    const std::optional<PendingCapture> meetingRecord = recordOf(closedMeeting);
    log->check(meetingRecord && meetingRecord->kind == PendingCapture::Kind::meeting
                   && meetingRecord->status == Status::awaitingConfirmation()
                   && meetingRecord->audioFileName.endsWith(u".m4a"_s),
               u"a closed meeting CAF → remuxed to m4a, awaiting confirmation"_s);
    // Cutting three characters removes `caf` and keeps the dot: `meeting_5.caf` becomes
    // `meeting_5.m4a`.
    const QString remuxed = closedMeeting.left(closedMeeting.size() - 3) + u"m4a"_s;
    log->check(!QFileInfo::exists(closedMeeting) && !QFileInfo::exists(remuxed),
               u"…its CAF and the remux output are gone from meetings/"_s);
    log->check(lastsTwoSeconds(meetingRecord) && hasLocalCaptureMode(meetingRecord ? meetingRecord->metadata : std::nullopt),
               u"…2 s long, carrying the local-meeting metadata seed"_s);
    log->check(isGoneWithoutRecord(shortMeeting, recordOf(shortMeeting)), u"a 0.1 s meeting CAF is deleted silently"_s);
    log->check(isGoneWithoutRecord(emptyMeeting, recordOf(emptyMeeting)),
               u"an empty (header-only) meeting CAF is deleted silently"_s);
    // The audio bytes are there even though no packets can be read, so the CAF is kept under its
    // own extension and not deleted like the empty one.
    const std::optional<PendingCapture> crashedRecord = recordOf(crashedMeeting);
    log->check(isCantBeRecovered(crashedRecord) && crashedRecord->kind == PendingCapture::Kind::meeting
                   && crashedRecord->audioFileName.endsWith(u".caf"_s),
               u"a crashed meeting CAF → kept as Can't be recovered, never deleted"_s);
    // Age alone does not rule a recording out. This one plays and is offered; the two below are
    // just as old but can't be played, so they stay where they are.
    const std::optional<PendingCapture> oldVoiceRecord = recordOf(oldVoice);
    log->check(oldVoiceRecord && oldVoiceRecord->status == Status::awaitingConfirmation() && !QFileInfo::exists(oldVoice),
               u"a playable voice note from 3 weeks ago is still offered"_s);
    log->check(isKeptWithoutRecord(oldUnfinished, recordOf(oldUnfinished)),
               u"an unplayable voice note from 3 weeks ago is left on disk, not listed"_s);
    log->check(isKeptWithoutRecord(oldCrashed, recordOf(oldCrashed)),
               u"a crashed meeting CAF from 3 weeks ago is left on disk, not listed"_s);
    // Of the ten candidates, three are deleted (`shortVoice`, `shortMeeting`, `emptyMeeting`) and
    // two stay in place (`oldUnfinished`, `oldCrashed`). The other five are `voice`, `unfinished`,
    // `closedMeeting`, `crashedMeeting` and `oldVoice`.
    log->check(records.size() == 5, u"5 records in all (%1)"_s.arg(records.size()));
    // all_of is true for an empty list, so this check says something only together with the count
    // above.
    log->check(std::all_of(records.cbegin(), records.cend(),
                           [](const PendingCapture &record) {
                               return record.origin == PendingCapture::Origin::recovered && !record.userId;
                           }),
               u"every one recovered and ownerless"_s);

    // Recovered captures await the user's decision, so even an explicit kick() must not reach the
    // backend.
    queue.kick();
    log->check(!queue.activeId() && backend.statusChecks == 0, u"recovered captures are never uploaded by themselves"_s);

    // Without the record there is no id to work with, and the failure has already been logged
    // above.
    if (voiceRecord) {
        const QUuid id = voiceRecord->id;
        queue.uploadRecovered(id);
        // The claim is saved to disk; it has to be written before the second store reads it back.
        co_await queue.store().settled();
        const std::optional<PendingCapture> claimed = PendingCaptureStore(store.directory()).find(id);
        log->check(claimed && claimed->userId == userA(), u"Upload claims a recovered capture for the signed-in account"_s);
        log->check(queue.activeId() == id, u"…and attempts it now"_s);
        const QList<PendingCapture> &listed = queue.items();
        log->check(std::any_of(listed.cbegin(), listed.cend(), [&id](const PendingCapture &item) { return item.id == id; })
                       && queue.activeId() == id,
                   u"…and its row stays listed while it uploads (\"Uploading…\"), not gone for the whole attempt"_s);
        co_await waitUntilIdle(&queue, idleLimit, clock);
        // `uploads` counts from the start of the section, so 1 also shows that no other recovered
        // capture was sent.
        log->check(backend.uploads == 1 && !PendingCaptureStore(store.directory()).find(id), u"…and it is uploaded"_s);
    }

    // Upload is tried before Delete because the record must still exist for the refusal to mean
    // anything.
    if (unfinishedRecord) {
        queue.uploadRecovered(unfinishedRecord->id);
        co_await queue.store().settled();
        log->check(!queue.activeId(), u"Upload does nothing for a capture that can't be recovered"_s);
        queue.deleteCapture(unfinishedRecord->id);
        co_await queue.store().settled();
        log->check(!PendingCaptureStore(store.directory()).find(unfinishedRecord->id), u"Delete removes it"_s);
    }
}

} // namespace quorvel::UploadQueueProbe
