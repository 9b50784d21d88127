/*
 * Builds the upload queue with everything it works on and keeps those parts alive for it. Launch
 * arguments choose between two setups: the real one uploads through the backend service from the
 * working folder, while the demonstration works in a scratch folder with an offline backend. In
 * both, the queue drives an uploader that reaches the backend through an owner-bound wrapper.
 * Account, sleep, file and single-instance matters are handed to the queue as callbacks.
 */
#include "AppCaptureUploadQueue.h"

#include "DemoScratchFolders.h"
#include "ProbeFrame.h"

#include "capture/PendingCaptureStore.h"
#include "capture/SupabaseCaptureUploadBackend.h"
#include "capture/VoiceEntryUploader.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "LaunchKind.h"
#include "MeetingRemux.h"
#include "QueueEnvironment.h"
#include "SingleInstance.h"
#include "support/Clock.h"
#include "support/DiskWriteNotices.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/SupabaseDataStores.h"
#include "UploadBackends.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvel {

// The order matters: members are destroyed from last to first, so the queue goes before the
// monitors, uploader and store it refers to, and each wrapper goes before what it wraps. A new
// part belongs after the parts it uses and before the queue.
struct AppCaptureUploadQueue::Parts
{
    std::unique_ptr<PendingCaptureStore> store;
    std::unique_ptr<RecordingsBucket> bucket;
    std::unique_ptr<VoiceEntryUploader> voiceUploader;
    std::unique_ptr<CaptureUploadBackend> backend;
    std::unique_ptr<OwnerBoundBackend> ownerBound;
    std::unique_ptr<PendingCaptureUploader> uploader;
    std::unique_ptr<SupabaseEntryDataStore> entries;
    QtNetworkStatusMonitor network;
    LogindWakeMonitor wake;
    std::unique_ptr<CaptureUploadQueue> queue;
};

// On Linux this is usually ~/.local/share/Quorvel.
QString AppCaptureUploadQueue::defaultWorkingFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"Quorvel"_s);
}

