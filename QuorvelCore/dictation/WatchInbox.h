#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// One recording name received from the watch and when; the ledger is a list of these, oldest first.
struct WatchRecordingLedgerEntry
{
    QString name;
    QDateTime addedAt;

    // Both keys required; "addedAt" follows the coder's date strategy.
    static WatchRecordingLedgerEntry fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const WatchRecordingLedgerEntry &, const WatchRecordingLedgerEntry &) = default;
};

// Recognises a recording the watch delivers more than once. Pure.
namespace WatchRecordingDedup {
// "rid:<id>" from the identifier or a UUID in the file name, else "created:<text>|<bytes>", else a fresh
// "uuid:<random>" that never matches.
QString canonicalKey(const std::optional<QString> &recordingId, const QString &senderFilename,
                     const std::optional<QString> &created, std::optional<qint64> byteSize);
// "watch_recording_" + the key with every scalar but letters, marks, digits and "-" replaced by "_" + ".m4a".
QString localFilename(const QString &canonicalKey);
// Drops entries as old as `maxAge` or older and any entry of `name`, appends `name`, keeps the newest `cap`.
QList<WatchRecordingLedgerEntry> prunedLedger(const QList<WatchRecordingLedgerEntry> &ledger, const QString &name,
                                              const QDateTime &now, double maxAge, qsizetype cap);
} // namespace WatchRecordingDedup

enum class WatchTaskCommandIgnoreReason { notATaskToggle, malformed, duplicateDelivery };

struct WatchTaskCommand
{
    enum class Kind { setCompletion, ignore };

    Kind kind = Kind::ignore;
    QUuid taskId;
    bool isCompleted = false;
    std::optional<WatchTaskCommandIgnoreReason> ignoreReason;

    static WatchTaskCommand setCompletion(QUuid taskId, bool isCompleted)
    {
        return WatchTaskCommand{Kind::setCompletion, taskId, isCompleted, std::nullopt};
    }
    static WatchTaskCommand ignore(WatchTaskCommandIgnoreReason reason)
    {
        return WatchTaskCommand{Kind::ignore, QUuid(), false, reason};
    }

    friend bool operator==(const WatchTaskCommand &, const WatchTaskCommand &) = default;
};

// Reads the watch's task command messages and refuses a message id it has already seen, remembering
// at most `capacity` ids (oldest forgotten first).
class WatchTaskCommandInbox
{
public:
    explicit WatchTaskCommandInbox(qsizetype capacity);

    // A message as a watch connection delivers it: {"task_toggle": {"id", "messageId"?, "isCompleted"?}}.
    WatchTaskCommand resolve(const QVariantMap &message);

    qsizetype capacity() const { return m_capacity; }
    const QStringList &order() const { return m_order; }
    const QSet<QString> &seen() const { return m_seen; }

private:
    qsizetype m_capacity;
    QStringList m_order;
    QSet<QString> m_seen;
};

QString toString(WatchTaskCommandIgnoreReason reason);

} // namespace quorvel
