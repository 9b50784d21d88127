/*
 * Sends stored captures to the uploader one at a time and keeps the list for the interface in step
 * with the store. New, retried and confirmed captures are written to the store first, then
 * published, then picked up by kick(). That marks the first due capture active and starts
 * runUpload(), and handleOutcome() turns the result into holds, frees the slot and kicks again.
 * The holds, user requests and running deletions live in memory only, keyed by capture id, and
 * isDue() and publish() read them together with the record. Coroutines that can outlive the queue
 * carry a QPointer and check it after a suspension before touching members.
 */
#include "CaptureUploadQueue.h"

#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "support/ExitWork.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Stands for "no hold": a missing time falls back to this value, so a plain `<= now` comparison
// passes.
const QDateTime distantPast = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
// Stands for "not by itself": a capture held until this date stays put until its entry in
// m_notBefore is removed or cleared.
const QDateTime distantFuture = QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC);

// Converts to UTC first because the offset is appended as fixed text: 14:30 at two hours ahead of
// UTC is written as 12:30:00 +0000.
QString standardDescription(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" +0000"_s;
}

} // namespace

// Only the presence of a key counts, so an empty attachment list also answers true. The checks run
// in this order because the metadata may be absent or may not be an object.
bool hasServerAttachments(const PendingCapture &capture)
{
    return capture.kind == PendingCapture::Kind::meeting && capture.metadata && capture.metadata->is_object()
           && (capture.metadata->contains("image_attachments") || capture.metadata->contains("document_attachments"));
}

