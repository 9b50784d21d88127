/*
 * Does the blocking disk work for a guest's draft: making the folder, copying recordings,
 * replacing files and reading JSON back. The functions share no state beyond the file names and
 * the logger, so the order of steps inside each one is what keeps the folder consistent. Writing
 * failures are thrown, while removals ignore their result and an unreadable JSON file simply
 * counts as none.
 */
#include "onboarding/GuestDraftFiles.h"

#include "onboarding/GuestOnboardingNote.h"
#include "support/FileReadError.h"
#include "support/FileWriteError.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

namespace quorvel::GuestDraftFiles {

const QString draftFile = u"draft.json"_s;
const QString pendingFile = u"pending.m4a"_s;
const QString receiptFile = u"imported.json"_s;

namespace {

// Reads the whole recording into memory. A URL that is not a local file fails just like a file
// that does not open.
QByteArray readRecording(const QUrl &url)
{
    QFile file(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly))
        throw FileReadError();
    return file.readAll();
}

} // namespace

const Logger &log()
{
    static const Logger logger(u"GuestOnboardingDraft"_s);
    return logger;
}

// No backup-exclusion mark exists for a folder here, so none is set.
void makeFolder(const QString &directory)
{
    // The permissions are set on an existing folder too. The execute bit is needed for the owner
    // to reach files inside it.
    if (!QDir().mkpath(directory)
        || !QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        log().warning(u"⚠️", u"The guest draft folder could not be made"_s);
        throw FileWriteError();
    }
}

void writeUserOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any
    // step leaves the earlier file as it was. Permissions are narrowed before the first byte goes
    // in, so the content is not exposed under wider ones.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(bytes) == bytes.size()
        && file.commit();
    if (!written) {
        log().warning(u"⚠️", u"Could not write "_s + QFileInfo(path).fileName() + u": "_s + file.errorString());
        throw FileWriteError();
    }
}

void removeFiles(const QString &directory, const QStringList &names)
{
    for (const QString &name : names)
        QFile::remove(QDir(directory).filePath(name));
}

std::optional<Json> readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return tryParseJson(file.readAll());
}

void stage(const QString &directory, const QUrl &recording)
{
    makeFolder(directory);
    writeUserOnly(QDir(directory).filePath(pendingFile), readRecording(recording));
}

qint64 writeDraft(const QString &directory, const QUrl &recording, const QByteArray &draft, const QString &audioName,
                  const QString &replacedAudio)
{
    makeFolder(directory);
    // Read completely before anything is written, so the recording may itself be pending.m4a,
    // which the last step removes.
    const QByteArray audio = readRecording(recording);
    if (audio.isEmpty())
        throw GuestOnboardingError(GuestOnboardingErrorKind::missingAudio);
    const QDir folder(directory);
    writeUserOnly(folder.filePath(audioName), audio);
    // Should this write fail, the audio just written stays behind until the next save or clear.
    writeUserOnly(folder.filePath(draftFile), draft);
    // Saving the same note again gives the same audio name; removing it then would delete the copy
    // just written.
    if (!replacedAudio.isEmpty() && replacedAudio != audioName)
        QFile::remove(folder.filePath(replacedAudio));
    // Only now that the draft is on disk is the staged copy dispensable; an earlier failure leaves
    // it for another try.
    QFile::remove(folder.filePath(pendingFile));
    return audio.size();
}

} // namespace quorvel::GuestDraftFiles
