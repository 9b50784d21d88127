#include "capture/PendingCaptureStore.h"

#include "support/CoreJsonCoders.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

JsonOptions storeOptions()
{
    return JsonOptions::withDates(PendingCaptureStoreCoders::dates(), UuidCase::upper);
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

} // namespace

PendingCaptureStore::PendingCaptureStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString PendingCaptureStore::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"Quorvel/pending"_s);
}

QString PendingCaptureStore::audioPath(const PendingCapture &capture) const
{
    return QDir(m_directory).filePath(capture.audioFileName);
}

QString PendingCaptureStore::recordPath(const QUuid &id) const
{
    return QDir(m_directory).filePath(lowerText(id) + u".json"_s);
}

QString PendingCaptureStore::audioFileNameFor(const QUuid &id, const QString &sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && dot + 1 < fileName.size() ? fileName.mid(dot + 1) : u"m4a"_s;
    return lowerText(id) + QLatin1Char('.') + extension;
}

void PendingCaptureStore::ensureDirectory() const
{
    if (!QDir().mkpath(m_directory))
        throw PendingCaptureStoreError(u"The folder for recordings waiting to upload could not be created."_s);
}

PendingCapture PendingCaptureStore::adopt(const QString &audioPath, const PendingCapture &capture) const
{
    ensureDirectory();
    PendingCapture stored = capture;
    stored.audioFileName = audioFileNameFor(capture.id, audioPath);
    const QString destination = QDir(m_directory).filePath(stored.audioFileName);

    // A recording that already is its own destination stays where it is.
    const bool alreadyInPlace = QFileInfo(audioPath).absoluteFilePath() == QFileInfo(destination).absoluteFilePath();
    if (!alreadyInPlace) {
        if (QFileInfo::exists(destination) && !QFile::remove(destination))
            throw PendingCaptureStoreError(u"An old recording in the upload folder could not be replaced."_s);
        if (!QFile::rename(audioPath, destination))
            throw PendingCaptureStoreError(u"The recording could not be moved into the upload folder."_s);
    }
    save(stored);
    return stored;
}

void PendingCaptureStore::save(const PendingCapture &capture) const
{
    ensureDirectory();
    const QByteArray bytes = QByteArray::fromStdString(capture.toJson(storeOptions()).dump());
    QSaveFile file(recordPath(capture.id));
    // Unbuffered, so a refused write shows at once and the old record is never replaced by a short one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw PendingCaptureStoreError(u"The record of a recording waiting to upload could not be written."_s);
}

QList<PendingCapture> PendingCaptureStore::all() const
{
    const QDir dir(m_directory);
    if (!dir.exists())
        return {};
    QList<PendingCapture> captures;
    const JsonOptions options = storeOptions();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &name : names) {
        if (!name.endsWith(u".json"_s) || name.size() == 5)
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Json> json = tryParseJson(file.readAll());
        if (!json)
            continue;
        try {
            captures.append(PendingCapture::fromJson(*json, options));
        } catch (const std::exception &) {
            // Unreadable records stay on disk untouched.
        }
    }
    std::stable_sort(captures.begin(), captures.end(),
                     [](const PendingCapture &a, const PendingCapture &b) { return a.recordedAt < b.recordedAt; });
    return captures;
}

void PendingCaptureStore::remove(const QUuid &id) const
{
    const QList<PendingCapture> captures = all();
    const auto found = std::find_if(captures.cbegin(), captures.cend(),
                                    [&id](const PendingCapture &capture) { return capture.id == id; });
    // Only a plain name inside the folder is deleted, whatever a damaged record says.
    if (found != captures.cend() && isPlainFileName(found->audioFileName))
        QFile::remove(audioPath(*found));
    QFile::remove(recordPath(id));
}

} // namespace quorvel
