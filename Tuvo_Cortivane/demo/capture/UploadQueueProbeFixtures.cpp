#include "UploadQueueProbeFixtures.h"

#include "MeetingRemux.h"
#include "QueueEnvironment.h"
#include "capture/CaptureUploadFailure.h"
#include "capture/PendingCaptureStore.h"
#include "gateway/VoiceEntryUploadError.h"
#include "support/Clock.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkInformation>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel::UploadQueueProbe {

namespace {

constexpr std::chrono::milliseconds pollInterval{20};

} // namespace

QCoro::Task<> ServerDeletes::record(QUuid id)
{
    ids.append(id);
    // Thrown inside the coroutine, the error reaches whoever awaits the task, and the id is
    // already in the list by then.
    if (fail)
        std::rethrow_exception(ProbeBackend::offlineError());
    co_return;
}

void Observed::noteUploaded(const PendingCapture &capture)
{
    uploaded.append(capture.id);
}

void Observed::noteFirstStatusCheck(const PendingCaptureStore &store, const QUuid &id)
{
    // Without this guard a later check would overwrite the first answer, perhaps after the record
    // had already left the store.
    if (onDiskAtFirstCall.contains(id))
        return;
    const std::optional<PendingCapture> stored = store.find(id);
    // True needs three things at once: a stored record, an audio name in it, and a regular file at
    // that path.
    onDiskAtFirstCall.insert(id, stored && !stored->audioFileName.isEmpty() && QFileInfo(store.audioPath(*stored)).isFile());
}

