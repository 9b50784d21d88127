/*
 * Deletes captures that have got to different points of the upload and checks which of them also
 * cause a delete on the server. What counts is what the server holds: audio, a row or photos call
 * for a server delete, while a capture with nothing there, or with its transcription already
 * requested, is removed only locally. `deletes` is shared with the queue and collects the ids in
 * order, so every check on it builds on the earlier cases.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "meetings/EntryMetadataSeed.h"
#include "support/Clock.h"

#include <QtCore/QDir>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Bound for a record to disappear when a server delete has to run first.
constexpr std::chrono::seconds recordGoneLimit{10};

// Stored as the user's to decide: the queue never attempts it by itself.
PendingCapture held(PendingCapture capture)
{
    capture.status = PendingCapture::Status::awaitingConfirmation();
    return capture;
}

// The photo is referenced only in the metadata. No audio path or row is set, so the metadata is
// the one sign that something of this capture is on the server.
PendingCapture meetingWithUploadedPhoto(const QDateTime &recordedAt)
{
    EntryMetadataSeed seed;
    seed.meeting.durationSeconds = 1;
    seed.imageAttachments = QList<EntryMetadataSeed::ImageAttachmentSeed>{{u"probe/images/x.jpg"_s, u"2026-09-18T10:00:00Z"_s}};
    PendingCapture capture = makeMeetingCapture(recordedAt);
    capture.metadata = seed.anyJSON();
    return capture;
}

} // namespace

QCoro::Task<> sectionF(QString folder, Log *log, Clock *clock)
{
    log->say(u"— F: delete"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    auto deletes = std::make_shared<ServerDeletes>();
    const std::unique_ptr<ProbeQueue> probe =
        makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock, deletes);
    CaptureUploadQueue &queue = probe->queue();
    const QDateTime now = clock->now();
    const auto recordOf = [&store](const QUuid &id) { return PendingCaptureStore(store.directory()).find(id); };

    // Failing the insert stops the attempt between two steps: the audio is uploaded, but there is
    // no row.
    backend.insertFailures = {ProbeBackend::Failure::offline};
    const PendingCapture first = makeVoiceCapture(now.addSecs(-500), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), first);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCapture> uploaded = recordOf(first.id);
    // Checks in parentheses confirm the starting state that the following delete depends on.
    log->check(uploaded && uploaded->uploadedPath, u"(audio uploaded, row not inserted)"_s);
    queue.deleteCapture(first.id);
    co_await queue.store().settled();
    const QList<PendingCapture> &items = queue.items();
    log->check(std::none_of(items.cbegin(), items.cend(), [&first](const PendingCapture &item) { return item.id == first.id; }),
               u"Delete takes it off the list at once"_s);
    // The list drops the capture right away, but the record goes only after the server delete, so
    // this needs a wait of its own.
    co_await waitUntilRecordGone(&store, first.id, recordGoneLimit, clock);
    log->check(deletes->ids == QList<QUuid>{first.id}, u"the server entry is deleted first"_s);
    log->check(!recordOf(first.id), u"…then the local record and audio"_s);

    // Fails one step later than the first case, so this time the row exists on the server.
    backend.transcriptionFailures = {ProbeBackend::Failure::offline};
    const PendingCapture second = makeVoiceCapture(now.addSecs(-400), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), second);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCapture> inserted = recordOf(second.id);
    log->check(inserted && inserted->rowInserted, u"(row inserted, transcription not requested)"_s);
    // Must stay set until the record is gone, as the server delete runs after deleteCapture() has
    // returned. It is cleared afterwards so that the later cases are not affected.
    deletes->fail = true;
    queue.deleteCapture(second.id);
    co_await queue.store().settled();
    co_await waitUntilRecordGone(&store, second.id, recordGoneLimit, clock);
    deletes->fail = false;
    // A failed call is recorded as well, which is how the attempt can be seen here.
    log->check(deletes->ids == (QList<QUuid>{first.id, second.id}), u"a row on the server → its delete is attempted"_s);
    log->check(!recordOf(second.id), u"a failed server delete still deletes it here"_s);

    // Builds the state by hand instead of uploading: adopt() brings in the audio, and the progress
    // fields are then set on the record it returns.
    PendingCapture third = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(now.addSecs(-300), userA()));
    third.uploadedPath = u"probe/real.m4a"_s;
    third.rowInserted = true;
    third.transcriptionRequested = true;
    // held() marks the record as awaiting confirmation, so publishing it does not start an upload
    // that would get in the way of the delete.
    co_await store.save(held(third));
    queue.publish(store.all());
    queue.deleteCapture(third.id);
    co_await queue.store().settled();
    // The size is still 2 from the first two cases, so no server delete was added.
    log->check(deletes->ids.size() == 2 && !recordOf(third.id),
               u"transcription requested → the server is left alone, the local copy goes"_s);

    // The opposite end from the case above: no progress field is set, and the server is again left
    // alone.
    const PendingCapture fourth = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(now.addSecs(-200), userA()));
    co_await store.save(held(fourth));
    queue.publish(store.all());
    queue.deleteCapture(fourth.id);
    co_await queue.store().settled();
    log->check(deletes->ids.size() == 2 && !recordOf(fourth.id), u"nothing on the server → a local delete only"_s);

    const PendingCapture fifth = co_await store.adopt(writeVoiceRecording(folder), meetingWithUploadedPhoto(now.addSecs(-100)));
    co_await store.save(held(fifth));
    queue.publish(store.all());
    queue.deleteCapture(fifth.id);
    co_await queue.store().settled();
    co_await waitUntilRecordGone(&store, fifth.id, recordGoneLimit, clock);
    // The test for an empty list guards last().
    log->check(!deletes->ids.isEmpty() && deletes->ids.last() == fifth.id,
               u"a meeting's uploaded photos → the server entry is deleted too"_s);
}

} // namespace quorvel::UploadQueueProbe
