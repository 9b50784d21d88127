#include "dictation/LocalDictationHistoryStore.h"

#include "dictation/DictationMerging.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/Logger.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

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

} // namespace

LocalDictationHistoryStore::LocalDictationHistoryStore(QString folder, Clock &clock)
    : m_folder(std::move(folder))
    , m_clock(clock)
{
}

LocalDictationHistoryStore &LocalDictationHistoryStore::shared()
{
    static LocalDictationHistoryStore *const instance = [] {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return new LocalDictationHistoryStore(data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Quorvel")),
                                              Clock::system());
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
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(userOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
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
        if (QFile::remove(*path))
            m_writesBlocked = false;
    }
}

} // namespace quorvel
