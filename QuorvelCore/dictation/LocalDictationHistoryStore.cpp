#include "dictation/LocalDictationHistoryStore.h"

#include "dictation/DictationMerging.h"

#include "support/Clock.h"
#include "support/DamagedFile.h"
#include "support/DateCoding.h"
#include "support/Logger.h"
#include "support/StoredFile.h"

#include <nlohmann/json.hpp>

#include "gateway/SupabaseService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

class LocalDictationHistoryStore::Writer : public LatestFileWriter
{
};

LocalDictationHistoryStore::LocalDictationHistoryStore(QString folder, Clock &clock, AccountSource account)
    : m_folder(std::move(folder))
    , m_clock(clock)
    , m_account(std::move(account))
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
                                                     Clock::system(), [] { return SupabaseService::shared().currentUserId(); });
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
    return setDamagedFileAside(path, corruptSuffix).has_value();
}

QString LocalDictationHistoryStore::ownerOf(const QUuid &userId)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(userId.toString(QUuid::WithoutBraces).toLower().toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> LocalDictationHistoryStore::currentOwner() const
{
    if (!m_account)
        return QString();
    const std::optional<QUuid> user = m_account();
    if (!user || user->isNull())
        return std::nullopt;
    return ownerOf(*user);
}

QList<DictationRecord> LocalDictationHistoryStore::load()
{
    const std::optional<QString> owner = currentOwner();
    // Signed out: nobody's words are shown, and the file stays for its owner.
    if (!owner)
        return {};
    if (m_cache && m_cacheOwner == *owner)
        return *m_cache;
    m_cacheOwner = *owner;
    m_cache = read(*owner);
    return *m_cache;
}

QList<DictationRecord> LocalDictationHistoryStore::read(const QString &owner)
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return {};
    const QFileInfo info(*path);
    if (!info.exists() && !info.isSymLink())
        return {};

    QFile file(*path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // Left in place, the next append would replace what may be the whole history.
        const bool movedAside = setAside(*path);
        m_writesBlocked = !movedAside;
        historyLog().warning(u"⚠️", movedAside ? QStringLiteral("The history file could not be read; it was set aside.")
                                               : QStringLiteral("The history file could not be read nor set aside; it is left untouched."));
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QList<DictationRecord> decoded;
    bool ownerRecorded = false;
    try {
        const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        const Json *list = &document;
        if (document.is_object()) {
            const auto account = document.find("account");
            const auto records = document.find("records");
            if (account == document.end() || !account->is_string() || records == document.end())
                throw std::runtime_error("not a history");
            if (QString::fromStdString(account->get<std::string>()) != owner) {
                // Another account's words: never shown here, and gone before this account writes its own.
                historyLog().info(u"🧹", QStringLiteral("The history of another account was discarded."));
                m_writesBlocked = false;
                m_writer->submit({*path, std::nullopt});
                return {};
            }
            ownerRecorded = true;
            list = &*records;
        }
        if (!list->is_array())
            throw std::runtime_error("not an array");
        decoded = decodeJsonValue<QList<DictationRecord>>(*list, fileOptions());
    } catch (const std::exception &) {
        setAside(*path);
        historyLog().warning(u"⚠️", QStringLiteral("The history file was damaged; it was set aside."));
        return {};
    }

    QList<DictationRecord> merged = LocalDictationHistory::merged(decoded, {}, m_clock.now(), true);
    const bool pruned = merged.size() != decoded.size();
    // A file from before owners were recorded is claimed by the first account to read it.
    if (pruned || (!ownerRecorded && !owner.isEmpty()))
        save(merged);
    return merged;
}

QByteArray LocalDictationHistoryStore::encode(const QList<DictationRecord> &records, const QString &owner)
{
    const Json list = encodeJsonValue(records, fileOptions());
    if (owner.isEmpty())
        return QByteArray::fromStdString(list.dump());
    Json document = Json::object();
    document["account"] = owner.toStdString();
    document["records"] = list;
    return QByteArray::fromStdString(document.dump());
}

void LocalDictationHistoryStore::save(const QList<DictationRecord> &records)
{
    if (m_writesBlocked)
        return;
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    // Only for the account the list was read for; signed out, nothing is written.
    const std::optional<QString> owner = currentOwner();
    if (!owner || *owner != m_cacheOwner)
        return;
    QByteArray bytes;
    try {
        bytes = encode(records, *owner);
    } catch (const std::exception &) {
        return;
    }
    m_writer->submit({*path, std::move(bytes)});
}

void LocalDictationHistoryStore::append(const DictationRecord &record)
{
    if (!currentOwner())
        return;
    const QList<DictationRecord> loaded = load();
    m_cache = LocalDictationHistory::merged(loaded, {record}, m_clock.now(), true);
    save(*m_cache);
}

void LocalDictationHistoryStore::remove(const QUuid &id)
{
    if (!currentOwner())
        return;
    QList<DictationRecord> kept = load();
    kept.removeIf([&id](const DictationRecord &record) { return record.id == id; });
    m_cache = kept;
    save(kept);
}

void LocalDictationHistoryStore::setCache(QList<DictationRecord> records)
{
    m_cache = std::move(records);
    m_cacheOwner = currentOwner().value_or(QString());
}

void LocalDictationHistoryStore::clearAll()
{
    m_cache = QList<DictationRecord>();
    m_cacheOwner = currentOwner().value_or(QString());
    if (const std::optional<QString> path = fileURL()) {
        // The user asked for the history to go, an unreadable file included.
        m_writesBlocked = false;
        m_writer->submit({*path, std::nullopt});
    }
}

} // namespace quorvel