// The service is kept by reference in several parts and callbacks, so it must outlive this object.
AppCaptureUploadQueue::AppCaptureUploadQueue(SupabaseService &supabase, QStringList arguments,
                                             std::function<CaptureUploadQueue::CaptureFilesState()> captureFiles,
                                             QString workingFolder)
    : d(std::make_unique<Parts>())
{
    const bool demo = hasLaunchSwitch(arguments, u"--demo-pending-captures"_s);
    QString storeFolder = QDir(workingFolder).filePath(u"pending"_s);
    CaptureUploadQueue::CaptureFolders folders{QDir(workingFolder).filePath(u"meetings"_s),
                                               QDir(workingFolder).filePath(u"recordings"_s)};
    if (demo) {
        // A demonstration never sees the real pending folder; its own goes when the run ends.
        storeFolder = DemoScratchFolders::create(DemoScratchFolders::capturePending);
        // When no scratch folder could be made, a random name under the temporary folder takes its
        // place, so the demonstration still stays out of the working folder.
        if (storeFolder.isEmpty())
            storeFolder = QDir(QDir::tempPath()).filePath(DemoScratchFolders::capturePending + lowerText(QUuid::createUuid()));
        // The capture folders move along with the store; otherwise the demonstration's queue would
        // be given the real meetings and recordings.
        folders = {QDir(storeFolder).filePath(u"meetings"_s), QDir(storeFolder).filePath(u"recordings"_s)};
    }
    // Asks the service at each call instead of keeping an id, so a change of account is seen by
    // everyone who holds this callback.
    auto currentUserId = [&supabase] { return supabase.currentUserId(); };

    d->store = std::make_unique<PendingCaptureStore>(storeFolder);
    // Only real captures report a failed save to the shared disk notices.
    if (!demo)
        d->store->tellWhenNotKept(DiskWriteNotices::shared());
    if (demo) {
        // The bucket, voice uploader and entry store stay null in a demonstration, so code below
        // must check before using them.
        d->backend = std::make_unique<OfflineCaptureUploadBackend>();
    } else {
        d->bucket = std::make_unique<RecordingsBucket>(supabase, UuidSource::system());
        d->voiceUploader = std::make_unique<VoiceEntryUploader>(
            VoiceEntryUploader::Collaborators{supabase, *d->bucket, Clock::system(), UuidSource::system()});
        d->backend = std::make_unique<SupabaseCaptureUploadBackend>(supabase, *d->voiceUploader);
        d->entries = std::make_unique<SupabaseEntryDataStore>(supabase);
    }
    // The uploader is given the wrapper and not the bare backend, so its uploads pass through the
    // owner binding.
    d->ownerBound = std::make_unique<OwnerBoundBackend>(*d->backend, *d->store, currentUserId);
    d->uploader = std::make_unique<PendingCaptureUploader>(*d->store, *d->ownerBound, Clock::system());

    // A plain pointer is enough for the callback, since the entry store is destroyed after the
    // queue that holds the callback.
    SupabaseEntryDataStore *entries = d->entries.get();
    std::function<QCoro::Task<>(QUuid)> deleteServerEntry;
    if (entries)
        deleteServerEntry = [entries](QUuid id) { return entries->deleteEntry(id); };
    else
        deleteServerEntry = [](QUuid) -> QCoro::Task<> {
            // The co_return is never reached, but it makes the lambda a coroutine. The offline
            // error is therefore kept in the task and thrown where the deletion is awaited, as a
            // failed server call would be, and not at the call itself.
            std::rethrow_exception(OfflineCaptureUploadBackend::offlineError());
            co_return;
        };

    // Copied so that the reveal callback owns its folder path and does not depend on the store.
    const QString storeDirectory = d->store->directory();
    // Designated initializers must follow the order in which Collaborators declares its fields.
    d->queue = std::make_unique<CaptureUploadQueue>(CaptureUploadQueue::Collaborators{
        .store = *d->store,
        .uploader = *d->uploader,
        .currentUserId = currentUserId,
        .deleteServerEntry = std::move(deleteServerEntry),
        .otherInstanceRunning = [] { return SingleInstance::shared().anotherCopyRunning(); },
        .clock = Clock::system(),
        .notifications = NotificationCenter::shared(),
        .revealFile = [storeDirectory](QString path) { revealInFolder(path, storeDirectory); },
        .beginActivity = [](QString why) { return inhibitSleep(why); },
        .captureFolders = folders,
        .captureFiles = std::move(captureFiles),
        .remuxMeeting = MeetingRemux::remuxInBackground,
        .normalLaunch = isNormalLaunch(arguments),
        .network = &d->network,
        .wake = &d->wake,
        .watchAccount =
            [&supabase](QObject *context, std::function<void()> changed) {
                // The context object bounds the connection: when it is destroyed, no more calls
                // arrive. The new id is dropped from the signal, so the receiver has to ask
                // currentUserId for it.
                QObject::connect(&supabase, &SupabaseService::currentUserIdChanged, context,
                                 [changed](std::optional<QUuid>) { changed(); });
            },
    });
}

// Defined here because destroying the parts needs the complete Parts type.
AppCaptureUploadQueue::~AppCaptureUploadQueue() = default;

// The first call builds the queue from the application's arguments, so the QCoreApplication must
// exist by then.
AppCaptureUploadQueue &AppCaptureUploadQueue::shared()
{
    // Never destroyed: uploads and triggers may still refer to it while the process ends.
    static AppCaptureUploadQueue *instance =
        new AppCaptureUploadQueue(SupabaseService::shared(), QCoreApplication::arguments());
    return *instance;
}

CaptureUploadQueue &AppCaptureUploadQueue::queue() const
{
    return *d->queue;
}

} // namespace quorvel
