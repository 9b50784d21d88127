#pragma once

#include "capture/AudioFacts.h"
#include "capture/LeftoverRecording.h"
#include "capture/PendingCapture.h"
#include "capture/PendingCaptureUploader.h"
#include "capture/UnreadablePendingRecord.h"
#include "WakeMonitor.h"
#include "support/Logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class ExitWork;
class NotificationCenter;
class PendingCaptureStore;

// Reports whether the network can be used; the first report follows soon after begin(). Main thread.
class NetworkStatusMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void begin() = 0;

Q_SIGNALS:
    void statusReported(bool satisfied);
};

// The app's one queue of finished recordings that are not notes yet. The store's records are the
// truth (read from disk once, then kept in memory and written through on every change); the queue
// only adds what is not written down (holds, user intent, deletions and the running upload). One
// upload at a time, oldest due recording first; the next due attempt starts as the last one ends (from
// the event loop when that one never suspended). Besides uploading it holds captures in memory, retries,
// uploads a recovered capture the user confirmed and deletes with or without the server's copy, and posts
// "JournalEntriesRefreshed" after each upload. Every outside effect comes in through `Collaborators`
// (store, uploader, account, server delete, other-copy check, clock, notification centre, reveal, sleep
// inhibitor), so tests build private queues.
// A record whose JSON is damaged is set aside by the recovery passes and its audio recovered as audio
// without a record (its length measured from the file, waiting for the user's confirmation; "Can't be
// recovered." only when it does not play); one that cannot be set aside is listed as unrecoverable, for
// the user to reveal or delete.
// Main thread only.
class CaptureUploadQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr auto journalEntriesRefreshed = u"JournalEntriesRefreshed";

    // The folders the recorders write into while recording.
    struct CaptureFolders
    {
        QString meetings;
        QString recordings;
    };

    // What the running capture writes, as the capture coordinator reports it.
    struct CaptureFilesState
    {
        enum class Case { none, recording, finishing };
        Case state = Case::none;
        QSet<QString> files; // recording only; empty while the new file is not known yet

        static CaptureFilesState none() { return {}; }
        static CaptureFilesState finishing() { return {Case::finishing, {}}; }
        static CaptureFilesState recording(QSet<QString> files) { return {Case::recording, std::move(files)}; }
    };

    struct RescanResult
    {
        enum class Case { ran, skippedAnotherInstance, deferredStopFinishing };
        Case kind = Case::ran;
        qsizetype leftovers = 0;
        qsizetype orphans = 0;

        static RescanResult ran(qsizetype leftovers, qsizetype orphans) { return {Case::ran, leftovers, orphans}; }
        static RescanResult skippedAnotherInstance() { return {Case::skippedAnotherInstance, 0, 0}; }
        static RescanResult deferredStopFinishing() { return {Case::deferredStopFinishing, 0, 0}; }
        // "ran(leftovers: 2, orphans: 0)" or the case name.
        QString description() const;
        friend bool operator==(const RescanResult &, const RescanResult &) = default;
    };

    struct Collaborators
    {
        PendingCaptureStore &store;
        PendingCaptureUploader &uploader;
        // The signed-in account; nullopt while signed out.
        std::function<std::optional<QUuid>()> currentUserId;
        // Deletes the note row and its stored files on the backend.
        std::function<QCoro::Task<>(QUuid)> deleteServerEntry;
        // True while another copy of the app runs.
        std::function<bool()> otherInstanceRunning;
        Clock &clock;
        NotificationCenter &notifications;
        // Shows a file selected in the desktop's file manager (optional).
        std::function<void(QString)> revealFile = {};
        // Keeps the machine from sleeping while an upload runs; the returned handle ends it (optional).
        std::function<std::shared_ptr<void>(QString)> beginActivity = {};

        // Launch recovery. Folders that cannot be listed count as empty.
        CaptureFolders captureFolders = {};
        // Asked before every rescan pass (none when not given).
        std::function<CaptureFilesState()> captureFiles = {};
        // Converts a meeting's raw ".caf" into an ".m4a" beside it and answers its path; throws when it
        // cannot. Without it a raw meeting file is recovered as it is.
        std::function<QCoro::Task<QString>(QString)> remuxMeeting = {};
        // False for headless runs: no recovery, no triggers, no automatic uploads.
        bool normalLaunch = true;

        // Triggers (each optional). `watchAccount` calls back whenever the signed-in account changes,
        // for as long as the context object lives.
        NetworkStatusMonitor *network = nullptr;
        WakeMonitor *wake = nullptr;
        std::function<void(QObject *context, std::function<void()> changed)> watchAccount = {};
        // What the process waits for before it ends; the shared owner when empty.
        ExitWork *exitWork = nullptr;
    };

    static constexpr qint64 retryIntervalSeconds = 30;

    explicit CaptureUploadQueue(Collaborators collaborators, QObject *parent = nullptr);
    ~CaptureUploadQueue() override;

    const QList<PendingCapture> &items() const { return m_items; }
    const std::optional<QUuid> &activeId() const { return m_activeId; }

    // Called once for every upload that ends as uploaded, with the capture as it was handed over.
    std::function<void(const PendingCapture &)> onUploaded;
    // Replaces the hook asked before every rescan pass (the capture coordinator sets it once it exists).
    void setCaptureFiles(std::function<CaptureFilesState()> captureFiles) { m_captureFiles = std::move(captureFiles); }

    // Stamps the owner, moves the audio in and writes the record before any network call, then sends it.
    // Throws the store's error after moving the audio back where it came from.
    QCoro::Task<PendingCapture> enqueue(QString filePath, PendingCapture capture);
    void retry(const QUuid &id);
    void uploadRecovered(const QUuid &id);
    // The user's Delete (a keyword in C++, hence the name); also of a damaged record and its audio.
    void deleteCapture(const QUuid &id);
    void saveAndRetryNow(const PendingCapture &capture);
    std::optional<PendingCapture> pendingCapture(const QUuid &id) const;
    void revealInFileManager(const QUuid &id) const;
    void kick();
    void publish(const QList<PendingCapture> &captures);
    void releaseHolds();

    // Once per launch: lists what earlier runs left, recovers leftover recordings (unless headless or
    // another copy runs), then installs the triggers and kicks; looks again 125 s later.
    void start();
    // Network return, wake, the 30 s timer; a second call does nothing.
    void installTriggers();
    bool isStarted() const { return m_started; }
    bool triggersInstalled() const { return m_triggersInstalled; }

    // Launch recovery passes; passes never overlap.
    QCoro::Task<RescanResult> rescan(bool afterFailedStop, QDateTime now);
    // For the capture coordinator after a stop that could not be queued: a pass now, another 125 s later
    // (and every 5 s after that while a stop is still finishing).
    void rescanAfterFailedStop();
    QCoro::Task<> delayedRescan(std::chrono::milliseconds delay);
    QList<LeftoverRecording> scanLeftovers(const CaptureFolders &folders, const QSet<QString> &excluded, bool takeFresh,
                                           const QDateTime &now) const;
    QStringList recordlessStoreFiles(const QDateTime &now, bool takeFresh) const;
    // The audio files the store's records name.
    QSet<QString> audioNamesInStore() const;
    // Moves every damaged record of the store aside (logged), leaving its audio without a record; how many moved.
    qsizetype setAsideDamagedRecords();
    // Hidden ".part" copies a stop-time rewrite left in the capture folders: removed once their
    // recording is whole, or put in its place when it is the only (or only playable) copy.
    void settlePartialRewrites(const CaptureFolders &folders, const QSet<QString> &excluded, bool takeFresh,
                               const QDateTime &now);
    QCoro::Task<> recoverLeftovers(QList<LeftoverRecording> leftovers, QDateTime now);
    QCoro::Task<> adoptRecordlessFiles(QStringList files, QDateTime now);

    // Recording facts measured on a one-thread low-priority pool; the queue continues on the main thread.
    static QCoro::Task<AudioFacts> measureInBackground(QString path);

    PendingCaptureStore &store() const { return m_store; }

