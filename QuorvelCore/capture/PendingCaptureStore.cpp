#include "capture/PendingCaptureStore.h"

#include "support/CoreJsonCoders.h"
#include "support/DamagedFile.h"
#include "support/UuidText.h"
#include "support/DiskWriteNotices.h"
#include "support/FireAndForget.h"
#include "support/Json.h"
#include "support/OffThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <deque>

using namespace Qt::StringLiterals;

namespace quorvel {

// The store's disk steps, one at a time in the order they were asked, each handed back to the store's thread
// and taken by its caller before the next one starts: what the callers do with the answers happens in that
// order too. Used on the store's thread only.
struct PendingCaptureWriteLine
{
    quint64 next = 0; // steps asked so far
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
    // Records whose unlink is asked and not done yet, by id. A read of the folder meanwhile leaves them out.
    QHash<QUuid, int> removing;
    // Set as the store goes: a step it asked still ends, and its answer no longer reaches the store.
    bool storeGone = false;
};

// How a record write ended; told and remembered on the store's thread.
struct PendingRecordWrite
{
    bool kept = false;
    bool refusedByDisk = false;
};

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

// Awaited before a step starts: ready when no step of the store runs, otherwise resumed when its turn comes.
struct StepTurn
{
    PendingCaptureWriteLine &line;

    bool await_ready() const noexcept { return !line.busy; }
    void await_suspend(std::coroutine_handle<> waiter) { line.waiting.push_back(waiter); }
    // A step handed the turn keeps the line busy until it hands it on.
    void await_resume() const noexcept { line.busy = true; }
};

// The turn passes to the next step asked. It starts from the event loop, once this step's caller has taken its
// answer: a next step that ends at once would otherwise hand its own answer over first.
void handOn(PendingCaptureWriteLine &line)
{
    if (line.waiting.empty()) {
        line.busy = false;
        return;
    }
    const std::coroutine_handle<> next = line.waiting.front();
    line.waiting.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

// Runs `step` on a worker once the store's earlier steps are done; the caller reads `line->next` before the
// call for the step's number.
template<typename Step>
auto inTurn(std::shared_ptr<PendingCaptureWriteLine> line, Step step) -> QCoro::Task<std::invoke_result_t<Step>>
{
    using Value = std::invoke_result_t<Step>;
    ++line->next;
    co_await StepTurn{*line};
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Value>) {
        try {
            co_await runOffThread(std::move(step));
        } catch (...) {
            failure = std::current_exception();
        }
        handOn(*line);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Value> value;
        try {
            value.emplace(co_await runOffThread(std::move(step)));
        } catch (...) {
            failure = std::current_exception();
        }
        handOn(*line);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*value);
    }
}

void ensureFolder(const QString &directory)
{
    if (!QDir().mkpath(directory))
        throw PendingCaptureStoreError(u"The folder for recordings waiting to upload could not be created."_s);
}

PendingRecordWrite writeRecord(const QString &path, const QByteArray &bytes, bool refused)
{
    QSaveFile file(path);
    // Unbuffered, so a refused write shows at once and the old record is never replaced by a short one.
    bool written = !refused && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    int refusal = 0;
    if (written && file.write(bytes) != bytes.size()) {
        refusal = errno;
        written = false;
    }
    if (written && !file.commit()) {
        refusal = errno;
        written = false;
    }
    if (written)
        return {true, false};
    // EFBIG: a file-size limit refuses growth as a full disk does.
    return {false, file.error() == QFileDevice::ResourceError || refusal == ENOSPC || refusal == EDQUOT || refusal == EFBIG};
}

// Runs an unlinking step in turn; the record stays out of every read of the folder until it is done.
template<typename Step>
QCoro::Task<> unlinkInTurn(std::shared_ptr<PendingCaptureWriteLine> line, QUuid id, Step step)
{
    ++line->removing[id];
    QCoro::Task<> unlinking = inTurn(line, std::move(step));
    co_await std::move(unlinking);
    if (--line->removing[id] <= 0)
        line->removing.remove(id);
}

void throwWhenNotKept(const PendingRecordWrite &written)
{
    if (written.kept)
        return;
    const QString sentence = u"The record of a recording waiting to upload could not be written."_s;
    if (written.refusedByDisk)
        throw PendingCaptureStoreError::refusedByDisk(sentence);
    throw PendingCaptureStoreError(sentence);
}

QByteArray recordBytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

PendingCaptureStore::PendingCaptureStore(QString directory)
    : m_directory(std::move(directory))
    , m_line(std::make_shared<PendingCaptureWriteLine>())
{
}

