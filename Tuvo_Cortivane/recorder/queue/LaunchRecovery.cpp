// Launch recovery of the upload queue: recordings that never reached the store (leftovers in the
// capture folders) and store audio without a record become ownerless captures the user confirms.
#include "CaptureUploadQueue.h"

#include "capture/AudioContainerCheck.h"
#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "meetings/EntryMetadataSeed.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"
#include "support/UuidText.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <cstdio>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace Rules = RecordingRecoveryRules;

namespace {

// Entries of a folder with their modification dates; hidden files skipped, an unlistable folder empty.
QFileInfoList listFiles(const QString &folder)
{
    // QDir takes an empty path as the working directory, so without this check an unset folder
    // would list whatever lies there.
    if (folder.isEmpty())
        return {};
    // Hidden files stay out because QDir::Hidden is not asked for; settlePartialRewritesIn does
    // ask for it when it looks for ".part" copies.
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The date in UTC, or nullopt instead of an invalid QDateTime, so that callers can tell "no date"
// apart and fall back to another one.
std::optional<QDateTime> modificationDate(const QFileInfo &info)
{
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.toUTC();
}

// Not every file system keeps a birth time; nullopt then lets recoverLeftover fall back to the
// current pass's time and adoptRecordlessFile to the modification date.
std::optional<QDateTime> creationDate(const QString &path)
{
    const QDateTime born = QFileInfo(path).birthTime();
    if (!born.isValid())
        return std::nullopt;
    return born.toUTC();
}

// The path is taken by value and copied again into the worker's lambda, so it stays valid whatever
// happens to the caller. The result of the removal is dropped: a file that can't be deleted simply
// stays on disk.
QCoro::Task<> removeInBackground(QString path)
{
    co_await runOffThread([path] { QFile::remove(path); });
}

// Whether the file plays, read on a worker: a recording on a stalled disk never holds the window.
QCoro::Task<bool> playsInBackground(QString path)
{
    co_return co_await runOffThread([path] { return AudioContainerCheck::inspectFile(path) == AudioContainerCheck::Verdict::ok; });
}

QString playabilityWord(bool playable)
{
    return playable ? u"awaiting confirmation"_s : u"unrecoverable"_s;
}

// The record a recovered file gets: ownerless, never due by itself.
PendingCapture recoveredCapture(QUuid id, PendingCapture::Kind kind, QString audioFileName, double duration,
                                QDateTime recordedAt, bool playable)
{
    // Only a meeting gets seeded metadata; a voice note's record goes without.
    const bool meeting = kind == PendingCapture::Kind::meeting;
    std::optional<Json> metadata;
    if (meeting) {
        // A seed that can't be built must not cost the user the recording, so the record is then
        // made without metadata.
        try {
            metadata = MeetingCaptureContext{}.metadataSeed(duration).anyJSON();
        } catch (const std::exception &) {
            metadata.reset();
        }
    }
    // The play check decides the state here: a playable file waits for the user's confirmation,
    // any other is listed as unrecoverable together with the reason.
    return PendingCapture(id, kind, std::move(audioFileName), duration, std::move(recordedAt), std::nullopt,
                          std::nullopt, meeting ? Rules::meetingPlaceholder : Rules::voiceNotePlaceholder,
                          std::move(metadata), std::nullopt, PendingCapture::Origin::recovered,
                          playable ? PendingCapture::Status::awaitingConfirmation()
                                   : PendingCapture::Status::unrecoverable(Rules::unrecoverableReason),
                          std::nullopt);
}

// The leftover recordings of the capture folders; reads only the disk, so it runs on any thread.
QList<LeftoverRecording> leftoversIn(const CaptureUploadQueue::CaptureFolders &folders, const QSet<QString> &excluded,
                                     bool takeFresh, const QDateTime &now)
{
    // Dates are gathered while the folders are listed and looked up again by absolute path after
    // classify() has picked its files. A path that is missing here yields nullopt from value(),
    // the same as a file without a date.
    QHash<QString, std::optional<QDateTime>> modified;
    auto urlsOf = [&modified](const QString &folder) {
        QList<QUrl> urls;
        for (const QFileInfo &info : listFiles(folder)) {
            urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
            modified.insert(info.absoluteFilePath(), modificationDate(info));
        }
        return urls;
    };
    const QList<QUrl> meetingFiles = urlsOf(folders.meetings);
    const QList<QUrl> voiceNoteFiles = urlsOf(folders.recordings);

    // The excluded paths are normalised once, before the loop, because isLeftoverCandidate is
    // handed the set already normalised.
    QSet<QString> excludedNormalised;
    for (const QString &path : excluded)
        excludedNormalised.insert(Rules::normalisedPath(path));

    QList<LeftoverRecording> kept;
    // Both folders are classified in one call; the age and exclusion rules apply only to what
    // classify() returns.
    for (const LeftoverRecording &leftover : LeftoverRecordingScan::classify(meetingFiles, voiceNoteFiles)) {
        const QString path = leftover.url.toLocalFile();
        if (Rules::isLeftoverCandidate(path, excludedNormalised, takeFresh, modified.value(path), now))
            kept.append(leftover);
    }
    return kept;
}

// The recordings in the store's folder that no record names (`named`: the records' audio files).
QStringList recordlessFilesIn(const QString &directory, const QSet<QString> &named, const QDateTime &now, bool takeFresh)
{
    const QFileInfoList files = listFiles(directory);
    QStringList kept;
    for (const QFileInfo &info : files) {
        // completeBaseName() drops only the last suffix, so "a.b.m4a" looks for "a.b.json" in the
        // same folder. Whether that file exists is passed on separately from `named`, as a record
        // on disk may be one that can't be read and so is not among the named ones.
        const QString recordBeside = info.dir().filePath(info.completeBaseName() + u".json"_s);
        if (Rules::isRecordlessCandidate(info.fileName(), named, QFileInfo::exists(recordBeside), takeFresh,
                                         modificationDate(info), now))
            kept.append(info.absoluteFilePath());
    }
    std::sort(kept.begin(), kept.end(),
              [](const QString &a, const QString &b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    return kept;
}

// Hidden ".part" copies of a stop-time rewrite settled (see CaptureUploadQueue::settlePartialRewrites); reads and
// changes only the disk, so it runs on any thread.
void settlePartialRewritesIn(const Logger &log, const CaptureUploadQueue::CaptureFolders &folders,
                             const QSet<QString> &excluded, bool takeFresh, const QDateTime &now)
{
    QSet<QString> excludedNormalised;
    for (const QString &path : excluded)
        excludedNormalised.insert(Rules::normalisedPath(path));
    // An unset folder is skipped for the same reason as in listFiles: QDir would turn to the
    // working directory.
    for (const QString &folder : {folders.recordings, folders.meetings}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // The names begin with a dot, so QDir::Hidden is needed for them to be listed at all.
        for (const QFileInfo &partial : dir.entryInfoList({u".*.part"_s}, QDir::Files | QDir::Hidden, QDir::Name)) {
            const std::optional<QString> target = LeftoverRecordingScan::partialRewriteTarget(partial.fileName());
            if (!target)
                continue;
            // The target lies in the same folder as its partial copy, so the rename below never
            // has to cross a file system. The date judged next is the partial's own, since the
            // recording itself may not exist.
            const QString recording = dir.filePath(*target);
            // A rewrite that may still be running, or the running capture's file, is not touched.
            if (!Rules::isLeftoverCandidate(recording, excludedNormalised, takeFresh, modificationDate(partial), now))
                continue;
            // The recording is inspected only when it exists, while the partial copy is always
            // inspected; the rule then chooses from these three answers.
            const bool exists = QFileInfo::exists(recording);
            const auto playable = [](const QString &path) {
                return AudioContainerCheck::inspectFile(path) == AudioContainerCheck::Verdict::ok;
            };
            const QString name = partial.fileName();
            switch (Rules::settlePartialRewrite(exists, exists && playable(recording), playable(partial.filePath()))) {
            case Rules::PartialRewriteAction::removePartial:
                QFile::remove(partial.filePath());
                log.info(u"⬆️", u"removed %1 — %2 is whole"_s.arg(name, *target));
                break;
            // Both actions come down to the same rename, whether or not a recording already stands
            // at the target.
            case Rules::PartialRewriteAction::replaceRecording:
            case Rules::PartialRewriteAction::recoverPartial:
                // rename() replaces in one step: one whole copy stays whatever happens.
                if (std::rename(QFile::encodeName(partial.filePath()).constData(), QFile::encodeName(recording).constData()) == 0)
                    log.info(u"⬆️", u"took %1 as %2"_s.arg(name, *target));
                else
                    log.warning(u"⚠️", u"couldn't take %1 as %2"_s.arg(name, *target));
                break;
            // Neither file is changed, so a later pass meets the same pair again.
            case Rules::PartialRewriteAction::leave:
                break;
            }
        }
    }
}

// What a rescan found to recover.
struct Candidates
{
    QList<LeftoverRecording> leftovers;
    QStringList orphans;
};

// One low-priority thread for measuring audio, so measurements run one after another however many
// are asked for. The pool is created on first use and never deleted; no destructor waits at exit
// for a measurement still running.
QThreadPool &measuringPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

} // namespace

// Text for the log: two leftovers and one orphan give "ran(leftovers: 2, orphans: 1)". The return
// after the switch is reached only by a value outside the enum.
QString CaptureUploadQueue::RescanResult::description() const
{
    switch (kind) {
    case Case::ran:
        return u"ran(leftovers: %1, orphans: %2)"_s.arg(leftovers).arg(orphans);
    case Case::skippedAnotherInstance:
        return u"skippedAnotherInstance"_s;
    case Case::deferredStopFinishing:
        return u"deferredStopFinishing"_s;
    }
    return {};
}

// Runs on measuringPool(), so a second call waits until the first file has been measured. It uses
// no member of the queue and can finish after the queue is gone.
QCoro::Task<AudioFacts> CaptureUploadQueue::measureInBackground(QString path)
{
    QFuture<AudioFacts> future = QtConcurrent::run(&measuringPool(), &AudioFacts::measure, path);
    const AudioFacts facts = co_await resultInALaterTurn(std::move(future));
    co_return facts;
}

// --- the turn: one pass at a time, in the order they asked ---

void CaptureUploadQueue::endPass()
{
    // With nobody waiting the turn becomes free. Otherwise m_passRunning stays true while the turn
    // is handed over, so it never looks free between two passes.
    if (m_passWaiters.isEmpty()) {
        m_passRunning = false;
        return;
    }
    const std::coroutine_handle<> next = m_passWaiters.takeFirst();
    // The next pass resumes from the event loop and not inside this call, so the ending pass can
    // finish its own work first. With `this` as the timer's context, nothing is resumed once the
    // queue is destroyed.
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

// --- candidates ---

QList<LeftoverRecording> CaptureUploadQueue::scanLeftovers(const CaptureFolders &folders, const QSet<QString> &excluded,
                                                           bool takeFresh, const QDateTime &now) const
{
    return leftoversIn(folders, excluded, takeFresh, now);
}

QStringList CaptureUploadQueue::recordlessStoreFiles(const QDateTime &now, bool takeFresh) const
{
    // The same search that runRescan sends to a worker, done here on the calling thread.
    return recordlessFilesIn(m_store.directory(), audioNamesInStore(), now, takeFresh);
}

QSet<QString> CaptureUploadQueue::audioNamesInStore() const
{
    // A set of its own that a worker can use without reading m_store; runRescan relies on that.
    QSet<QString> named;
    for (const PendingCapture &capture : m_store.all())
        named.insert(capture.audioFileName);
    return named;
}

// Returns how many records were moved, which runRescan uses to decide whether the list must be
// published again. A record that can't be moved is logged and not counted, and the loop goes on
// with the next one.
qsizetype CaptureUploadQueue::setAsideDamagedRecords()
{
    qsizetype moved = 0;
    for (const UnreadablePendingRecord &record : m_store.unreadable()) {
        const std::optional<QString> aside = m_store.setUnreadableAside(record.id);
        if (!aside) {
            m_log.warning(u"⚠️", u"the record %1 is damaged and could not be set aside — listed as it is"_s.arg(record.recordFileName));
            continue;
        }
        ++moved;
        m_log.warning(u"⚠️", record.audioFileName.isEmpty()
                                 ? u"the record %1 was damaged and had no audio beside it — kept it as %2"_s.arg(record.recordFileName, *aside)
                                 : u"the record %1 was damaged — kept it as %2; %3 is recovered from the file"_s.arg(
                                       record.recordFileName, *aside, record.audioFileName));
    }
    return moved;
}

void CaptureUploadQueue::settlePartialRewrites(const CaptureFolders &folders, const QSet<QString> &excluded,
                                               bool takeFresh, const QDateTime &now)
{
    settlePartialRewritesIn(m_log, folders, excluded, takeFresh, now);
}

// --- recovering one file ---

QCoro::Task<> CaptureUploadQueue::recoverLeftovers(QList<LeftoverRecording> leftovers, QDateTime now)
{
    // Takes no turn itself; runRescan is where a pass waits for one. The work is done by a static
    // coroutine that holds a QPointer, and nothing after the await touches `this`, since the queue
    // may be gone by then.
    QCoro::Task<> pass = recoverAll(QPointer<CaptureUploadQueue>(this), std::move(leftovers), {}, false, std::move(now));
    co_await std::move(pass);
}

QCoro::Task<> CaptureUploadQueue::adoptRecordlessFiles(QStringList files, QDateTime now)
{
    // The counterpart of recoverLeftovers for store files, with the leftover list empty and the
    // same `now` used for every file.
    QCoro::Task<> pass = recoverAll(QPointer<CaptureUploadQueue>(this), {}, std::move(files), false, std::move(now));
    co_await std::move(pass);
}

namespace {

// Recovers a list one file at a time, then publishes once when the list was not empty.
template<typename Item>
QCoro::Task<> recoverEach(QPointer<CaptureUploadQueue> self, QList<Item> items,
                          QCoro::Task<> (*recoverOne)(QPointer<CaptureUploadQueue>, Item, QDateTime), QDateTime at)
{
    // An empty list returns before publish(), so a pass that found nothing causes no update.
    if (items.isEmpty() || !self)
        co_return;
    // The list is held by value in the coroutine's frame, which keeps `item` valid across the
    // awaits. Files are taken strictly one after another.
    for (const Item &item : items) {
        QCoro::Task<> one = recoverOne(self, item, at);
        co_await std::move(one);
        // The queue can be destroyed while a file is being recovered; the rest of the list is then
        // dropped and stays on disk as it is.
        if (!self)
            co_return;
    }
    self->publish(self->store().all());
}

} // namespace

// Leftovers first, then record-less files. With `currentTime` each list is judged at the time it
// starts (the launch pass), otherwise at `now`.
QCoro::Task<> CaptureUploadQueue::recoverAll(QPointer<CaptureUploadQueue> self, QList<LeftoverRecording> leftovers,
                                             QStringList orphans, bool currentTime, QDateTime now)
{
    if (!self)
        co_return;
    // With `currentTime` false both lists are judged at the `now` the caller scanned with, so the
    // age rules see one single moment.
    const QDateTime leftoversAt = currentTime ? self->m_clock.now() : now;
    QCoro::Task<> recovering = recoverEach(self, std::move(leftovers), &CaptureUploadQueue::recoverLeftover, leftoversAt);
    co_await std::move(recovering);
    if (!self)
        co_return;
    // The clock is read again here because recovering the leftovers may have taken long; the
    // orphans would otherwise be judged at an outdated time.
    const QDateTime orphansAt = currentTime ? self->m_clock.now() : now;
    QCoro::Task<> adopting = recoverEach(self, QList<QString>(std::move(orphans)), &CaptureUploadQueue::adoptRecordlessFile, orphansAt);
    co_await std::move(adopting);
}

// The file's facts, measured off the main thread; nullopt when it held under a second of audio and
// was deleted (or the queue is gone).
QCoro::Task<std::optional<AudioFacts>> CaptureUploadQueue::measureKeepingOnlyASecondOrMore(
    QPointer<CaptureUploadQueue> self, QString path, QString removedPrefix)
{
    // Callers get nullopt both for a deleted file and for a queue that is gone; in either case
    // they have nothing more to do.
    QCoro::Task<AudioFacts> measuring = measureInBackground(path);
    const AudioFacts facts = co_await std::move(measuring);
    // Checked before anything is deleted: once the queue is gone, even a file under a second is
    // kept.
    if (!self)
        co_return std::nullopt;
    if (!facts.isUnderASecond())
        co_return facts;
    QCoro::Task<> removing = removeInBackground(path);
    co_await std::move(removing);
    if (!self)
        co_return std::nullopt;
    self->m_log.info(u"⬆️", removedPrefix + QFileInfo(path).fileName() + u" — under a second of audio"_s);
    co_return std::nullopt;
}

// Takes one leftover through measuring, conversion of a raw meeting, the play check, the age rule
// and adoption into the store. The queue may be destroyed during any of the awaits, so `self` is
// tested again before it is used after them.
QCoro::Task<> CaptureUploadQueue::recoverLeftover(QPointer<CaptureUploadQueue> self, LeftoverRecording leftover,
                                                  QDateTime now)
{
    const QString path = leftover.url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    QCoro::Task<std::optional<AudioFacts>> measuring = measureKeepingOnlyASecondOrMore(self, path, u"removed "_s);
    const std::optional<AudioFacts> measured = co_await std::move(measuring);
    if (!self || !measured)
        co_return;
    const AudioFacts facts = *measured;

    // `keep` is the file that goes into the store. `replaced` is set only when a converted copy
    // has taken over, and then names the raw file; while it is empty, `keep` is still the original
    // path.
    QString keep = path;
    std::optional<QString> replaced;
    // Conversion is tried only for a raw meeting file that was written to its end, and only if a
    // converter was set.
    if (leftover.kind == LeftoverRecording::Kind::unfinishedMeeting && !facts.isCutOffWhileWriting() && self->m_remuxMeeting) {
        std::optional<QString> output;
        // A conversion that throws is not a failure of the recovery: `output` stays empty and the
        // raw file goes on through the steps below.
        try {
            QCoro::Task<QString> remux = self->m_remuxMeeting(path);
            output = co_await std::move(remux);
        } catch (...) {
            output.reset();
        }
        if (!self)
            co_return;
        if (output) {
            // A converted copy that does not play goes in the same step: it is never left beside the raw file.
            QCoro::Task<bool> checking = runOffThread([converted = *output] {
                const bool plays = AudioContainerCheck::inspectFile(converted) == AudioContainerCheck::Verdict::ok;
                if (!plays)
                    QFile::remove(converted);
                return plays;
            });
            const bool plays = co_await std::move(checking);
            if (!self)
                co_return;
            if (plays) {
                keep = *output;
                replaced = path;
            }
        }
    }

    // A raw meeting file cut off while being written is kept for the user, never converted or offered
    // for upload: its length is unknown.
    const bool cutOffRawMeeting = leftover.kind == LeftoverRecording::Kind::unfinishedMeeting && facts.isCutOffWhileWriting();
    // A cut-off raw meeting keeps `false` here without being inspected, and so gets a record
    // marked unrecoverable.
    bool playable = false;
    if (!cutOffRawMeeting) {
        QCoro::Task<bool> checking = playsInBackground(keep);
        playable = co_await std::move(checking);
        if (!self)
            co_return;
    }
    // The date found by classification comes first, then the creation date, then `now`. The
    // creation date is read from `path` and not from `keep`, because a copy converted a moment ago
    // would carry today's date instead of the meeting's.
    const QDateTime recordedAt = leftover.recordedAt ? *leftover.recordedAt : creationDate(path).value_or(now);
    // A file left alone stays in its folder and gets no record, so it does not show up in the
    // list.
    if (Rules::isLeftAlone(playable, recordedAt, now)) {
        self->m_log.info(u"⬆️", u"left %1 alone — unplayable and older than 14 days"_s.arg(name));
        co_return;
    }

    // The length of the file kept, read the way the player reads it; a remuxed file is measured anew.
    std::optional<double> duration = facts.decodableSeconds;
    if (replaced) {
        // The raw file's length remains the fallback: if the raw file gave 600 seconds and the
        // converted copy gives none, 600 is recorded.
        QCoro::Task<AudioFacts> measuringKept = measureInBackground(keep);
        const AudioFacts keptFacts = co_await std::move(measuringKept);
        if (!self)
            co_return;
        if (keptFacts.decodableSeconds)
            duration = keptFacts.decodableSeconds;
    }

    // Anything that is not a voice note counts as a meeting, finished or not.
    const auto kind = leftover.kind == LeftoverRecording::Kind::voiceNote ? PendingCapture::Kind::voiceNote
                                                                           : PendingCapture::Kind::meeting;
    // The audio name is left empty because adopt() is given the file's path separately. An unknown
    // length is stored as 0, which the list shows as "0:00".
    const PendingCapture capture = recoveredCapture(QUuid::createUuid(), kind, QString(), duration.value_or(0),
                                                    recordedAt, playable);
    // C++ allows no co_await inside a catch block, so the exception is kept and dealt with after
    // it, where the removal can be awaited.
    std::exception_ptr failure;
    try {
        co_await self->m_store.adopt(keep, capture);
    } catch (...) {
        failure = std::current_exception();
    }
    // The converted copy went in, or goes when it could not: one of the two copies stays either way.
    if (replaced) {
        // This comes before the test of `self`, so the spare copy is removed even if the queue
        // went away during adoption. When adoption failed the converted copy goes and the raw file
        // is left for a later pass; when it succeeded the raw file goes.
        QCoro::Task<> removing = removeInBackground(failure ? keep : *replaced);
        co_await std::move(removing);
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_log.warning(u"⚠️", u"couldn't recover %1: %2"_s.arg(name, CaptureUploadFailure::describe(failure)));
        co_return;
    }
    self->m_log.info(u"⬆️", u"recovered %1 as %2"_s.arg(name, playabilityWord(playable)));
}

// Writes a record for audio that already lies in the store's folder. The file is not moved, so the
// record is saved with save() and not through adopt().
QCoro::Task<> CaptureUploadQueue::adoptRecordlessFile(QPointer<CaptureUploadQueue> self, QString path, QDateTime now)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The base name has to be a UUID, as it becomes the record's id; a file named otherwise is
    // passed over before it is measured or deleted.
    const std::optional<QUuid> id = parseUuidText(info.completeBaseName());
    if (!id)
        co_return;
    QCoro::Task<std::optional<AudioFacts>> measuring = measureKeepingOnlyASecondOrMore(self, path, u"removed record-less "_s);
    const std::optional<AudioFacts> measured = co_await std::move(measuring);
    if (!self || !measured)
        co_return;
    const AudioFacts facts = *measured;
    QCoro::Task<bool> checking = playsInBackground(path);
    const bool playable = co_await std::move(checking);
    if (!self)
        co_return;
    // Creation date first, then modification date, and `now` only when the file has neither.
    QDateTime recordedAt = now;
    if (const std::optional<QDateTime> born = creationDate(path))
        recordedAt = *born;
    else if (const std::optional<QDateTime> modified = modificationDate(QFileInfo(path)))
        recordedAt = *modified;
    if (Rules::isLeftAlone(playable, recordedAt, now)) {
        self->m_log.info(u"⬆️", u"left record-less %1 alone — unplayable and older than 14 days"_s.arg(name));
        co_return;
    }
    // Nothing in the store's folder tells meetings from voice notes, so the kind is taken from the
    // measured bit rate.
    const auto kind = Rules::isVoiceNoteBitRate(facts) ? PendingCapture::Kind::voiceNote : PendingCapture::Kind::meeting;
    // The id comes from the file name instead of a fresh UUID, and the record names the existing
    // file, so audioNamesInStore() covers it once the record is in the store.
    const PendingCapture capture = recoveredCapture(*id, kind, name, facts.decodableSeconds.value_or(0), recordedAt, playable);
    // Kept for after the catch block, as in recoverLeftover. Here there is only one copy, and it
    // stays where it is if saving fails.
    std::exception_ptr failure;
    try {
        co_await self->m_store.save(capture);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_log.warning(u"⚠️", u"couldn't write a record for %1: %2"_s.arg(name, CaptureUploadFailure::describe(failure)));
        co_return;
    }
    self->m_log.info(u"⬆️", u"recovered record-less %1 as %2, %3"_s.arg(name, toString(kind), playabilityWord(playable)));
}

// --- passes ---

QCoro::Task<CaptureUploadQueue::RescanResult> CaptureUploadQueue::rescan(bool afterFailedStop, QDateTime now)
{
    QCoro::Task<RescanResult> pass = runRescan(QPointer<CaptureUploadQueue>(this), afterFailedStop, std::move(now));
    const RescanResult result = co_await std::move(pass);
    co_return result;
}

// One whole pass: wait for the turn, settle partial copies, set damaged records aside, look for
// candidates, recover them, hand on the turn. If the queue disappears on the way, the result is
// skippedAnotherInstance, though no other instance was seen.
QCoro::Task<CaptureUploadQueue::RescanResult> CaptureUploadQueue::runRescan(QPointer<CaptureUploadQueue> self,
                                                                            bool afterFailedStop, QDateTime now)
{
    if (!self)
        co_return RescanResult::skippedAnotherInstance();
    // Suspends until the passes that asked earlier are done. From here on, each path on which the
    // queue still exists has to reach endPass().
    co_await PassTurn{self.data()};
    if (!self)
        co_return RescanResult::skippedAnotherInstance();
    RescanResult result;
    // With another instance running, this pass neither lists nor changes a single file.
    if (self->m_otherInstanceRunning()) {
        result = RescanResult::skippedAnotherInstance();
    } else {
        const CaptureFilesState files = self->m_captureFiles ? self->m_captureFiles() : CaptureFilesState::none();
        // A stop is still finishing its files, so the disk is left untouched; runDelayedRescan
        // recognises this result and tries again later.
        if (files.state == CaptureFilesState::Case::finishing) {
            result = RescanResult::deferredStopFinishing();
        } else {
            // A capture that is starting may not have reported its new file yet: no fresh file then.
            const bool recording = files.state == CaptureFilesState::Case::recording;
            // This is true only after a failed stop with nothing recording. An ordinary rescan
            // passes false for `afterFailedStop` and so never takes fresh files.
            const bool takeFresh = !recording && afterFailedStop;
            const CaptureFolders folders = self->m_captureFolders;
            // The folders are listed and the partial copies settled on a worker: the window keeps turning.
            co_await runOffThread([log = self->m_log, folders, excluded = files.files, takeFresh, now] {
                // The worker gets copies of everything it needs, including the logger, and never
                // touches the queue.
                settlePartialRewritesIn(log, folders, excluded, takeFresh, now);
            });
            if (!self)
                co_return RescanResult::skippedAnotherInstance();
            // This must come before the search for record-less files: once a damaged record is out
            // of the way, its audio can be found and recovered in the same pass.
            if (self->setAsideDamagedRecords() > 0)
                self->publish(self->store().all());
            // The search starts only after the partial copies are settled, so a recording just
            // restored by a rename is already listed. The store's folder and record names are read
            // here, before the worker starts.
            const Candidates found = co_await runOffThread(
                [folders, excluded = files.files, directory = self->m_store.directory(), named = self->audioNamesInStore(),
                 takeFresh, now] {
                    return Candidates{leftoversIn(folders, excluded, takeFresh, now),
                                      recordlessFilesIn(directory, named, now, takeFresh)};
                });
            if (!self)
                co_return RescanResult::skippedAnotherInstance();
            const QList<LeftoverRecording> &leftovers = found.leftovers;
            const QStringList &orphans = found.orphans;
            // These are the candidates found, not the files recovered: a leftover that turns out
            // to be under a second long is still counted.
            result = RescanResult::ran(leftovers.size(), orphans.size());
            QCoro::Task<> recovering = recoverAll(self, leftovers, orphans, false, now);
            co_await std::move(recovering);
        }
    }
    // Reached after a full, a skipped and a deferred pass alike; without it the waiting passes
    // would never be resumed.
    if (self)
        self->endPass();
    co_return result;
}

// Starts two independent passes: one at once that may take fresh files, and one after a delay
// under the ordinary rules for whatever the first had to leave. Neither is awaited, and both hold
// only a QPointer, so the queue may be destroyed meanwhile.
void CaptureUploadQueue::rescanAfterFailedStop()
{
    // Nothing is started before the queue has started or when the launch was not a normal one.
    if (!m_started || !m_normalLaunch)
        return;
    fireAndForget(rescanNowAndLog(QPointer<CaptureUploadQueue>(this)), u"CaptureUploadQueue.rescanAfterFailedStop"_s);
    fireAndForget(runDelayedRescan(QPointer<CaptureUploadQueue>(this), &m_clock,
                                   std::chrono::seconds(Rules::delayedPassSeconds)),
                  u"CaptureUploadQueue.delayedRescan"_s);
}

// Logs through a Logger of its own instead of m_log, because the outcome is also written when the
// queue is already gone.
QCoro::Task<> CaptureUploadQueue::rescanNowAndLog(QPointer<CaptureUploadQueue> self)
{
    static const QString prefix = u"rescan after a failed stop: "_s;
    if (!self) {
        Logger(u"CaptureUploadQueue"_s).info(u"⬆️", prefix + u"gone"_s);
        co_return;
    }
    QCoro::Task<RescanResult> pass = self->rescan(true, self->m_clock.now());
    const RescanResult result = co_await std::move(pass);
    Logger(u"CaptureUploadQueue"_s).info(u"⬆️", prefix + result.description());
}

QCoro::Task<> CaptureUploadQueue::delayedRescan(std::chrono::milliseconds delay)
{
    QCoro::Task<> pass = runDelayedRescan(QPointer<CaptureUploadQueue>(this), &m_clock, delay);
    co_await std::move(pass);
}

// The clock comes as a separate pointer because it is used for sleeping while the queue may
// already be gone; it therefore has to outlive this coroutine.
QCoro::Task<> CaptureUploadQueue::runDelayedRescan(QPointer<CaptureUploadQueue> self, Clock *clock,
                                                   std::chrono::milliseconds delay)
{
    QCoro::Task<> firstSleep = clock->sleep(delay);
    co_await std::move(firstSleep);
    // Only a pass deferred by an unfinished stop is repeated; one that ran or was skipped ends the
    // loop. There is no limit on the number of retries.
    for (;;) {
        if (!self)
            co_return;
        // The time is read anew in each round, so files are judged by their age at that moment and
        // not at the first attempt.
        QCoro::Task<RescanResult> pass = self->rescan(false, clock->now());
        const RescanResult result = co_await std::move(pass);
        if (result.kind != RescanResult::Case::deferredStopFinishing) {
            if (self)
                self->m_log.info(u"⬆️", u"rescan: "_s + result.description());
            co_return;
        }
        QCoro::Task<> again = clock->sleep(std::chrono::seconds(Rules::stopFinishingRetrySeconds));
        co_await std::move(again);
    }
}

} // namespace quorvel