// Only stores what it is given; nothing is read, listed or sent yet. The store, clock,
// notification centre and exit work are held by reference and must outlive the queue. The uploader
// must also outlive a running attempt, which keeps a pointer to it even after the queue is gone.
CaptureUploadQueue::CaptureUploadQueue(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_store(collaborators.store)
    , m_uploader(collaborators.uploader)
    , m_currentUserId(std::move(collaborators.currentUserId))
    , m_deleteServerEntry(std::move(collaborators.deleteServerEntry))
    , m_otherInstanceRunning(std::move(collaborators.otherInstanceRunning))
    , m_clock(collaborators.clock)
    , m_notifications(collaborators.notifications)
    , m_revealFile(std::move(collaborators.revealFile))
    , m_beginActivity(std::move(collaborators.beginActivity))
    , m_exitWork(collaborators.exitWork ? *collaborators.exitWork : ExitWork::shared())
    , m_captureFolders(std::move(collaborators.captureFolders))
    , m_captureFiles(std::move(collaborators.captureFiles))
    , m_remuxMeeting(std::move(collaborators.remuxMeeting))
    , m_normalLaunch(collaborators.normalLaunch)
    , m_network(collaborators.network)
    , m_wake(collaborators.wake)
    , m_watchAccount(std::move(collaborators.watchAccount))
{
}

// Defined here because the header only forward-declares ClockTimer, and the unique_ptr member
// needs the complete type to destroy it.
CaptureUploadQueue::~CaptureUploadQueue() = default;

void CaptureUploadQueue::setActiveId(std::optional<QUuid> id)
{
    if (m_activeId == id)
        return;
    m_activeId = id;
    Q_EMIT activeIdChanged();
}

std::optional<PendingCapture> CaptureUploadQueue::findStored(const QUuid &id) const
{
    return m_store.find(id);
}

std::optional<UnreadablePendingRecord> CaptureUploadQueue::findUnreadable(const QUuid &id) const
{
    for (const UnreadablePendingRecord &record : m_store.unreadable())
        if (record.id == id)
            return record;
    return std::nullopt;
}

// A capture without an owner is visible to everyone, even while signed out. One with an owner is
// hidden while signed out, since an empty current user never equals a set owner.
bool CaptureUploadQueue::isVisible(const PendingCapture &capture) const
{
    return !capture.userId || capture.userId == m_currentUserId();
}

// True for an owned capture that has not been tried and carries no hold. publish() leaves these
// out, so a fresh recording appears in the list only once something has delayed it or the user has
// retried it.
bool CaptureUploadQueue::isOnFirstAttempt(const PendingCapture &capture) const
{
    return capture.status.isWaiting() && capture.attempts <= 0 && capture.userId.has_value()
           && !m_notBefore.contains(capture.id);
}

// Both the hold in the record and the one in memory must have passed. At 10:00, a record with
// nextAttemptAt 10:05 is not due, while one with no time in either place is due at once. A capture
// without an owner never matches the user here; retry() or uploadRecovered() has to stamp one
// first.
bool CaptureUploadQueue::isDue(const PendingCapture &capture, const QUuid &user, const QDateTime &now) const
{
    return capture.userId == user && !m_deleting.contains(capture.id) && capture.status.isWaiting()
           && capture.nextAttemptAt.value_or(distantPast) <= now && m_notBefore.value(capture.id, distantPast) <= now
           && !m_heldForUser.contains(capture.id);
}

void CaptureUploadQueue::publish(const QList<PendingCapture> &captures)
{
    const std::optional<QUuid> user = m_currentUserId();
    // Damaged records are listed among the failed captures, so their audio is never lost from sight.
    QList<PendingCapture> damaged;
    for (const UnreadablePendingRecord &record : m_store.unreadable())
        damaged.append(record.listedCapture());
    // Holds pointers into `captures` and `damaged`, so neither list may change until the rows have
    // been copied into m_items.
    std::vector<const PendingCapture *> listed;
    listed.reserve(size_t(captures.size() + damaged.size()));
    for (const PendingCapture &capture : captures) {
        if (m_deleting.contains(capture.id))
            continue;
        if (capture.userId && capture.userId != user)
            continue;
        if (!m_alwaysShown.contains(capture.id) && isOnFirstAttempt(capture))
            continue;
        listed.push_back(&capture);
    }
    for (const PendingCapture &shown : damaged) {
        // The binary search relies on `captures` arriving in ascending recordedAt order. A damaged
        // record lands after listed captures with the same time.
        const auto later = std::upper_bound(listed.begin(), listed.end(), &shown,
                                            [](const PendingCapture *a, const PendingCapture *b) {
                                                return a->recordedAt < b->recordedAt;
                                            });
        listed.insert(later, &shown);
    }

    // The same captures in the same order: only the records that changed are replaced, so hundreds of
    // listed captures are not copied on every attempt.
    const bool sameRows = qsizetype(listed.size()) == m_items.size()
                          && std::equal(listed.cbegin(), listed.cend(), m_items.cbegin(),
                                        [](const PendingCapture *a, const PendingCapture &b) { return a->id == b.id; });
    // Rows are matched by id alone here, and the size is compared first because std::equal would
    // otherwise read past the end of a shorter m_items.
    bool changed = !sameRows;
    if (sameRows) {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (!(m_items.at(i) == *listed[size_t(i)])) {
                m_items[i] = *listed[size_t(i)];
                changed = true;
            }
        }
    } else {
        QList<PendingCapture> rows;
        rows.reserve(qsizetype(listed.size()));
        for (const PendingCapture *capture : listed)
            rows.append(*capture);
        m_items = std::move(rows);
    }
    if (changed)
        Q_EMIT itemsChanged();
}

// Starts the first due capture in store order, or just refreshes the list when none is due or
// nobody is signed in. It can be called at any time: a call during an attempt returns at once, and
// the end of that attempt kicks again.
void CaptureUploadQueue::kick()
{
    // While the process ends only the attempt under way is waited for; the rest waits for the next start.
    if (m_activeId || m_exitWork.isFinishing())
        return;
    std::optional<PendingCapture> next;
    {
        // Released before the attempt starts: the attempt's saves then change the store without a copy.
        const QList<PendingCapture> captures = m_store.all();
        const std::optional<QUuid> user = m_currentUserId();
        if (!user) {
            publish(captures);
            return;
        }
        const QDateTime now = m_clock.now();
        // Asked at most once per call, and only when some capture is due.
        std::optional<bool> otherCopy;
        for (const PendingCapture &capture : captures) {
            if (!isDue(capture, *user, now))
                continue;
            if (!otherCopy)
                otherCopy = m_otherInstanceRunning();
            // Another copy sends the timed and triggered uploads; this one only what its user asked for.
            if (*otherCopy && !m_userInitiated.contains(capture.id))
                continue;
            next = capture;
            break;
        }
        // The slot must be taken before the attempt starts: an attempt that ends without
        // suspending clears it inside runUpload(), and setting it afterwards would block the queue
        // for good.
        if (next)
            setActiveId(next->id);
        publish(captures);
    }
    if (!next)
        return;
    std::shared_ptr<void> activity = m_beginActivity ? m_beginActivity(u"Uploading a recording"_s) : nullptr;
    // Quitting waits for the attempt under way (bounded); one cut short stays in the store for the next start.
    m_startingAttempt = true;
    // A QCoro task runs at once up to its first suspension, so handleOutcome() may already have
    // run when this returns. The flag around the call lets it notice that.
    QCoro::Task<> attempt = runUpload(QPointer<CaptureUploadQueue>(this), &m_uploader, *next, std::move(activity));
    m_startingAttempt = false;
    m_exitWork.track(ExitWork::Kind::upload, std::move(attempt), u"CaptureUploadQueue.upload"_s);
}