PendingCaptureStore::~PendingCaptureStore()
{
    m_line->storeGone = true;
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

QCoro::Task<PendingCapture> PendingCaptureStore::adopt(QString audioPath, PendingCapture capture) const
{
    PendingCapture stored = std::move(capture);
    stored.audioFileName = audioFileNameFor(stored.id, audioPath);
    const QString destination = QDir(m_directory).filePath(stored.audioFileName);
    const Json json = stored.toJson(storeOptions());
    const quint64 ticket = m_line->next;
    QCoro::Task<PendingRecordWrite> moving =
        inTurn(m_line, [directory = m_directory, audioPath, destination, record = recordPath(stored.id),
                        bytes = recordBytes(json), refused = m_recordWritesRefused] {
            ensureFolder(directory);
            // A recording that already is its own destination stays where it is.
            const bool alreadyInPlace = QFileInfo(audioPath).absoluteFilePath() == QFileInfo(destination).absoluteFilePath();
            if (!alreadyInPlace) {
                if (QFileInfo::exists(destination) && !QFile::remove(destination))
                    throw PendingCaptureStoreError(u"An old recording in the upload folder could not be replaced."_s);
                if (!QFile::rename(audioPath, destination))
                    throw PendingCaptureStoreError(u"The recording could not be moved into the upload folder."_s);
            }
            const PendingRecordWrite written = writeRecord(record, bytes, refused);
            // Never leave a recording half-moved into the store.
            if (!written.kept && !alreadyInPlace && !QFileInfo::exists(audioPath) && QFileInfo::exists(destination))
                QFile::rename(destination, audioPath);
            return written;
        });
    co_await keepWhenWritten(std::move(moving), json, stored.id, ticket);
    co_return stored;
}

QCoro::Task<> PendingCaptureStore::save(PendingCapture capture) const
{
    const Json json = capture.toJson(storeOptions());
    const quint64 ticket = m_line->next;
    QCoro::Task<PendingRecordWrite> writing =
        inTurn(m_line, [directory = m_directory, record = recordPath(capture.id), bytes = recordBytes(json),
                        refused = m_recordWritesRefused] {
            ensureFolder(directory);
            return writeRecord(record, bytes, refused);
        });
    co_await keepWhenWritten(std::move(writing), json, capture.id, ticket);
}

QCoro::Task<> PendingCaptureStore::keepWhenWritten(QCoro::Task<PendingRecordWrite> writing, Json json, QUuid id,
                                                   quint64 ticket) const
{
    // A store destroyed meanwhile still tells its caller whether the disk kept the record.
    const std::shared_ptr<PendingCaptureWriteLine> line = m_line;
    const PendingRecordWrite written = co_await std::move(writing);
    if (line->storeGone)
        throwWhenNotKept(written);
    else
        settle(written, json, id, ticket);
}

void PendingCaptureStore::settle(const PendingRecordWrite &written, const Json &json, const QUuid &id, quint64 ticket) const
{
    if (!written.kept && m_notices)
        m_notices->notKept(DiskWriteNotices::waitingRecordings);
    throwWhenNotKept(written);
    if (m_notices)
        m_notices->kept(DiskWriteNotices::waitingRecordings);
    // A remove asked after this write keeps the record out of the lists; its step unlinks the file.
    if (const auto removed = m_removedAt.constFind(id); removed != m_removedAt.cend() && *removed > ticket)
        return;
    // Kept as a reader of the file would see it (dates to whole seconds); the file is written either way.
    try {
        remember(PendingCapture::fromJson(json, storeOptions()));
    } catch (const std::exception &) {
        reload();
    }
}

bool PendingCaptureStore::hasStepsUnderWay() const
{
    return m_line->busy;
}

QCoro::Task<> PendingCaptureStore::settled() const
{
    co_await inTurn(m_line, [] {});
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
        const QString baseName = name.chopped(5);
        const std::optional<QUuid> id = parseUuidText(baseName);
        if (id && m_line->removing.contains(*id))
            continue;
        if (std::optional<PendingCapture> capture = readRecord(dir.filePath(name), options)) {
            read.records.append(std::move(*capture));
            continue;
        }
        // Foreign ".json" files stay invisible; a damaged record of ours is listed for the user.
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
    forget(id);
    m_removedAt.insert(id, m_line->next);
    fireAndForget(unlinkInTurn(m_line, id, [directory = m_directory, record = recordPath(id), id] {
                      // The audio goes only when the record on disk names it: never on what memory says alone.
                      const std::optional<PendingCapture> onDisk = readRecord(record, storeOptions());
                      // Only a plain name inside the folder is deleted, whatever a damaged record says.
                      if (onDisk && onDisk->id == id && isPlainFileName(onDisk->audioFileName))
                          QFile::remove(QDir(directory).filePath(onDisk->audioFileName));
                      QFile::remove(record);
                  }),
                  u"PendingCaptureStore.remove"_s);
}

void PendingCaptureStore::discardUnreadable(const QUuid &id) const
{
    for (const UnreadablePendingRecord &record : contents().unreadable) {
        if (record.id != id)
            continue;
        QStringList names;
        if (isPlainFileName(record.audioFileName))
            names.append(record.audioFileName);
        if (isPlainFileName(record.recordFileName))
            names.append(record.recordFileName);
        forget(id);
        m_removedAt.insert(id, m_line->next);
        fireAndForget(unlinkInTurn(m_line, id, [directory = m_directory, names] {
                          for (const QString &name : names)
                              QFile::remove(QDir(directory).filePath(name));
                      }),
                      u"PendingCaptureStore.discard"_s);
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
