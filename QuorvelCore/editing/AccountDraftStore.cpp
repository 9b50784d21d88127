/*
 * Holds the signed-in account's values as one JSON object in memory and mirrors it to that
 * account's file. Reads and changes go through values(), which asks the account source who is
 * signed in and reloads when the answer differs from the last load. A change then calls write(),
 * which hands the whole object to the background writer. The object, the account it was loaded for
 * and the write block belong together, so values() has to run before write(): otherwise one
 * account's words could go to another's path.
 */
#include "editing/AccountDraftStore.h"

#include "gateway/SupabaseService.h"
#include "support/DamagedFile.h"
#include "support/DiskWriteNotices.h"
#include "support/Logger.h"
#include "support/StoredFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &draftLog()
{
    static const Logger log(u"LocalDrafts"_s);
    return log;
}

// The id is lower-cased and stripped of braces before hashing, so one account gives one name of 64
// hex digits. Another form of the id would give another name, and drafts already on disk would no
// longer be found.
QString ownerOf(const QUuid &userId)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(userId.toString(QUuid::WithoutBraces).toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// Each call builds a new store, so the callers keep the result in a function-local static. Two
// stores with the same name would each rewrite the same file whole from their own copy.
AccountDraftStore &sharedStore(const QString &name, const QString &what)
{
    auto *store = new AccountDraftStore(AccountDraftStore::appDataFolder(), name,
                                        [] { return SupabaseService::shared().currentUserId(); });
    store->tellWhenNotKept(DiskWriteNotices::shared(), what);
    // Never released: the last change reaches the disk before the app ends.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [store] { store->waitForWrites(); });
    return *store;
}

} // namespace

AccountDraftStore::AccountDraftStore(QString folder, QString name, AccountSource account, Clock *clock)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_account(std::move(account))
    , m_writer(std::make_unique<LatestFileWriter>(clock))
{
}

// The callback holds `notices` by reference, so that object has to live as long as the writer can
// report; `what` is moved into the callback.
void AccountDraftStore::tellWhenNotKept(DiskWriteNotices &notices, QString what)
{
    m_writer->setOutcome([&notices, what = std::move(what)](bool allKept) {
        if (allKept)
            notices.kept(what);
        else
            notices.notKept(what);
    });
}

// Defined here because the header only declares LatestFileWriter, and std::unique_ptr needs the
// complete type to delete it.
AccountDraftStore::~AccountDraftStore() = default;

AccountDraftStore &AccountDraftStore::composerDrafts()
{
    static AccountDraftStore &store = sharedStore(u"composer-drafts"_s, DiskWriteNotices::drafts);
    return store;
}

AccountDraftStore &AccountDraftStore::owedEdits()
{
    static AccountDraftStore &store = sharedStore(u"owed-edits"_s, DiskWriteNotices::unsavedEdits);
    return store;
}

QString AccountDraftStore::appDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(u"Quorvel"_s);
}

std::optional<QUuid> AccountDraftStore::account() const
{
    std::optional<QUuid> user = m_account ? m_account() : std::nullopt;
    // A null id counts as signed out, so it never gets a file of its own.
    if (user && user->isNull())
        return std::nullopt;
    return user;
}

std::optional<QString> AccountDraftStore::filePath() const
{
    const std::optional<QUuid> user = account();
    if (m_folder.isEmpty() || !user)
        return std::nullopt;
    return QDir(m_folder).filePath(m_name + u'-' + ownerOf(*user) + u".json"_s);
}

void AccountDraftStore::waitForWrites() const
{
    m_writer->wait();
}

// Null only while signed out. The pointer leads to m_values itself, whose content is replaced when
// another account is loaded, so callers use it at once and don't keep it.
Json *AccountDraftStore::values()
{
    const std::optional<QUuid> user = account();
    if (!user)
        return nullptr;
    // Signing out does not reset m_loadedFor, so the same account coming back finds its values in
    // memory without a new read.
    if (m_loadedFor == user)
        return &m_values;
    // Marked as loaded before the file is read, so a failed read is not repeated on each call.
    // Emptying the object and lifting the block keep the previous account's state out of this one.
    m_loadedFor = user;
    m_values = Json::object();
    m_writesBlocked = false;
    const std::optional<QString> path = filePath();
    if (!path)
        return &m_values;
    // This account's values asked to be written earlier in the run and not on disk yet (being written, or
    // refused by a full disk) are what its file will hold: taken as they are, without waiting for the writer.
    if (const std::optional<std::optional<QByteArray>> unsettled = m_writer->unsettled(*path)) {
        // The outer optional says whether a write is unsettled, the inner one what it holds. An
        // inner none is what write() submits for an empty object, so it is read back as one.
        const std::optional<Json> decoded = *unsettled ? tryParseJson(**unsettled) : std::optional<Json>(Json::object());
        if (decoded && decoded->is_object())
            m_values = *decoded;
        return &m_values;
    }
    const QFileInfo info(*path);
    // exists() follows links and is false for a link whose target is gone. The second test sends
    // such a link on to be set aside instead of taking it for an account with no file yet.
    if (!info.exists() && !info.isSymLink())
        return &m_values;
    QFile file(*path);
    bool readable = info.isFile() && file.open(QIODevice::ReadOnly);
    const QByteArray bytes = readable ? file.readAll() : QByteArray();
    if (readable) {
        const std::optional<Json> decoded = tryParseJson(bytes);
        if (decoded && decoded->is_object()) {
            m_values = *decoded;
            return &m_values;
        }
    }
    // Closed before the move, since some platforms refuse to rename an open file.
    file.close();
    const bool movedAside = setDamagedFileAside(*path, u".corrupt").has_value();
    // The block lasts until another account is loaded; until then changes are kept in memory only.
    m_writesBlocked = !movedAside;
    draftLog().warning(u"⚠️"_s, movedAside ? u"The file "_s + QFileInfo(*path).fileName() + u" was damaged; it was set aside."_s
                                          : u"The file "_s + QFileInfo(*path).fileName()
                                                + u" was damaged and could not be set aside; it is left untouched."_s);
    return &m_values;
}

std::optional<Json> AccountDraftStore::value(const QString &key)
{
    Json *all = values();
    if (!all)
        return std::nullopt;
    const auto found = all->find(key.toStdString());
    if (found == all->end())
        return std::nullopt;
    return *found;
}

void AccountDraftStore::setValue(const QString &key, Json value)
{
    Json *all = values();
    if (!all)
        return;
    (*all)[key.toStdString()] = std::move(value);
    write();
}

void AccountDraftStore::remove(const QString &key)
{
    Json *all = values();
    // Removing a key that is not there ends here, without a rewrite of the file.
    if (!all || !all->contains(key.toStdString()))
        return;
    all->erase(key.toStdString());
    write();
}

QStringList AccountDraftStore::keys()
{
    QStringList names;
    if (Json *all = values()) {
        for (auto it = all->begin(); it != all->end(); ++it)
            names.append(QString::fromStdString(it.key()));
    }
    return names;
}

void AccountDraftStore::clear()
{
    Json *all = values();
    if (!all)
        return;
    *all = Json::object();
    write();
}

void AccountDraftStore::write()
{
    const std::optional<QString> path = filePath();
    if (!path || m_writesBlocked || !StoredFile::ensureFolder(m_folder))
        return;
    // An empty object is submitted as no content rather than as "{}", which is how clear() and the
    // removal of the last key do away with the file.
    if (m_values.empty())
        m_writer->submit({*path, std::nullopt});
    else
        m_writer->submit({*path, QByteArray::fromStdString(m_values.dump())});
}

} // namespace quorvel
