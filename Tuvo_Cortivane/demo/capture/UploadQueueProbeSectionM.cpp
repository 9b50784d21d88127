/*
 * Checks what the queue sends while the environment says another copy of the app is running.
 * Automatic starts, meaning a kick, the kick after an attempt and the network trigger, must leave
 * waiting captures alone; a stop or a Retry made here must go through. One backend and one list of
 * uploaded ids run through the whole section, so the order of that list shows which start sent
 * what. The network part comes last because it needs a computer that is online.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// The check after this pause is that nothing happens, so there is no event to wait for; it gives
// the network's first report time to arrive.
constexpr std::chrono::milliseconds triggerSettle{1500};

} // namespace

QCoro::Task<> sectionM(QString folder, Log *log, Clock *clock, NetworkSource network)
{
    log->say(u"— M: another copy of the app running (29c)"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    auto env = std::make_shared<Env>();
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}),
                                                        *clock, {}, env, network.makeMonitor());
    CaptureUploadQueue &queue = probe->queue();
    Observed observed;
    queue.onUploaded = [&observed](const PendingCapture &capture) { observed.noteUploaded(capture); };
    // Reads through a new store each time, so the answer comes from the folder.
    const auto recordOf = [&store](const QUuid &id) { return PendingCaptureStore(store.directory()).find(id); };

    PendingCapture earlier = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(clock->now().addSecs(-400), userA()));
    // One failed attempt and no next time set: the capture is due at once, and the other copy is
    // the one reason left for not sending it.
    earlier.attempts = 1;
    earlier.lastError = CaptureUploadFailure::describe(ProbeBackend::offlineError());
    earlier.lastErrorIsConnectivity = true;
    co_await store.save(earlier);

    env->otherInstance = true;
    queue.kick();
    // The backend is new, so a count of 0 shows that not even a status check went out.
    log->check(!queue.activeId() && backend.statusChecks == 0,
               u"while another copy runs, a due capture is not sent by a timed or triggered kick"_s);
    const PendingCapture stopped = makeVoiceCapture(clock->now().addSecs(-100), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), stopped);
    log->check(queue.activeId() == stopped.id, u"…but the stop the user just made in this copy is sent at once"_s);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // The exact list proves that the earlier capture was not carried along when the queue looked
    // for more work.
    log->check(observed.uploaded == QList<QUuid>{stopped.id} && recordOf(earlier.id).has_value(),
               u"…and only that: the kick after an attempt is automatic too, so the earlier capture still waits"_s);
    queue.retry(earlier.id);
    co_await queue.store().settled();
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // The order counts: the stopped capture first, the retried one second.
    log->check(observed.uploaded == (QList<QUuid>{stopped.id, earlier.id}), u"a Retry in this copy is the user's: it goes"_s);

    if (!network.isOnline()) {
        log->skip(u"network trigger with another copy running — this computer is offline"_s);
        env->otherInstance = false;
        co_return;
    }
    PendingCapture backedOff = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(clock->now().addSecs(-50), userA()));
    backedOff.attempts = 2;
    // The back-off runs 300 s and the pause below 1.5 s, so it can't expire by itself; if the time
    // is gone from the record, the trigger removed it.
    backedOff.nextAttemptAt = clock->now().addSecs(300);
    co_await store.save(backedOff);
    // Taken after the two uploads above, whose status checks would otherwise be counted.
    const qint64 checksBefore = backend.statusChecks;
    // Installed this late so that no network report can disturb the checks above.
    queue.installTriggers();
    co_await clock->sleep(triggerSettle);
    const std::optional<PendingCapture> kept = recordOf(backedOff.id);
    log->check(kept && kept->nextAttemptAt && !queue.activeId() && backend.statusChecks == checksBefore,
               u"the network trigger neither resets the backoff on disk nor sends anything while another copy runs"_s);
    env->otherInstance = false;
}

} // namespace quorvel::UploadQueueProbe
