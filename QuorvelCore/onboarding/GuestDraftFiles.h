#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

class Logger;

// The files of a guest's draft folder (GuestOnboardingDraftStore): each written atomically and for this user
// alone. The recording's copies wait on the disk: the store runs them on a worker.
namespace GuestDraftFiles {

extern const QString draftFile;
extern const QString pendingFile;
extern const QString receiptFile;

const Logger &log();

// Throws FileWriteError.
void makeFolder(const QString &directory);
// Throws FileWriteError.
void writeUserOnly(const QString &path, const QByteArray &bytes);
// The files of `names` in `directory` that are there, removed.
void removeFiles(const QString &directory, const QStringList &names);
// None when it cannot be read or is not JSON.
std::optional<Json> readJson(const QString &path);

// A local recording to "pending.m4a". Throws FileReadError or FileWriteError.
void stage(const QString &directory, const QUrl &recording);
// The recording's copy as `audioName`, then `draft` as "draft.json" (a crash between them leaves the earlier
// draft whole), then the files it replaces: `replacedAudio` and "pending.m4a". The number of bytes copied.
// Throws GuestOnboardingError (missingAudio for an empty recording), FileReadError or FileWriteError.
qint64 writeDraft(const QString &directory, const QUrl &recording, const QByteArray &draft, const QString &audioName,
                  const QString &replacedAudio);

} // namespace GuestDraftFiles
} // namespace quorvel