// Static, with its arguments copied into the coroutine, so the attempt can finish after the queue
// is destroyed; its outcome is then dropped.
QCoro::Task<> CaptureUploadQueue::runUpload(QPointer<CaptureUploadQueue> self, PendingCaptureUploader *uploader,
                                            PendingCapture capture, std::shared_ptr<void> activity)
{
    QCoro::Task<PendingCaptureUploader::Outcome> attempt = uploader->run(capture);
    const PendingCaptureUploader::Outcome outcome = co_await std::move(attempt);
    // Released before the outcome is handled, because handleOutcome() may start the next attempt,
    // which takes a sleep inhibitor of its own.
    activity.reset();
    if (!self)
        co_return;
    self->handleOutcome(capture, outcome);
}

void CaptureUploadQueue::handleOutcome(const PendingCapture &capture, const PendingCaptureUploader::Outcome &outcome)
{
    // The user's request covers one attempt. If it has to be repeated while another copy of the
    // app runs, that copy is left to do it.
    m_userInitiated.remove(capture.id);
    m_heldForUser.remove(capture.id);
    using Case = PendingCaptureUploader::Outcome::Case;
    switch (outcome.kind) {
    case Case::uploaded: {
        const bool stillStored = m_store.find(capture.id).has_value();
        // A record that could not be removed is not sent again in this run.
        if (stillStored)
            m_notBefore.insert(capture.id, distantFuture);
        else
            m_notBefore.remove(capture.id);
        m_alwaysShown.remove(capture.id);
        break;
    }
    case Case::retryLater:
        m_notBefore.insert(capture.id, outcome.retryAt);
        break;
    case Case::parked: {
        m_notBefore.insert(capture.id, distantFuture);
        // Read again from the store, since `capture` is the copy made before the attempt and its
        // status may be out of date.
        const std::optional<PendingCapture> stored = m_store.find(capture.id);
        if (stored && stored->status.isWaiting())
            m_heldForUser.insert(capture.id);
        break;
    }
    }
    // The slot is freed before the callbacks and the next kick(), which would otherwise return
    // without doing anything.
    setActiveId(std::nullopt);
    publish(m_store.all());

    if (outcome.kind == Case::uploaded) {
        m_log.info(u"⬆️", u"uploaded %1 %2"_s.arg(toString(capture.kind), lowerText(capture.id)));
        if (onUploaded)
            onUploaded(capture);
        m_notifications.post(QString::fromUtf16(journalEntriesRefreshed));
    } else if (outcome.kind == Case::retryLater) {
        m_log.info(u"⬆️", u"%1 waits until %2"_s.arg(lowerText(capture.id), standardDescription(outcome.retryAt)));
    }
    // The next due capture starts in this same step, so nobody sees the queue idle in between. An attempt
    // that ended without ever suspending is still inside kick(): its successor starts from the event loop,
    // so a run of such failures never chains on one call stack.
    if (m_startingAttempt)
        QMetaObject::invokeMethod(this, &CaptureUploadQueue::kick, Qt::QueuedConnection);
    else
        kick();
}

// Members are used directly only before the await; after it the queue may be gone, and the stored
// capture is still returned. Marking it as user-initiated lets it go out even while another copy
// runs. When signed out the owner stays empty, so the capture is listed but not sent.
QCoro::Task<PendingCapture> CaptureUploadQueue::enqueue(QString filePath, PendingCapture capture)
{
    const QPointer<CaptureUploadQueue> self(this);
    capture.userId = m_currentUserId();
    QCoro::Task<PendingCapture> adopting = m_store.adopt(std::move(filePath), std::move(capture));
    const PendingCapture stored = co_await std::move(adopting);
    if (!self)
        co_return stored;
    self->m_userInitiated.insert(stored.id);
    self->publish(self->m_store.all());
    self->kick();
    co_return stored;
}

