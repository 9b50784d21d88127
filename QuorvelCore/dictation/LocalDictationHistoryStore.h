#pragma once

#include "dictation/DictationRecord.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;

// This computer's own copy of the finished dictations and polishes: "dictation-history.json" in the app's
// data folder, read once per run, rewritten whole (atomically, user-only) after every change, pruned to
// 30 days and 500 records. A file that cannot be read or decoded is set aside as "….corrupt" instead of
// being replaced. Lives on the UI thread; the list is merged and encoded there, while the durable write
// (which waits for the disk) runs on a worker of its own, newest content last. No failure is reported.
// With an account to follow, the file records whose words it holds (a hash of the user id): another
// account that signs in finds it discarded, nobody signed in sees nothing and changes nothing, and a file
// written before it named an owner becomes the first account's.
class LocalDictationHistoryStore
{
public:
    static constexpr auto fileName = u"dictation-history.json";
    static constexpr auto corruptSuffix = u".corrupt";
    // The signed-in user, none while signed out.
    using AccountSource = std::function<std::optional<QUuid>()>;

    // `folder` is the app's data folder ("…/Quorvel"); empty when it cannot be resolved. Without an
    // account source the file is nobody's and holds the bare list.
    LocalDictationHistoryStore(QString folder, Clock &clock, AccountSource account = {});
    // Waits for the file to hold the last change.
    ~LocalDictationHistoryStore();

    // Over $XDG_DATA_HOME/Quorvel and the system clock.
    static LocalDictationHistoryStore &shared();

    // Creates the folder (user-only) on each call; none without a folder.
    std::optional<QString> fileURL() const;
    // The cached list, else the file's records pruned (and written back when something was dropped).
    QList<DictationRecord> load();
    // Encodes the whole list and hands it to the writer; the cache is left as it is.
    void save(const QList<DictationRecord> &records);
    void append(const DictationRecord &record);
    // Empties the cache and has the file removed; later loads do not read the disk.
    void clearAll();
    // The loaded list without `id`, cached and written.
    void remove(const QUuid &id);
    // For callers that change the list themselves: they save the same list next.
    void setCache(QList<DictationRecord> records);

    // Returns once the writer has written (or removed) what the last change asked for.
    void waitForWrites() const;

    // The history file's bytes for a list (dates as internet date-time, whole seconds): the bare list, or
    // {"account": owner, "records": list} for an owner.
    static QByteArray encode(const QList<DictationRecord> &records, const QString &owner = {});
    // The owner recorded for a user: hex SHA-256 of the id's lower-case text.
    static QString ownerOf(const QUuid &userId);

    class Writer;

private:
    // Moves the file to "….corrupt", replacing an older one; false when it stays in place.
    bool setAside(const QString &path);
    // Whose history is to be shown now: empty for a store that follows no account; none while signed out.
    std::optional<QString> currentOwner() const;
    QList<DictationRecord> read(const QString &owner);

    QString m_folder;
    Clock &m_clock;
    AccountSource m_account;
    std::optional<QList<DictationRecord>> m_cache;
    // The owner the cache was read for.
    QString m_cacheOwner;
    // An unreadable file could not be moved aside: writing would destroy it.
    bool m_writesBlocked = false;
    std::unique_ptr<Writer> m_writer;
};

} // namespace quorvel
