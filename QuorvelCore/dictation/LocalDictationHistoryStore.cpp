#include "dictation/LocalDictationHistoryStore.h"

#include "dictation/DictationMerging.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Logger.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QMutex>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

namespace quorvel {

namespace {

constexpr QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner;

JsonOptions fileOptions()
{
    return JsonOptions::withDates(DateStrategy::internetDateTime(), UuidCase::upper);
}

const Logger &historyLog()
{
    static const Logger log(QStringLiteral("DictationHistory"));
    return log;
}

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(userOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace

// One worker that brings the file to the newest content asked for: a change that comes while an older one
// waits replaces it, so a burst of appends costs one write of the last list.
class LocalDictationHistoryStore::Writer
{
public:
    struct Job
    {
        QString path;
        // None: remove the file.
        std::optional<QByteArray> bytes;
    };

    Writer() { m_pool.setMaxThreadCount(1); }
    ~Writer() { m_pool.waitForDone(); }

    void submit(Job job)
    {
        QMutexLocker lock(&m_mutex);
        m_next = std::move(job);
        if (m_running)
            return;
        m_running = true;
        m_pool.start([this] { drain(); });
    }
    void wait() const { const_cast<QThreadPool &>(m_pool).waitForDone(); }

private:
    void drain()
    {
        for (;;) {
            std::optional<Job> job;
            {
                QMutexLocker lock(&m_mutex);
                job.swap(m_next);
                if (!job) {
                    m_running = false;
                    return;
                }
            }
            if (job->bytes)
                writeAtomically(job->path, *job->bytes);
            else
                QFile::remove(job->path);
        }
    }

    QThreadPool m_pool;
    QMutex m_mutex;
    std::optional<Job> m_next;
    bool m_running = false;
};

LocalDictationHistoryStore::LocalDictationHistoryStore(QString folder, Clock &clock)
    : m_folder(std::move(folder))
    , m_clock(clock)
    , m_writer(std::make_unique<Writer>())
{
}

LocalDictationHistoryStore::~LocalDictationHistoryStore() = default;

void LocalDictationHistoryStore::waitForWrites() const
{
    m_writer->wait();
}

LocalDictationHistoryStore &LocalDictationHistoryStore::shared()
{
    static LocalDictationHistoryStore *const instance = [] {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        auto *store = new LocalDictationHistoryStore(data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Quorvel")),
                                                     Clock::system());
        // Never released: the last change reaches the disk before the app ends.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [store] { store->waitForWrites(); });
        return store;
    }();
    return *instance;
}

std::optional<QString> LocalDictationHistoryStore::fileURL() const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    if (!QFileInfo::exists(m_folder) && QDir().mkpath(m_folder))
        QFile::setPermissions(m_folder, userOnly | QFile::ExeOwner);
    return QDir(m_folder).filePath(QString::fromUtf16(fileName));
}

bool LocalDictationHistoryStore::setAside(const QString &path)
{
    const QString aside = path + QString::fromUtf16(corruptSuffix);
    if (QFileInfo(aside).isDir())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return false;
    QFile::setPermissions(aside, userOnly);
    return true;
}

QList<DictationRecord> LocalDictationHistoryStore::load()
{
    if (m_cache)
        return *m_cache;
    m_cache = QList<DictationRecord>();
    const std::optional<QString> path = fileURL();
    if (!path)
        return *m_cache;
    const QFileInfo info(*path);
    if (!info.exists() && !info.isSymLink())
        return *m_cache;

    QFile file(*path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // Left in place, the next append would replace what may be the whole history.
        const bool movedAside = setAside(*path);
        m_writesBlocked = !movedAside;
        historyLog().warning(u"⚠️", movedAside ? QStringLiteral("The history file could not be read; it was set aside.")
                                               : QStringLiteral("The history file could not be read nor set aside; it is left untouched."));
        return *m_cache;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QList<DictationRecord> decoded;
    try {
        const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!document.is_array())
            throw std::runtime_error("not an array");
        decoded = decodeJsonValue<QList<DictationRecord>>(document, fileOptions());
    } catch (const std::exception &) {
        setAside(*path);
        historyLog().warning(u"⚠️", QStringLiteral("The history file was damaged; it was set aside."));
        return *m_cache;
    }

    QList<DictationRecord> merged = LocalDictationHistory::merged(decoded, {}, m_clock.now(), true);
    const bool pruned = merged.size() != decoded.size();
    m_cache = std::move(merged);
    if (pruned)
        save(*m_cache);
    return *m_cache;
}

QByteArray LocalDictationHistoryStore::encode(const QList<DictationRecord> &records)
{
    return QByteArray::fromStdString(encodeJsonValue(records, fileOptions()).dump());
}

void LocalDictationHistoryStore::save(const QList<DictationRecord> &records)
{
    if (m_writesBlocked)
        return;
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    QByteArray bytes;
    try {
        bytes = encode(records);
    } catch (const std::exception &) {
        return;
    }
    m_writer->submit({*path, std::move(bytes)});
}

void LocalDictationHistoryStore::append(const DictationRecord &record)
{
    const QList<DictationRecord> loaded = load();
    m_cache = LocalDictationHistory::merged(loaded, {record}, m_clock.now(), true);
    save(*m_cache);
}

void LocalDictationHistoryStore::remove(const QUuid &id)
{
    QList<DictationRecord> kept = load();
    kept.removeIf([&id](const DictationRecord &record) { return record.id == id; });
    m_cache = kept;
    save(kept);
}

void LocalDictationHistoryStore::clearAll()
{
    m_cache = QList<DictationRecord>();
    if (const std::optional<QString> path = fileURL()) {
        // The user asked for the history to go, an unreadable file included.
        m_writesBlocked = false;
        m_writer->submit({*path, std::nullopt});
    }
}

} // namespace quorvel
