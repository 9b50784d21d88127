#include "capture/PendingCaptureStore.h"

#include "support/CoreJsonCoders.h"
#include "support/DamagedFile.h"
#include "support/UuidText.h"
#include "support/DiskWriteNotices.h"
#include "support/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cerrno>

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

bool recordedEarlier(const PendingCapture &a, const PendingCapture &b)
{
    return a.recordedAt < b.recordedAt;
}

std::optional<PendingCapture> readRecord(const QString &path, const JsonOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Json> json = tryParseJson(file.readAll());
    if (!json)
        return std::nullopt;
    try {
        return PendingCapture::fromJson(*json, options);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The audio the store wrote beside a record: same name, another extension (m4a or caf first).
QString audioBeside(const QString &baseName, const QStringList &names)
{
    QString other;
    for (const QString &name : names) {
        if (!name.startsWith(baseName + QLatin1Char('.')) || name.indexOf(QLatin1Char('.'), baseName.size() + 1) >= 0)
            continue;
        const QString extension = name.mid(baseName.size() + 1).toLower();
        if (extension == u"json"_s)
            continue;
        if (extension == u"m4a"_s || extension == u"caf"_s)
            return name;
        if (other.isEmpty())
            other = name;
    }
    return other;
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

bool PendingCaptureStoreError::isRefusedByDisk(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PendingCaptureStoreError &failure) {
        return failure.refusedByDisk();
    } catch (...) {
    }
    return false;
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
    const JsonOptions options = storeOptions();
    const Json json = capture.toJson(options);
    const QByteArray bytes = QByteArray::fromStdString(json.dump());
    QSaveFile file(recordPath(capture.id));
    // Unbuffered, so a refused write shows at once and the old record is never replaced by a short one.
    bool written = !m_recordWritesRefused && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    int refusal = 0;
    if (written && file.write(bytes) != bytes.size()) {
        refusal = errno;
        written = false;
    }
    if (written && !file.commit()) {
        refusal = errno;
        written = false;
    }
    if (!written) {
        if (m_notices)
            m_notices->notKept(DiskWriteNotices::waitingRecordings);
        const QString sentence = u"The record of a recording waiting to upload could not be written."_s;
        // EFBIG: a file-size limit refuses growth as a full disk does.
        if (file.error() == QFileDevice::ResourceError || refusal == ENOSPC || refusal == EDQUOT || refusal == EFBIG)
            throw PendingCaptureStoreError::refusedByDisk(sentence);
        throw PendingCaptureStoreError(sentence);
    }
    if (m_notices)
        m_notices->kept(DiskWriteNotices::waitingRecordings);
    // Kept as a reader of the file would see it (dates to whole seconds); the file is written either way.
    try {
        remember(PendingCapture::fromJson(json, options));
    } catch (const std::exception &) {
        reload();
    }
}

QList<PendingCapture> PendingCaptureStore::all() const
{
    return contents().records;
}

std::optional<PendingCapture> PendingCaptureStore::find(const QUuid &id) const
{
    for (const PendingCapture &capture : contents().records)
        if (capture.id == id)
            return capture;
    return std::nullopt;
}

QList<UnreadablePendingRecord> PendingCaptureStore::unreadable() const
{
    return contents().unreadable;
}

void PendingCaptureStore::reload() const
{
    m_contents.reset();
}

const PendingCaptureStore::Contents &PendingCaptureStore::contents() const
{
    if (!m_contents)
        m_contents = readFolder();
    return *m_contents;
}

PendingCaptureStore::Contents PendingCaptureStore::readFolder() const
{
    const QDir dir(m_directory);
    if (!dir.exists())
        return {};
    Contents read;
    const JsonOptions options = storeOptions();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(u".json"_s) || name.size() == 5)
            continue;
        if (std::optional<PendingCapture> capture = readRecord(dir.filePath(name), options)) {
            read.records.append(std::move(*capture));
            continue;
        }
        // Foreign ".json" files stay invisible; a damaged record of ours is listed for the user.
        const QString baseName = name.chopped(5);
        const std::optional<QUuid> id = parseUuidText(baseName);
        if (!id)
            continue;
        UnreadablePendingRecord damaged{*id, name, audioBeside(baseName, names),
                                        QFileInfo(dir.filePath(name)).lastModified().toUTC()};
        read.unreadable.append(std::move(damaged));
    }
    std::stable_sort(read.records.begin(), read.records.end(), recordedEarlier);
    std::stable_sort(read.unreadable.begin(), read.unreadable.end(),
                     [](const UnreadablePendingRecord &a, const UnreadablePendingRecord &b) {
                         return a.modifiedAt < b.modifiedAt;
                     });
    return read;
}

void PendingCaptureStore::remember(const PendingCapture &saved) const
{
    if (!m_contents)
        return;
    QList<PendingCapture> &records = m_contents->records;
    // Progress saves keep the recording time: the record stays where it is.
    for (PendingCapture &record : records) {
        if (record.id == saved.id && record.recordedAt == saved.recordedAt) {
            record = saved;
            return;
        }
    }
    forget(saved.id);
    records.insert(std::upper_bound(records.begin(), records.end(), saved, recordedEarlier), saved);
}

void PendingCaptureStore::forget(const QUuid &id) const
{
    if (!m_contents)
        return;
    m_contents->records.removeIf([&id](const PendingCapture &capture) { return capture.id == id; });
    m_contents->unreadable.removeIf([&id](const UnreadablePendingRecord &record) { return record.id == id; });
}

void PendingCaptureStore::remove(const QUuid &id) const
{
    // The audio goes only when the record on disk names it: never on what memory says alone.
    const std::optional<PendingCapture> onDisk = readRecord(recordPath(id), storeOptions());
    // Only a plain name inside the folder is deleted, whatever a damaged record says.
    if (onDisk && onDisk->id == id && isPlainFileName(onDisk->audioFileName))
        QFile::remove(audioPath(*onDisk));
    QFile::remove(recordPath(id));
    forget(id);
}

void PendingCaptureStore::discardUnreadable(const QUuid &id) const
{
    for (const UnreadablePendingRecord &record : contents().unreadable) {
        if (record.id != id)
            continue;
        if (isPlainFileName(record.audioFileName))
            QFile::remove(QDir(m_directory).filePath(record.audioFileName));
        if (isPlainFileName(record.recordFileName))
            QFile::remove(QDir(m_directory).filePath(record.recordFileName));
        forget(id);
        return;
    }
}

std::optional<QString> PendingCaptureStore::setUnreadableAside(const QUuid &id) const
{
    if (m_recordWritesRefused)
        return std::nullopt;
    for (const UnreadablePendingRecord &record : contents().unreadable) {
        if (record.id != id || !isPlainFileName(record.recordFileName))
            continue;
        const std::optional<QString> aside = setDamagedFileAside(QDir(m_directory).filePath(record.recordFileName));
        if (!aside)
            return std::nullopt;
        forget(id);
        return QFileInfo(*aside).fileName();
    }
    return std::nullopt;
}

} // namespace quorvel