Q_SIGNALS:
    void itemsChanged();
    void activeIdChanged();

private:
    // Awaited before a recovery pass; the turn is handed over still taken, so a woken waiter holds it.
    struct PassTurn
    {
        CaptureUploadQueue *queue;
        bool await_ready() const noexcept { return !queue->m_passRunning; }
        void await_suspend(std::coroutine_handle<> waiter) { queue->m_passWaiters.append(waiter); }
        void await_resume() const noexcept { queue->m_passRunning = true; }
    };
    static QCoro::Task<> launchRecovery(QPointer<CaptureUploadQueue> self, QList<LeftoverRecording> leftovers,
                                        QStringList orphans);
    static QCoro::Task<RescanResult> runRescan(QPointer<CaptureUploadQueue> self, bool afterFailedStop, QDateTime now);
    static QCoro::Task<> rescanNowAndLog(QPointer<CaptureUploadQueue> self);
    static QCoro::Task<> runDelayedRescan(QPointer<CaptureUploadQueue> self, Clock *clock, std::chrono::milliseconds delay);
    static QCoro::Task<> recoverAll(QPointer<CaptureUploadQueue> self, QList<LeftoverRecording> leftovers,
                                    QStringList orphans, bool leftoversWithCurrentTime, QDateTime now);
    static QCoro::Task<std::optional<AudioFacts>> measureKeepingOnlyASecondOrMore(QPointer<CaptureUploadQueue> self,
                                                                                  QString path, QString removedPrefix);
    static QCoro::Task<> recoverLeftover(QPointer<CaptureUploadQueue> self, LeftoverRecording leftover, QDateTime now);
    static QCoro::Task<> adoptRecordlessFile(QPointer<CaptureUploadQueue> self, QString path, QDateTime now);
    void endPass();
    void onAccountChanged();
    void onNetworkStatus(bool satisfied);
    void keepUntilOnDisk();
    static QCoro::Task<> retryOnceSaved(QPointer<CaptureUploadQueue> self, PendingCapture capture);
    static QCoro::Task<> saveReleased(QPointer<CaptureUploadQueue> self, QList<PendingCapture> released);

    static QCoro::Task<> runUpload(QPointer<CaptureUploadQueue> self, PendingCaptureUploader *uploader,
                                   PendingCapture capture, std::shared_ptr<void> activity);
    static QCoro::Task<> deleteOnServer(QPointer<CaptureUploadQueue> self,
                                        std::function<QCoro::Task<>(QUuid)> deleteServerEntry, QUuid id);
    void handleOutcome(const PendingCapture &capture, const PendingCaptureUploader::Outcome &outcome);
    void finishDeletion(const QUuid &id);
    bool isVisible(const PendingCapture &capture) const;
    bool isOnFirstAttempt(const PendingCapture &capture) const;
    bool isDue(const PendingCapture &capture, const QUuid &user, const QDateTime &now) const;
    void setActiveId(std::optional<QUuid> id);
    std::optional<PendingCapture> findStored(const QUuid &id) const;
    std::optional<UnreadablePendingRecord> findUnreadable(const QUuid &id) const;

    PendingCaptureStore &m_store;
    PendingCaptureUploader &m_uploader;
    std::function<std::optional<QUuid>()> m_currentUserId;
    std::function<QCoro::Task<>(QUuid)> m_deleteServerEntry;
    std::function<bool()> m_otherInstanceRunning;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    std::function<void(QString)> m_revealFile;
    std::function<std::shared_ptr<void>(QString)> m_beginActivity;
    ExitWork &m_exitWork;
    CaptureFolders m_captureFolders;
    std::function<CaptureFilesState()> m_captureFiles;
    std::function<QCoro::Task<QString>(QString)> m_remuxMeeting;
    bool m_normalLaunch = true;
    QPointer<NetworkStatusMonitor> m_network;
    QPointer<WakeMonitor> m_wake;
    std::function<void(QObject *, std::function<void()>)> m_watchAccount;

    bool m_started = false;
    bool m_triggersInstalled = false;
    std::optional<bool> m_networkSatisfied;
    std::unique_ptr<ClockTimer> m_retryTimer;
    // Recovery passes run one after another: the running one holds the turn, the others wait in order.
    bool m_passRunning = false;
    QList<std::coroutine_handle<>> m_passWaiters;

    QList<PendingCapture> m_items;
    std::optional<QUuid> m_activeId;
    // True while kick() runs an attempt up to its first suspension.
    bool m_startingAttempt = false;
    QSet<QUuid> m_userInitiated;
    QSet<QUuid> m_deleting;
    QHash<QUuid, QDateTime> m_notBefore;
    // Waiting captures whose last attempt was refused: only the user's Retry (or Delete) lets them go,
    // whatever the network or the account do meanwhile.
    QSet<QUuid> m_heldForUser;
    QSet<QUuid> m_alwaysShown;
    Logger m_log{QStringLiteral("CaptureUploadQueue")};
};

// A capture whose meeting companion already sent photos or documents to the backend.
bool hasServerAttachments(const PendingCapture &capture);

} // namespace quorvel
