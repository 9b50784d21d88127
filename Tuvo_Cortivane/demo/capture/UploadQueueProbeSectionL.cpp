/*
 * Fills the store folder with audio files that differ in one respect each, then checks which of
 * them the queue lists as lacking a record and what adopting them does. Listing goes by record,
 * age and name; adopting then looks into the audio, deletes what is too short and writes records
 * for the rest. The store is read back from disk after the adoption. The recovered records are
 * handed to the queue at the end, to see that they reach its list.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Returns a copy, so the result stays valid after the list is gone; no match gives an empty
// optional, which the checks test before reading.
std::optional<PendingCapture> withId(const QList<PendingCapture> &records, const QUuid &id)
{
    for (const PendingCapture &record : records)
        if (record.id == id)
            return record;
    return std::nullopt;
}

} // namespace

QCoro::Task<> sectionL(QString folder, Log *log, Clock *clock)
{
    log->say(u"— L: audio in pending/ with no record beside it (29b)"_s);
    const QDir root(folder);
    PendingCaptureStore store(root.filePath(u"pending"_s));
    const QDir pending(store.directory());
    ProbeBackend backend(*clock);
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();

    // Ten minutes back, old enough that age keeps none of the files stamped with it from being
    // taken.
    const QDateTime setUp = clock->now().addSecs(-600);
    const QUuid voiceId = QUuid::createUuid();
    const QUuid meetingId = QUuid::createUuid();
    const QUuid shortId = QUuid::createUuid();
    const QUuid freshId = QUuid::createUuid();
    // The id in lower case plus .m4a is the name the store itself uses. With no record, the name
    // is the one place the id can be recovered from.
    const auto named = [&pending](const QUuid &id) { return pending.filePath(lowerText(id) + u".m4a"_s); };
    // The flag chooses the higher bit rate, which is later read as a voice note; the files written
    // with false read as meetings.
    const QString voice = writeFixtureAudio(named(voiceId), true, 2.0);
    const QString meeting = writeFixtureAudio(named(meetingId), false, 2.0);
    // At 0.3 s this lies under the one-second minimum.
    const QString shortFile = writeFixtureAudio(named(shortId), false, 0.3);
    const QString fresh = writeFixtureAudio(named(freshId), false, 2.0);
    const QString notOurs = pending.filePath(u"not-ours.m4a"_s);
    // Has the right extension but no id for a name, so it must be passed over by name and never
    // deleted.
    writeDataFile(notOurs, QByteArrayLiteral("not a capture"));
    const QString staging = writeVoiceRecording(folder);
    // The counterexample: its audio lies in the same folder under the same kind of name, but with
    // a record.
    const PendingCapture stored = co_await store.adopt(staging, makeVoiceCapture(clock->now().addSecs(-500), userA()));
    // The capture with a record and the foreign file are aged as well, so that age can't be why
    // they are skipped. The fresh file is left out and keeps its own recent date.
    for (const QString &path : {voice, meeting, shortFile, notOurs, pending.filePath(stored.audioFileName)})
        setModificationDate(path, setUp);

    // Compared as a set of bare names, so neither the listing order nor the form of the path
    // matters.
    QSet<QString> listed;
    for (const QString &path : queue.recordlessStoreFiles(clock->now(), false))
        listed.insert(QFileInfo(path).fileName());
    // The short file belongs here: its length is not judged until the files are adopted.
    const QSet<QString> expected{QFileInfo(voice).fileName(), QFileInfo(meeting).fileName(), QFileInfo(shortFile).fileName()};
    log->check(listed == expected,
               u"3 record-less files — not a capture with its record, not a fresh one, not a name the store never writes (%1)"_s
                   .arg(listed.size()));

    const QStringList orphans = queue.recordlessStoreFiles(clock->now(), false);
    co_await queue.adoptRecordlessFiles(orphans, clock->now());

    const QList<PendingCapture> records = PendingCaptureStore(store.directory()).all();
    const std::optional<PendingCapture> voiceRecord = withId(records, voiceId);
    const std::optional<PendingCapture> meetingRecord = withId(records, meetingId);
    // The name yields an id but no account, so the owner stays empty. The audio must keep its
    // place, since the record refers to it by this file name.
    log->check(voiceRecord && voiceRecord->origin == PendingCapture::Origin::recovered
                   && voiceRecord->status == PendingCapture::Status::awaitingConfirmation() && !voiceRecord->userId
                   && voiceRecord->audioFileName == QFileInfo(voice).fileName() && QFileInfo::exists(voice),
               u"a record-less file gets its record back — same id, ownerless, awaiting confirmation, not moved"_s);
    // With the record lost, the kind has to be worked out from the audio itself.
    log->check(voiceRecord && voiceRecord->kind == PendingCapture::Kind::voiceNote && meetingRecord
                   && meetingRecord->kind == PendingCapture::Kind::meeting,
               u"…a 128 kbps file reads as a voice note, a 64 kbps one as a meeting"_s);
    log->check(meetingRecord && hasLocalCaptureMode(meetingRecord->metadata),
               u"…the meeting carries the local-meeting metadata seed"_s);
    // No record may remain either, or the store would list a capture without audio.
    log->check(!QFileInfo::exists(shortFile) && !withId(records, shortId), u"a sub-second one is deleted"_s);
    log->check(QFileInfo::exists(fresh) && !withId(records, freshId), u"a fresh one waits for a later pass"_s);
    const std::optional<PendingCapture> kept = withId(records, stored.id);
    // The origin must still be uploadFailed; a pass that adopted this file again would have turned
    // it into a recovered capture waiting for the user.
    log->check(kept && kept->origin == PendingCapture::Origin::uploadFailed && kept->status.isWaiting()
                   && QFileInfo::exists(pending.filePath(kept->audioFileName)) && QFileInfo::exists(notOurs),
               u"a capture with its record, and a file that isn't ours, are left alone"_s);

    // The adoption was checked on disk; the queue's list is a separate matter and is given the
    // records here.
    queue.publish(PendingCaptureStore(store.directory()).all());
    QSet<QUuid> itemIds;
    for (const PendingCapture &item : queue.items())
        itemIds.insert(item.id);
    // Tests containment, not equality, so the result doesn't depend on whether the third capture
    // is listed too.
    log->check(allContained({voiceId, meetingId}, itemIds), u"…both recovered files are listed"_s);
}

} // namespace quorvel::UploadQueueProbe
