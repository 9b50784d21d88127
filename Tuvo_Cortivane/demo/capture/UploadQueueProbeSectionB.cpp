/*
 * Drives an upload queue through one capture's whole life (enqueue, failed first attempt, backoff,
 * Retry, upload) and then through two captures back to back, logging a check after each step. The
 * queue works on the section's own store, backend and account, and its callbacks write into
 * `observed`, so the checks can compare what the queue reports with what the store holds. The
 * steps build on each other: counters such as `backend.uploads` run from the start of the section.
 * `settled()` is awaited after a request to the queue, `waitUntilIdle()` after an attempt.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "PendingCaptureRowText.h"
#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Bound for the closing wait alone; the waits between checks use idleLimit.
constexpr std::chrono::minutes settleLimit{5};

// Keeps the order of the input, so comparing the result with `==` tests order as well as
// membership.
QList<QUuid> idsOf(const QList<PendingCapture> &captures)
{
    QList<QUuid> ids;
    for (const PendingCapture &capture : captures)
        ids.append(capture.id);
    return ids;
}

// A new UUID in each name keeps recordings in the same subfolder from overwriting one another.
QString newRecording(const QString &folder, const QString &subfolder)
{
    return writeFixtureAudio(QDir(folder).filePath(subfolder + u'/' + upperText(QUuid::createUuid()) + u".m4a"_s), false, 1.0);
}

} // namespace

QCoro::Task<> sectionB(QString folder, Log *log, Clock *clock)
{
    log->say(u"— B: queue (signed in as A)"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    // One entry fails one insert: the first attempt ends as offline and the retry further down
    // gets through.
    backend.insertFailures = {ProbeBackend::Failure::offline};
    auto account = std::make_shared<Account>(Account{userA()});
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, account, *clock);
    CaptureUploadQueue &queue = probe->queue();
    Observed observed;
    queue.onUploaded = [&observed](const PendingCapture &capture) { observed.noteUploaded(capture); };
    // Reads the store at the moment of the status check, which shows whether the record and audio
    // were already saved by then. Looking afterwards could not prove that order.
    backend.onStatusCheck = [&observed, &store](const QUuid &id) { observed.noteFirstStatusCheck(store, id); };

    const QDateTime now = clock->now();
    const PendingCapture first = makeVoiceCapture(now.addSecs(-400), userA());
    const QString firstRecording = newRecording(folder, u"recordings"_s);
    co_await queue.enqueue(firstRecording, first);
    // Looks the record up again at each call, so the same expression shows the state before,
    // during and after an attempt.
    const auto record = [&store, id = first.id] { return store.find(id); };

    log->check(!QFileInfo::exists(firstRecording), u"enqueue moved the audio into the store"_s);
    log->check(record() && record()->userId == userA(), u"enqueue stamps the signed-in account"_s);
    log->check(queue.activeId() == first.id, u"the first attempt starts at enqueue"_s);
    log->check(queue.items().isEmpty(),
               u"…and a capture on its first attempt is not listed: no \"not uploaded yet\" row, no island line (I3)"_s);

    // Both while the first attempt is under way.
    queue.deleteCapture(first.id);
    co_await queue.store().settled();
    queue.retry(first.id);
    co_await queue.store().settled();
    log->check(record().has_value(), u"Delete is a no-op while that capture uploads"_s);

    co_await waitUntilIdle(&queue, idleLimit, clock);
    // The `false` default makes the check fail if no status check was seen for this capture.
    log->check(observed.onDiskAtFirstCall.value(first.id, false), u"record + audio were on disk before the first network call"_s);
    log->check(record() && record()->status.isWaiting() && record()->attempts == 1, u"failed attempt → waiting, attempts 1"_s);
    log->check(idsOf(queue.items()) == QList<QUuid>{first.id}, u"…listed once that first attempt failed"_s);
    const std::optional<PendingCapture> failed = record();
    log->check(failed && failed->lastErrorIsConnectivity == true
                   && PendingCaptureRowText::statusLine(*failed, false).text == u"Saved on this computer. Retrying when online.",
               u"…offline: \"Retrying when online.\" (I2b)"_s);
    // A missing time becomes an invalid QDateTime, which sorts before any valid one, so the check
    // fails instead of passing by accident.
    log->check(failed && failed->nextAttemptAt.value_or(QDateTime()) > clock->now().addSecs(30),
               u"…next attempt scheduled about a minute out"_s);
    log->check(observed.uploaded.isEmpty(), u"onUploaded not called for a failed attempt"_s);

    // kick() respects nextAttemptAt while retry() overrides it; calling them in this order shows
    // both on the same waiting capture.
    queue.kick();
    log->check(!queue.activeId(), u"kick() leaves it alone until the backoff ends"_s);
    queue.retry(first.id);
    co_await queue.store().settled();
    log->check(queue.activeId() == first.id, u"Retry attempts it now"_s);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(observed.uploaded == QList<QUuid>{first.id}, u"Retry → uploaded, onUploaded once"_s);
    log->check(store.all().isEmpty() && queue.items().isEmpty(), u"store and items empty after the upload"_s);
    // The first attempt failed at the row insert, after the audio had gone up. A count of 2 would
    // mean that the retry sent the file again.
    log->check(backend.uploads == 1, u"the audio was sent once across both attempts (%1)"_s.arg(backend.uploads));

    const PendingCapture second = makeVoiceCapture(now.addSecs(-300), userA());
    const PendingCapture third = makeMeetingCapture(now.addSecs(-200));
    co_await queue.enqueue(newRecording(folder, u"recordings"_s), second);
    co_await queue.enqueue(newRecording(folder, u"meetings"_s), third);
    // Both records are in the store, yet the list is empty, because neither capture has a failed
    // attempt behind it.
    log->check(queue.activeId() == second.id && store.all().size() == 2 && queue.items().isEmpty(),
               u"the second capture waits while the first uploads — neither listed, both on a first attempt"_s);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(observed.uploaded == QList<QUuid>{first.id, second.id, third.id}, u"both uploaded, in order"_s);
    log->check(backend.maxInFlight == 1, u"never two uploads at once (max in flight %1)"_s.arg(backend.maxInFlight));
    // The queue, its uploader and the backend end with the section: no attempt may still be running on them.
    co_await waitUntilIdle(&queue, settleLimit, clock);
}

} // namespace quorvel::UploadQueueProbe
