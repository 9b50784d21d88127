#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class DiskWriteNotices;
class LatestFileWriter;

// Words the user typed that the backend does not hold yet, kept on this computer: one JSON object of
// keys to values per account, "<name>-<owner>.json" in the app's data folder (the owner is a hash of the
// user id), user-only and rewritten whole after each change by a worker, newest content last. Another
// account never reads it; nobody signed in reads and writes nothing. A file that cannot be read or decoded
// is set aside as "….corrupt" and logged, never taken as empty and overwritten. A rewrite that cannot be
// finished (a full disk) leaves the earlier file whole; the values stay here and are written again with
// the next change and on the writer's retries. UI-thread only.
class AccountDraftStore
{
public:
    using AccountSource = std::function<std::optional<QUuid>()>;

    // `folder` is the app's data folder ("…/Quorvel"); empty keeps everything in memory. `clock` times the
    // retries of a failed write (none: the system clock).
    AccountDraftStore(QString folder, QString name, AccountSource account, Clock *clock = nullptr);
    // Waits for the file to hold the last change.
    ~AccountDraftStore();

    // The composers' unsent texts and the edits owed to the backend, over $XDG_DATA_HOME/Quorvel and the
    // shared gateway's user.
    static AccountDraftStore &composerDrafts();
    static AccountDraftStore &owedEdits();
    // $XDG_DATA_HOME/Quorvel; empty when it cannot be resolved.
    static QString appDataFolder();

    // For the signed-in account: none while signed out or when the key holds nothing.
    std::optional<Json> value(const QString &key);
    void setValue(const QString &key, Json value);
    void remove(const QString &key);
    QStringList keys();
    // Everything of the signed-in account, file included.
    void clear();
    // The account whose values are read now; none while signed out.
    std::optional<QUuid> account() const;

    // The file of the signed-in account; none without a folder or an account.
    std::optional<QString> filePath() const;
    void waitForWrites() const;
    // Says through `notices` when the file could not be rewritten, naming it `what`.
    void tellWhenNotKept(DiskWriteNotices &notices, QString what);

private:
    // The signed-in account's values, read from its file when the account changed.
    Json *values();
    void write();

    QString m_folder;
    QString m_name;
    AccountSource m_account;
    std::optional<QUuid> m_loadedFor;
    Json m_values = Json::object();
    // The file could not be read nor set aside: writing would destroy it.
    bool m_writesBlocked = false;
    std::unique_ptr<LatestFileWriter> m_writer;
};

} // namespace quorvel
