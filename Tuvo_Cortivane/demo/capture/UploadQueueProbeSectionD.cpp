/*
 * Shows that a network report sends a waiting capture without regard to its backoff. A first
 * attempt is made to fail, and only then are the triggers installed, so the upload that follows
 * can be put down to them. The section needs a real connection and skips itself when the computer
 * is offline.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

QCoro::Task<> sectionD(QString folder, Log *log, Clock *clock, NetworkSource network)
{
    log->say(u"— D: network trigger"_s);
    if (!network.isOnline()) {
        log->skip(u"this computer is offline, so the network trigger can't be shown"_s);
        co_return;
    }
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    // Only the first insert fails; the attempt set off by the network report finds the list used
    // up.
    backend.insertFailures = {ProbeBackend::Failure::offline};
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}),
                                                        *clock, {}, {}, network.makeMonitor());
    CaptureUploadQueue &queue = probe->queue();
    Observed observed;
    queue.onUploaded = [&observed](const PendingCapture &capture) { observed.noteUploaded(capture); };

    const PendingCapture capture = makeVoiceCapture(clock->now(), userA());
    co_await queue.enqueue(writeVoiceRecording(folder), capture);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    const QList<PendingCapture> failed = PendingCaptureStore(store.directory()).all();
    // With no record left, or no time set, this is an invalid QDateTime and the check below fails.
    const QDateTime nextAttempt = failed.isEmpty() ? QDateTime() : failed.first().nextAttemptAt.value_or(QDateTime());
    log->check(nextAttempt.isValid() && nextAttempt > clock->now().addSecs(30), u"a failed attempt waits about a minute"_s);

    queue.installTriggers();
    // The next attempt was just checked to be more than 30 s away, so an upload within these 10 s
    // can't come from the backoff running out. The loop also ends at the deadline, which leaves
    // `uploaded` empty and fails the check.
    const QDateTime deadline = clock->now().addSecs(10);
    while (observed.uploaded.isEmpty() && clock->now() < deadline)
        co_await clock->sleep(std::chrono::milliseconds(50));
    log->check(observed.uploaded == QList<QUuid>{capture.id}, u"the network report sent it at once, backoff or not"_s);
    log->check(PendingCaptureStore(store.directory()).all().isEmpty() && !queue.activeId(), u"…and the store is empty"_s);
}

} // namespace quorvel::UploadQueueProbe
