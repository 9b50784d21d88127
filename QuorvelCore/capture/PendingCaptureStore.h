#pragma once

#include "capture/PendingCapture.h"
#include "capture/UnreadablePendingRecord.h"
#include "support/QuorvelError.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel {

class DiskWriteNotices;
struct PendingCaptureWriteLine;
struct PendingRecordWrite;

// A file-system step of the store that failed; the sentence names the step, never user content.
class PendingCaptureStoreError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    // A write the disk refused for want of room (full, over quota, or past a file-size limit).
    static PendingCaptureStoreError refusedByDisk(QString sentence)
    {
        PendingCaptureStoreError error(std::move(sentence));
        error.m_refusedByDisk = true;
        return error;
    }
    bool refusedByDisk() const { return m_refusedByDisk; }
    // Whether `error` is such a store error.
    static bool isRefusedByDisk(const std::exception_ptr &error);

private:
    bool m_refusedByDisk = false;
};

// Pending captures on disk: "<lower-case id>.json" beside "<lower-case id>.<ext>" in one folder. Records
// are replaced atomically; unreadable records are never deleted by themselves. The folder is read once,
// on first use, and then kept in memory: a record is written to disk first and to memory after (a failed
// write changes neither), a removed one leaves memory at once and the disk in its turn, so a queue with
// hundreds of records does not read them all again on every decision. Another store over the same folder
// sees this one's changes after its own reload().
// The disk steps (a record written, a recording moved in, files unlinked) run on workers, one at a time in
// the order they were asked, so a remove never overtakes a save of the same record; memory changes on the
// calling thread. The app calls it from the main thread only. A step still out when the store goes ends on
// its worker, its answer dropped. Errors pass to the caller; nothing is logged.
class PendingCaptureStore
{
public:
    explicit PendingCaptureStore(QString directory);
    ~PendingCaptureStore();
    PendingCaptureStore(const PendingCaptureStore &) = delete;
    PendingCaptureStore &operator=(const PendingCaptureStore &) = delete;

    // $XDG_DATA_HOME/Quorvel/pending (the app's working-data folder).
    static QString defaultDirectory();

    const QString &directory() const { return m_directory; }
    QString audioPath(const PendingCapture &capture) const;
    QString recordPath(const QUuid &id) const;
    // "<lower-case id>.<extension of the added file, case kept, or m4a>".
    static QString audioFileNameFor(const QUuid &id, const QString &sourcePath);

    // Moves the recording in and writes its record; returns the record as stored. Throws
    // PendingCaptureStoreError; when the record write fails the recording is moved back where it was.
    QCoro::Task<PendingCapture> adopt(QString audioPath, PendingCapture capture) const;
    // Atomic replace of the record file (an unbuffered QSaveFile, so a record a full disk refuses leaves
    // the earlier one); done when the record is on disk. Throws PendingCaptureStoreError or the record's
    // encoding error.
    QCoro::Task<> save(PendingCapture capture) const;
    // Every readable record, oldest recording first; an unlistable folder gives an empty list.
    QList<PendingCapture> all() const;
    // The readable record with this id.
    std::optional<PendingCapture> find(const QUuid &id) const;
    // Record files named by a capture id that cannot be read, oldest first.
    QList<UnreadablePendingRecord> unreadable() const;
    // Deletes the record's audio (when the record on disk reads) and the record file; never fails. Gone from
    // the lists at once, from the disk after the steps asked before it.
    void remove(const QUuid &id) const;
    // The user's Delete of an unreadable record: its record file and the audio beside it. Never fails.
    void discardUnreadable(const QUuid &id) const;
    // Returns once every disk step asked so far is done.
    QCoro::Task<> settled() const;
    // Whether a disk step asked is not done yet.
    bool hasStepsUnderWay() const;
    // Moves an unreadable record file to "<name>.damaged" (kept for a person, never read as a record), so the
    // audio beside it can be recovered as audio without a record. The name it got, or nothing when it stays.
    std::optional<QString> setUnreadableAside(const QUuid &id) const;
    // Forgets what was read; the next call reads the folder again.
    void reload() const;
    // Refuses every record write (and setting a damaged record aside) as a read-only folder would, also for
    // a user whom permissions do not stop (root); for the upload-queue probe's failed-write scenario.
    void setRecordWritesRefused(bool refused) { m_recordWritesRefused = refused; }
    // Says through `notices` when a record could not be rewritten (a full disk; the earlier record stays).
    void tellWhenNotKept(DiskWriteNotices &notices) { m_notices = &notices; }

private:
    struct Contents
    {
        QList<PendingCapture> records;
        QList<UnreadablePendingRecord> unreadable;
    };

    const Contents &contents() const;
    Contents readFolder() const;
    // Awaits a record's write and keeps what it wrote (settle) while the store lives.
    QCoro::Task<> keepWhenWritten(QCoro::Task<PendingRecordWrite> writing, Json json, QUuid id, quint64 ticket) const;
    void settle(const PendingRecordWrite &written, const Json &json, const QUuid &id, quint64 ticket) const;
    void remember(const PendingCapture &saved) const;
    void forget(const QUuid &id) const;

    QString m_directory;
    bool m_recordWritesRefused = false;
    DiskWriteNotices *m_notices = nullptr;
    mutable std::optional<Contents> m_contents;
    std::shared_ptr<PendingCaptureWriteLine> m_line;
    // The step of each remove asked, by record: a write asked before it is not remembered.
    mutable QHash<QUuid, quint64> m_removedAt;
};

} // namespace quorvel
