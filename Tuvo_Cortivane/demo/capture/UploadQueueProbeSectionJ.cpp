/*
 * Makes the store unable to write records during an upload attempt, then checks that the queue
 * remembers the failed attempt by itself. A scope guard turns the writes off after the capture has
 * been stored and on again before the Retry. In between, fresh stores over the same folder show
 * what is on disk, while the queue's own list and the backend's counters show what it holds in
 * memory and what it sends. The order matters: storing the capture and the Retry both need a
 * writable folder.
 */
#include "UploadQueueProbeSections.h"

#include "UploadQueueProbeFixtures.h"
#include "UploadQueueProbeRecordings.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

// Makes the store's record writes fail: a read-only folder for a normal user; for root, whom
// permissions do not stop, the store refuses them itself. Undone on every way out.
class RecordWritesFailing
{
public:
    explicit RecordWritesFailing(PendingCaptureStore &store)
        : m_store(store)
        , m_byPermissions(::geteuid() != 0)
    {
        // A throw from this constructor skips the destructor, which is fine because the permission
        // change is its last step and has then not taken effect.
        if (!m_byPermissions) {
            m_store.setRecordWritesRefused(true);
            return;
        }
        // Read and execute without write, 0555 in octal: files in the folder can still be found
        // and opened, but none can be created, renamed or removed there.
        if (!QFile::setPermissions(m_store.directory(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                            | QFileDevice::ExeOther))
            throw PendingCaptureStoreError(u"Couldn't make a probe folder read-only."_s);
    }
    // An exception leaving a destructor would end the program, so it stops here.
    ~RecordWritesFailing()
    {
        try {
            end();
        } catch (const std::exception &) {
            // The run's clean-up reports what it cannot remove.
        }
    }
    RecordWritesFailing(const RecordWritesFailing &) = delete;
    RecordWritesFailing &operator=(const RecordWritesFailing &) = delete;

    // Runs by hand before the Retry and again from the destructor, so it has to bear being called
    // twice.
    void end()
    {
        m_store.setRecordWritesRefused(false);
        if (m_byPermissions)
            restoreWritable(m_store.directory());
    }

private:
    // Held by reference, so the store must outlive the guard; sectionJ declares the store first
    // and it is therefore destroyed last.
    PendingCaptureStore &m_store;
    // Decided once, so that end() undoes the same method the constructor used.
    const bool m_byPermissions;
};

} // namespace

QCoro::Task<> sectionJ(QString folder, Log *log, Clock *clock)
{
    log->say(u"— J: a failed attempt whose record write fails too (I1)"_s);
    PendingCaptureStore store(QDir(folder).filePath(u"pending"_s));
    ProbeBackend backend(*clock);
    const std::unique_ptr<ProbeQueue> probe = makeQueue(store, backend, std::make_shared<Account>(Account{userA()}), *clock);
    CaptureUploadQueue &queue = probe->queue();

    const PendingCapture stored = co_await store.adopt(writeVoiceRecording(folder), makeVoiceCapture(clock->now().addSecs(-100), userA()));
    // Comes after adopt(), which has to write the record itself. The backend is given no failure
    // to play, so the blocked writes are the one thing set up to go wrong.
    RecordWritesFailing failing(store);

    queue.kick();
    // Read with no wait in between: kick() has chosen its capture by the time it returns.
    log->check(queue.activeId() == stored.id, u"(an automatic attempt starts)"_s);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    // A new store over the same folder shows what a relaunch would find, not what the queue's
    // store may hold in memory.
    const std::optional<PendingCapture> onDisk = PendingCaptureStore(store.directory()).find(stored.id);
    log->check(onDisk && onDisk->attempts == 0 && !onDisk->nextAttemptAt && !onDisk->uploadedPath,
               u"(its record couldn't be written: on disk it is still due now, never tried)"_s);

    const qint64 checksBefore = backend.statusChecks;
    const qint64 uploadsBefore = backend.uploads;
    // Two kicks, because a hold that the first one used up would let the second one send.
    queue.kick();
    queue.kick();
    log->check(!queue.activeId() && backend.statusChecks == checksBefore && backend.uploads == uploadsBefore,
               u"kick() doesn't send it again at once — the backoff is held in memory (uploads %1)"_s.arg(backend.uploads));
    QList<QUuid> listed;
    for (const PendingCapture &item : queue.items())
        listed.append(item.id);
    // Going by the record alone, with 0 attempts, this would still be an unlisted first attempt.
    log->check(listed == QList<QUuid>{stored.id}, u"…and it is listed: its first attempt happened, though its record can't say so"_s);

    failing.end();
    queue.retry(stored.id);
    co_await queue.store().settled();
    log->check(queue.activeId() == stored.id, u"a Retry clears the hold and sends it now"_s);
    co_await waitUntilIdle(&queue, idleLimit, clock);
    log->check(PendingCaptureStore(store.directory()).all().isEmpty(), u"…uploaded"_s);
}

} // namespace quorvel::UploadQueueProbe
