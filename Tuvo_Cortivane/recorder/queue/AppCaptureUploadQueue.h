#pragma once

#include "CaptureUploadQueue.h"

#include <QtCore/QStringList>

#include <memory>

namespace quorvel {

class SupabaseService;
class UuidSource;

// The app's one upload queue and everything it is wired to: the pending folder, the backend behind the
// owner check (or the offline backend with "--demo-pending-captures", over a fresh temporary folder),
// the capture folders ($XDG_DATA_HOME/Quorvel/{pending,meetings,recordings}), the account, the one-copy
// lock (links/SingleInstance), network, wake and the sleep inhibitor. Leftover meetings are converted
// through MeetingRemux::remuxInBackground. The demonstration's folder is a fresh
// "quorvel-demo-pending-<uuid>" that demo/PendingCapturesDemo fills at start-up; it is never a store
// outside the temporary folder. main() calls start() at launch. Lives until the process ends.
class AppCaptureUploadQueue
{
public:
    // `captureFiles` is what the capture coordinator reports (none when not given); `arguments` are
    // the launch arguments with the program path first.
    AppCaptureUploadQueue(SupabaseService &supabase, QStringList arguments,
                          std::function<CaptureUploadQueue::CaptureFilesState()> captureFiles = {},
                          QString workingFolder = defaultWorkingFolder());
    ~AppCaptureUploadQueue();

    // The app's queue over the shared gateway and this process's arguments, built on first use on the
    // main thread; lives until the process ends.
    static AppCaptureUploadQueue &shared();

    // $XDG_DATA_HOME/Quorvel
    static QString defaultWorkingFolder();

    CaptureUploadQueue &queue() const;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace quorvel
