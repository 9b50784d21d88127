#pragma once

#include "CaptureUploadQueue.h"
#include "capture/PendingCaptureUploader.h"
#include "UploadBackends.h"
#include "support/ExitWork.h"
#include "support/NotificationCenter.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class PendingCaptureStore;

// What the upload-queue probe puts in place of the backend, the account and the capture coordinator.
// Every object here lives on the UI thread and is shared by reference between a section, the queue's
// callbacks and the scripted backend.
namespace UploadQueueProbe {

// The fake signed-in account; nullopt is signed out. Read afresh at every call of the queue.
struct Account
{
    std::optional<QUuid> id;
};

// The fake capture environment: what the capture coordinator writes, and whether another copy runs.
struct Env
{
    CaptureUploadQueue::CaptureFilesState captureFiles = CaptureUploadQueue::CaptureFilesState::none();
    bool otherInstance = false;
};

// Records every server-entry delete the queue asks for, failed ones included.
class ServerDeletes
{
public:
    QList<QUuid> ids;
    // Every delete is recorded and then fails as offline.
    bool fail = false;

    QCoro::Task<> record(QUuid id);
};

// What the queue's callbacks reported.
struct Observed
{
    QList<QUuid> uploaded;
    // Whether the record and its audio were in the store when the backend was first asked for the status.
    QHash<QUuid, bool> onDiskAtFirstCall;

    // The queue's upload callback: appends the capture's id.
    void noteUploaded(const PendingCapture &capture);
    // The backend's status hook: records the first status check of each capture only.
    void noteFirstStatusCheck(const PendingCaptureStore &store, const QUuid &id);
};

// The scripted upload backend: every step pauses 30 ms on the probe's clock, counts, keeps the rows of a
// pretend server and fails on its scripts. `maxInFlight` above 1 shows overlapping calls.
class ProbeBackend final : public CaptureUploadBackend
{
public:
    // offline: as if this computer had no connection; refused: the server turns the step down, and the
    // capture waits for the user's Retry.
    enum class Failure { offline, refused };
    static constexpr std::chrono::milliseconds stepPause{30};

    explicit ProbeBackend(Clock &clock);

    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override;
    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override;
    QCoro::Task<> insertRow(PendingCaptureInsert insert) override;
    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override;

    // The error of a scripted offline failure and of a failed delete: a lost connection.
    static std::exception_ptr offlineError();
    // The error of an upload whose audio file is missing.
    static std::exception_ptr fileDoesNotExistError();
    // The error a scripted failure fails with.
    static std::exception_ptr errorFor(Failure failure);

    QList<Failure> insertFailures;
    QList<Failure> transcriptionFailures;
    std::function<void(const QUuid &)> onStatusCheck;
    std::function<void(const QUuid &)> onUpload;
    qint64 statusChecks = 0;
    qint64 uploads = 0;
    qint64 inserts = 0;
    qint64 transcriptions = 0;
    QList<PendingCaptureInsert> insertsSeen;
    qint64 transcriptionsWithoutRow = 0;
    qint64 maxInFlight = 0;
    qint64 inFlight = 0;
    QHash<QUuid, QString> rows;

private:
    struct InFlight;
    QCoro::Task<> pause();

    Clock &m_clock;
};

// Where the network sections read the network from: the app's own reading in the app, a stand-in in tests.
struct NetworkSource
{
    // One reading now: true when the network can be used.
    std::function<bool()> isOnline;
    // The path monitor a queue's triggers listen to.
    std::function<std::unique_ptr<NetworkStatusMonitor>()> makeMonitor;

    // The app's QNetworkInformation reading.
    static NetworkSource system();
};

// A private, unstarted queue with everything it holds: the owner check in front of the given backend, the
// uploader, the app's conversion of raw meeting files, and a notification centre and exit work of its own (the app's lists never hear of it).
class ProbeQueue
{
public:
    ProbeQueue(PendingCaptureStore &store, CaptureUploadBackend &backend, std::shared_ptr<Account> account,
               std::shared_ptr<ServerDeletes> deletes, std::shared_ptr<Env> env, Clock &clock,
               std::unique_ptr<NetworkStatusMonitor> network = {});
    ~ProbeQueue();

    CaptureUploadQueue &queue() { return *m_queue; }

    const std::shared_ptr<Account> account;
    const std::shared_ptr<ServerDeletes> deletes;
    const std::shared_ptr<Env> env;

private:
    OwnerBoundBackend m_ownerBound;
    PendingCaptureUploader m_uploader;
    NotificationCenter m_notifications;
    ExitWork m_exitWork;
    std::unique_ptr<NetworkStatusMonitor> m_network;
    std::unique_ptr<CaptureUploadQueue> m_queue;
};

// The capture folders "meetings" and "recordings" lie beside the store's folder; neither is created.
std::unique_ptr<ProbeQueue> makeQueue(PendingCaptureStore &store, CaptureUploadBackend &backend,
                                      std::shared_ptr<Account> account, Clock &clock,
                                      std::shared_ptr<ServerDeletes> deletes = {}, std::shared_ptr<Env> env = {},
                                      std::unique_ptr<NetworkStatusMonitor> network = {});

// How long a section waits for the queue to go idle.
inline constexpr std::chrono::seconds idleLimit{20};

// Polls every 20 ms until no upload is active or the limit has passed; an idle queue returns at once.
QCoro::Task<> waitUntilIdle(CaptureUploadQueue *queue, std::chrono::milliseconds limit, Clock *clock);
// Polls every 20 ms until the store holds no record with the id or the limit has passed.
QCoro::Task<> waitUntilRecordGone(const PendingCaptureStore *store, QUuid id, std::chrono::milliseconds limit,
                                  Clock *clock);

// Whether the compact JSON of the metadata holds "capture_mode":"local" at any depth.
bool hasLocalCaptureMode(const std::optional<Json> &metadata);
// One reading of the network's reachability ("networkmanager" backend); unknown counts as offline.
bool isOnline();
// Writes the bytes as the whole file; throws PendingCaptureStoreError when it cannot.
void writeDataFile(const QString &path, const QByteArray &bytes);
// Sets the file's modification time; throws PendingCaptureStoreError when the file system refuses.
void setModificationDate(const QString &path, const QDateTime &date);

} // namespace UploadQueueProbe

} // namespace quorvel