// Counts a call in flight from its start to every way out, failures included.
struct ProbeBackend::InFlight
{
    explicit InFlight(ProbeBackend &backend)
        : backend(backend)
    {
        // The count goes up before the maximum is taken. Two overlapping calls raise inFlight to 1
        // and then 2, so maxInFlight stays 2 even after both have ended.
        backend.maxInFlight = std::max(backend.maxInFlight, ++backend.inFlight);
    }
    ~InFlight() { --backend.inFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

    ProbeBackend &backend;
};

ProbeBackend::ProbeBackend(Clock &clock)
    : m_clock(clock)
{
}

std::exception_ptr ProbeBackend::offlineError()
{
    return OfflineCaptureUploadBackend::offlineError();
}

std::exception_ptr ProbeBackend::fileDoesNotExistError()
{
    return std::make_exception_ptr(VoiceEntryUploadError(VoiceEntryUploadErrorKind::fileMissing));
}

std::exception_ptr ProbeBackend::errorFor(Failure failure)
{
    switch (failure) {
    case Failure::offline:
        return offlineError();
    case Failure::refused:
        return std::make_exception_ptr(CaptureUploadRefusal(u"The server turned the request down."_s));
    }
    return offlineError();
}

QCoro::Task<> ProbeBackend::pause()
{
    QCoro::Task<> sleeping = m_clock.sleep(stepPause);
    co_await std::move(sleeping);
}

QCoro::Task<std::optional<QString>> ProbeBackend::entryStatus(QUuid id)
{
    // The count and the hook come before the first suspension, so the hook sees the store as it
    // stood when the check was asked for. The row is looked up only after the pause, and nullopt
    // means the server has none.
    ++statusChecks;
    if (onStatusCheck)
        onStatusCheck(id);
    const InFlight call(*this);
    co_await pause();
    const auto row = rows.constFind(id);
    co_return row == rows.cend() ? std::nullopt : std::optional<QString>(*row);
}

QCoro::Task<QString> ProbeBackend::uploadAudio(QString filePath, QUuid entryId)
{
    const InFlight call(*this);
    co_await pause();
    // A missing file fails before the counter moves, so uploads counts completed uploads only,
    // unlike inserts, which counts attempts.
    if (!QFileInfo(filePath).isFile())
        std::rethrow_exception(fileDoesNotExistError());
    ++uploads;
    // The hook runs after the pause and the file check, just before the path is returned; whatever
    // it changes is in place when the caller resumes.
    if (onUpload)
        onUpload(entryId);
    co_return u"probe/"_s + lowerText(entryId) + u".m4a"_s;
}

QCoro::Task<> ProbeBackend::insertRow(PendingCaptureInsert insert)
{
    const InFlight call(*this);
    co_await pause();
    ++inserts;
    insertsSeen.append(insert);
    // Each call uses up one scripted failure. With {offline}, the first insert throws and leaves
    // no row, the second adds it, and inserts ends at 2.
    if (!insertFailures.isEmpty())
        std::rethrow_exception(errorFor(insertFailures.takeFirst()));
    rows.insert(insert.entryId, u"processing"_s);
}

QCoro::Task<> ProbeBackend::requestTranscription(QString, QUuid entryId)
{
    const InFlight call(*this);
    co_await pause();
    // A scripted failure is thrown before the counter, so transcriptions leaves failed calls out.
    // A call for an id without a row still succeeds and is tallied separately.
    if (!transcriptionFailures.isEmpty())
        std::rethrow_exception(errorFor(transcriptionFailures.takeFirst()));
    ++transcriptions;
    const auto row = rows.find(entryId);
    if (row == rows.end())
        ++transcriptionsWithoutRow;
    else
        *row = u"pending"_s;
}

// The callbacks copy this->account and its siblings because the parameters of the same names have
// been moved from by then. m_queue is declared last and so destroyed first, while the uploader,
// notifications, exit work and monitor it was handed still exist.
ProbeQueue::ProbeQueue(PendingCaptureStore &store, CaptureUploadBackend &backend, std::shared_ptr<Account> account,
                       std::shared_ptr<ServerDeletes> deletes, std::shared_ptr<Env> env, Clock &clock,
                       std::unique_ptr<NetworkStatusMonitor> network)
    : account(std::move(account))
    , deletes(std::move(deletes))
    , env(std::move(env))
    , m_ownerBound(backend, store, [signedIn = this->account] { return signedIn->id; })
    , m_uploader(store, m_ownerBound, clock)
    , m_exitWork(clock)
    , m_network(std::move(network))
{
    // For a store in /probe/pending the capture folders become /probe/meetings and
    // /probe/recordings.
    const QString parent = QFileInfo(store.directory()).absolutePath();
    CaptureUploadQueue::Collaborators collaborators{
        .store = store,
        .uploader = m_uploader,
        .currentUserId = [signedIn = this->account] { return signedIn->id; },
        .deleteServerEntry = [recorder = this->deletes](QUuid id) { return recorder->record(id); },
        .otherInstanceRunning = [environment = this->env] { return environment->otherInstance; },
        .clock = clock,
        .notifications = m_notifications,
    };
    collaborators.captureFolders = {QDir(parent).filePath(u"meetings"_s), QDir(parent).filePath(u"recordings"_s)};
    collaborators.captureFiles = [environment = this->env] { return environment->captureFiles; };
    collaborators.remuxMeeting = MeetingRemux::remuxInBackground;
    collaborators.exitWork = &m_exitWork;
    // Ownership stays with m_network; the pointer is null when no monitor was given.
    collaborators.network = m_network.get();
    m_queue = std::make_unique<CaptureUploadQueue>(std::move(collaborators));
}

ProbeQueue::~ProbeQueue() = default;

std::unique_ptr<ProbeQueue> makeQueue(PendingCaptureStore &store, CaptureUploadBackend &backend,
                                      std::shared_ptr<Account> account, Clock &clock,
                                      std::shared_ptr<ServerDeletes> deletes, std::shared_ptr<Env> env,
                                      std::unique_ptr<NetworkStatusMonitor> network)
{
    // A caller that passes none gets fresh objects for this queue alone, reachable through the
    // ProbeQueue's public members.
    if (!deletes)
        deletes = std::make_shared<ServerDeletes>();
    if (!env)
        env = std::make_shared<Env>();
    return std::make_unique<ProbeQueue>(store, backend, std::move(account), std::move(deletes), std::move(env), clock,
                                        std::move(network));
}

// Returns in the same way when idle and when the limit has passed, so a caller that must tell them
// apart has to look at activeId() afterwards.
QCoro::Task<> waitUntilIdle(CaptureUploadQueue *queue, std::chrono::milliseconds limit, Clock *clock)
{
    const auto deadline = clock->monotonic() + limit;
    // A Retry starts its upload once its record is written.
    if (queue->store().hasStepsUnderWay())
        co_await queue->store().settled();
    while (queue->activeId() && clock->monotonic() < deadline) {
        QCoro::Task<> sleeping = clock->sleep(pollInterval);
        co_await std::move(sleeping);
        // Pending store steps finish before activeId() is read again, so a step that leads to
        // another upload is not mistaken for idleness.
        if (queue->store().hasStepsUnderWay())
            co_await queue->store().settled();
    }
}

QCoro::Task<> waitUntilRecordGone(const PendingCaptureStore *store, QUuid id, std::chrono::milliseconds limit,
                                  Clock *clock)
{
    const auto deadline = clock->monotonic() + limit;
    // An id the store does not hold on entry skips the polling altogether.
    while (store->find(id) && clock->monotonic() < deadline) {
        QCoro::Task<> sleeping = clock->sleep(pollInterval);
        co_await std::move(sleeping);
    }
    // Gone from the lists at once, from the disk once its step ran.
    if (store->hasStepsUnderWay())
        co_await store->settled();
}

bool hasLocalCaptureMode(const std::optional<Json> &metadata)
{
    if (!metadata)
        return false;
    try {
        // dump() without an indent puts no space after the colon, which the search text relies on.
        // Quotes inside a string value are escaped, so the same text quoted within a value does
        // not match.
        return QString::fromStdString(metadata->dump()).contains(uR"("capture_mode":"local")"_s);
    } catch (const std::exception &) {
        // Text that is not UTF-8 cannot be written as JSON.
        return false;
    }
}

NetworkSource NetworkSource::system()
{
    // The qualified name is needed: a bare isOnline in this scope would find the struct's own
    // member. Each makeMonitor call creates a new monitor that the caller owns.
    return {[] { return UploadQueueProbe::isOnline(); }, [] { return std::make_unique<QtNetworkStatusMonitor>(); }};
}

bool isOnline()
{
    // The instance is null until a backend has been loaded, so later calls skip the loading. If
    // loading fails it stays null and the answer is false; reachability short of Online, such as
    // Local or Site, also gives false.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByName(u"networkmanager"_s);
    const QNetworkInformation *information = QNetworkInformation::instance();
    return information && information->reachability() == QNetworkInformation::Reachability::Online;
}

void writeDataFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw PendingCaptureStoreError(u"Couldn't write a probe file: %1"_s.arg(file.errorString()));
}

void setModificationDate(const QString &path, const QDateTime &date)
{
    QFile file(path);
    // ReadWrite keeps the recording's bytes, whereas WriteOnly alone would empty the file. The
    // time can only be set while the file is open.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(date, QFileDevice::FileModificationTime))
        throw PendingCaptureStoreError(u"Couldn't set the date of a probe recording: %1"_s.arg(file.errorString()));
}

} // namespace quorvel::UploadQueueProbe