// Answers only captures the signed-in user may act on now: not the active one, not one being
// deleted, and not another account's. A capture without an owner qualifies for whoever is signed
// in.
std::optional<PendingCapture> CaptureUploadQueue::pendingCapture(const QUuid &id) const
{
    if (m_activeId == id || m_deleting.contains(id))
        return std::nullopt;
    const std::optional<QUuid> user = m_currentUserId();
    if (!user)
        return std::nullopt;
    const std::optional<PendingCapture> stored = findStored(id);
    if (!stored || (stored->userId && stored->userId != user))
        return std::nullopt;
    return stored;
}

void CaptureUploadQueue::saveAndRetryNow(const PendingCapture &capture)
{
    m_exitWork.track(ExitWork::Kind::upload, retryOnceSaved(QPointer<CaptureUploadQueue>(this), capture),
                     u"CaptureUploadQueue.retry"_s);
}

// The holds are lifted only after the record is saved, so a failed save leaves the capture held as
// before. m_alwaysShown keeps it in the list even if it now looks like a first attempt.
QCoro::Task<> CaptureUploadQueue::retryOnceSaved(QPointer<CaptureUploadQueue> self, PendingCapture capture)
{
    std::exception_ptr failure;
    try {
        co_await self->m_store.save(capture);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_log.warning(u"⚠️", u"couldn't update %1: %2"_s.arg(lowerText(capture.id), CaptureUploadFailure::describe(failure)));
        co_return;
    }
    self->m_notBefore.remove(capture.id);
    self->m_heldForUser.remove(capture.id);
    self->m_userInitiated.insert(capture.id);
    self->m_alwaysShown.insert(capture.id);
    self->publish(self->m_store.all());
    self->kick();
}

// Does nothing unless the capture is waiting. It also stamps the current user as owner, which
// makes a recording taken while signed out eligible for upload.
void CaptureUploadQueue::retry(const QUuid &id)
{
    std::optional<PendingCapture> capture = pendingCapture(id);
    if (!capture || !capture->status.isWaiting())
        return;
    capture->userId = m_currentUserId();
    capture->nextAttemptAt.reset();
    saveAndRetryNow(*capture);
}

// Accepts only captures awaiting confirmation and moves them to waiting, the one state isDue()
// lets through.
void CaptureUploadQueue::uploadRecovered(const QUuid &id)
{
    std::optional<PendingCapture> capture = pendingCapture(id);
    if (!capture || capture->status.state != PendingCapture::Status::Case::awaitingConfirmation)
        return;
    capture->userId = m_currentUserId();
    capture->status = PendingCapture::Status::waiting();
    capture->nextAttemptAt.reset();
    saveAndRetryNow(*capture);
}

// Ignores the capture being uploaded and one already being deleted. The rest are removed locally
// at once, or after a call to the server when an entry may exist there.
void CaptureUploadQueue::deleteCapture(const QUuid &id)
{
    if (m_activeId == id || m_deleting.contains(id))
        return;
    const std::optional<PendingCapture> capture = findStored(id);
    if (!capture) {
        // Only the user's Delete removes a damaged record and the audio beside it.
        if (findUnreadable(id)) {
            m_store.discardUnreadable(id);
            publish(m_store.all());
            keepUntilOnDisk();
        }
        return;
    }
    if (!isVisible(*capture))
        return;
    m_userInitiated.remove(id);
    m_notBefore.remove(id);
    m_heldForUser.remove(id);
    m_alwaysShown.remove(id);

    const std::optional<QUuid> user = m_currentUserId();
    // Once transcription has been requested, only the local copy goes. With an uploadedPath set,
    // no transcription requested and the current user as owner, this is true and the server entry
    // is deleted first; without an owner it is false.
    const bool onServer = !capture->transcriptionRequested
                          && (capture->uploadedPath || capture->rowInserted || hasServerAttachments(*capture))
                          && capture->userId && capture->userId == user;
    if (!onServer) {
        m_store.remove(id);
        publish(m_store.all());
        keepUntilOnDisk();
        return;
    }
    // Until finishDeletion() runs, this id is hidden from the list, is not due and cannot be
    // retried.
    m_deleting.insert(id);
    publish(m_store.all());
    fireAndForget(deleteOnServer(QPointer<CaptureUploadQueue>(this), m_deleteServerEntry, id),
                  u"CaptureUploadQueue.delete"_s);
}

