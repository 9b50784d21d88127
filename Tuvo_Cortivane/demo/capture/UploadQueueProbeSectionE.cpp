/*
 * Checks that the queue shows and attempts only what the signed-in account may touch, by switching
 * one shared Account between A, B and nobody while captures of each kind sit in the store. The
 * queue holds the same Account object, so writing `account->id` is the sign-in. After a switch,
 * `republish` hands the stored records to the queue again so that its list fits the new account.
 * Each stage reuses the captures left by the one before, and `observed.uploaded` grows over the
 * whole section.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Looks only at what the queue shows; a capture can be in the store and still give false here.
bool lists(const CaptureUploadQueue &queue, const QUuid &id)
{
    const QList<PendingCapture> &items = queue.items();
    return std::any_of(items.cbegin(), items.cend(), [&id](const PendingCapture &item) { return item.id == id; });
}

// Keeps the list's order; callers that don't care about it compare as sets.
QList<QUuid> listedIds(const CaptureUploadQueue &queue)
{
    QList<QUuid> ids;
    for (const PendingCapture &item : queue.items())
        ids.append(item.id);
    return ids;
}

} // namespace

QCoro::Task<> sectionE(QString folder, Log *log, Clock *clock)
{
    log->say(u"— E: account ownership"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    auto account = std::make_shared<Account>(Account{userA()});
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, account, *clock);
    CaptureUploadQueue &queue = probe->queue();
    Observed observed;
    queue.onUploaded = [&observed](const PendingCapture &capture) { observed.noteUploaded(capture); };
    const QDateTime start = clock->now();
    // Reads through a new store each time, so the result is what has been saved on disk.
    const auto recordOf = [&store](const QUuid &id) { return PendingCaptureStore(store.directory()).find(id); };
    const auto republish = [&queue, &store] { queue.publish(PendingCaptureStore(store.directory()).all()); };

    // Goes to the store directly, because enqueue() would stamp the signed-in account A on it and
    // the record has to belong to B.
    const PendingCapture ofB = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(start.addSecs(-500), userB()));
    queue.kick();
    log->check(!queue.activeId() && backend.statusChecks == 0, u"a capture owned by another account is never attempted"_s);
    log->check(!lists(queue, ofB.id), u"…nor shown"_s);
    // Each request is given time to settle, so a change made by any of the three would be on disk
    // before the record is read.
    queue.retry(ofB.id);
    co_await queue.store().settled();
    queue.uploadRecovered(ofB.id);
    co_await queue.store().settled();
    queue.deleteCapture(ofB.id);
    co_await queue.store().settled();
    const std::optional<PendingCapture> untouchedB = recordOf(ofB.id);
    log->check(!queue.activeId() && untouchedB && untouchedB->userId == userB() && untouchedB->attempts == 0,
               u"…and Retry, Upload and Delete leave it alone"_s);

    // Leaves A's capture waiting with one attempt behind it. It would be listed for A, so its
    // absence under B must come from the ownership rule.
    backend.insertFailures = {ProbeBackend::Failure::offline};
    const PendingCapture ofA = makeVoiceCapture(start.addSecs(-400), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), ofA);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const std::optional<PendingCapture> failedA = recordOf(ofA.id);
    log->check(failedA && ownedByAAndWaiting(*failedA), u"A's capture is A's, waiting after a failed attempt"_s);

    account->id = userB();
    republish();
    log->check(!lists(queue, ofA.id) && queue.items().isEmpty(),
               u"signed in as B, A's capture is not listed (nor B's, never tried yet: its first attempt is next)"_s);
    queue.retry(ofA.id);
    co_await queue.store().settled();
    log->check(!queue.activeId(), u"B can't Retry A's capture"_s);
    // B's capture was never tried, so the same Retry that A was refused now uploads it.
    queue.retry(ofB.id);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(observed.uploaded == QList<QUuid>{ofB.id}, u"B's own capture uploads once B is signed in"_s);
    const std::optional<PendingCapture> waitingA = recordOf(ofA.id);
    // Still the 1 from the failed attempt under A, so neither B's Retry nor the queue's own work
    // under B touched it.
    log->check(waitingA && waitingA->attempts == 1, u"A's capture was not attempted meanwhile"_s);

    // The capture below is built with A as its user, yet it is stored without an owner: the
    // account signed in at enqueue decides, not the value passed in.
    account->id.reset();
    const PendingCapture signedOut = makeVoiceCapture(start.addSecs(-300), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), signedOut);
    const std::optional<PendingCapture> ownerless = recordOf(signedOut.id);
    log->check(ownerless && !ownerless->userId, u"a capture made signed out is ownerless"_s);
    log->check(!queue.activeId() && listedIds(queue) == QList<QUuid>{signedOut.id},
               u"signed out, only ownerless captures are shown, and nothing is attempted"_s);

    account->id = userA();
    republish();
    // Compared as a set, because this check is about which captures A sees, not their order.
    const QList<QUuid> seenByA = listedIds(queue);
    log->check(QSet<QUuid>(seenByA.cbegin(), seenByA.cend()) == QSet<QUuid>{ofA.id, signedOut.id},
               u"A sees A's capture and the ownerless one"_s);
    // Retry on an ownerless capture does two things, claiming it for A and starting the attempt.
    // The checks below cover both.
    queue.retry(signedOut.id);
    co_await queue.store().settled();
    const std::optional<PendingCapture> claimed = recordOf(signedOut.id);
    log->check(claimed && claimed->userId == userA(), u"Retry claims the ownerless capture for A"_s);
    log->check(lists(queue, signedOut.id) && queue.activeId() == signedOut.id,
               u"…and its row stays listed while it uploads (\"Uploading…\"), though it was never tried before"_s);
    queue.retry(ofA.id);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(observed.uploaded == (QList<QUuid>{ofB.id, signedOut.id, ofA.id}), u"…and both upload as A"_s);

    const PendingCapture interrupted = makeVoiceCapture(start.addSecs(-200), userA());
    // The hook changes the account during the audio upload, which puts the switch between that
    // upload and the row insert.
    backend.onUpload = switchAccountToB(interrupted, account);
    const qint64 insertsBefore = backend.inserts;
    co_await queue.enqueue(writeVoiceRecording(folder), interrupted);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // Cleared so that the retry further down is not switched to B as well.
    backend.onUpload = {};
    const std::optional<PendingCapture> stopped = recordOf(interrupted.id);
    // The audio has been sent and its path saved, but no insert was made. The capture goes back to
    // waiting, which lets A pick it up again.
    log->check(backend.inserts == insertsBefore && stopped && stopped->uploadedPath && !stopped->rowInserted
                   && stopped->status.isWaiting(),
               u"a switch to B mid-upload stops the attempt before the row insert"_s);

    account->id = userA();
    republish();
    queue.retry(interrupted.id);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // last() needs a non-empty list, hence the test in front. The empty store shows that all four
    // captures of this section are finished.
    log->check(!observed.uploaded.isEmpty() && observed.uploaded.last() == interrupted.id
                   && PendingCaptureStore(store.directory()).all().isEmpty(),
               u"…and A's Retry finishes it as A"_s);
}

} // namespace quorvel::UploadQueueProbe