// A failed server call is logged and the local copy is deleted all the same. If the queue is
// destroyed during the call, the record stays in the store.
QCoro::Task<> CaptureUploadQueue::deleteOnServer(QPointer<CaptureUploadQueue> self,
                                                 std::function<QCoro::Task<>(QUuid)> deleteServerEntry, QUuid id)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<> call = deleteServerEntry(id);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->m_log.warning(u"⚠️", u"couldn't delete the server entry of %1 (%2) — deleting it on this computer anyway"_s
                                       .arg(lowerText(id), CaptureUploadFailure::describe(failure)));
    else
        self->m_log.info(u"⬆️", u"deleted the server entry of %1"_s.arg(lowerText(id)));
    self->finishDeletion(id);
}

// Removes the record before publishing; with the id no longer in m_deleting, the reverse order
// would bring the row back into the list.
void CaptureUploadQueue::finishDeletion(const QUuid &id)
{
    m_deleting.remove(id);
    m_store.remove(id);
    publish(m_store.all());
    keepUntilOnDisk();
}

void CaptureUploadQueue::keepUntilOnDisk()
{
    // Quitting waits for a delete's unlink too: a deleted recording never comes back at the next start.
    m_exitWork.track(ExitWork::Kind::upload, m_store.settled(), u"CaptureUploadQueue.delete"_s);
}

// Lets delayed captures go early by dropping the holds in memory and then those on disk.
// m_heldForUser is left alone, so refused captures still wait for the user. Records are not
// rewritten while signed out or while another copy runs.
void CaptureUploadQueue::releaseHolds()
{
    m_notBefore.clear();
    const std::optional<QUuid> user = m_currentUserId();
    if (!user || m_otherInstanceRunning()) {
        publish(m_store.all());
        return;
    }
    QList<PendingCapture> released;
    for (PendingCapture capture : m_store.all()) {
        // The active capture is skipped because its attempt saves the record itself, and writing
        // this earlier copy could undo that.
        if (capture.userId != user || !capture.status.isWaiting() || !capture.nextAttemptAt || m_activeId == capture.id)
            continue;
        capture.nextAttemptAt.reset();
        released.append(std::move(capture));
    }
    publish(m_store.all());
    if (!released.isEmpty())
        m_exitWork.track(ExitWork::Kind::upload, saveReleased(QPointer<CaptureUploadQueue>(this), std::move(released)),
                         u"CaptureUploadQueue.releaseHolds"_s);
}

// Saves one record after another and checks after each that the queue still exists.
QCoro::Task<> CaptureUploadQueue::saveReleased(QPointer<CaptureUploadQueue> self, QList<PendingCapture> released)
{
    PendingCaptureStore &store = self->m_store;
    for (const PendingCapture &capture : released) {
        try {
            co_await store.save(capture);
        } catch (const std::exception &) {
            // The hold on disk stays; the one in memory is gone all the same.
        }
        if (!self)
            co_return;
    }
    // The released captures are due now: the kick that came with the release saw them still held.
    self->publish(self->m_store.all());
    self->kick();
}

// Damaged records are looked up first, and the record file is shown when the name of its audio is
// unknown. Another account's capture is not revealed.
void CaptureUploadQueue::revealInFileManager(const QUuid &id) const
{
    if (!m_revealFile)
        return;
    if (const std::optional<UnreadablePendingRecord> damaged = findUnreadable(id)) {
        const QString shown = damaged->audioFileName.isEmpty() ? damaged->recordFileName : damaged->audioFileName;
        m_revealFile(QDir(m_store.directory()).filePath(shown));
        return;
    }
    const std::optional<PendingCapture> capture = findStored(id);
    if (!capture || !isVisible(*capture))
        return;
    m_revealFile(m_store.audioPath(*capture));
}

} // namespace quorvel
