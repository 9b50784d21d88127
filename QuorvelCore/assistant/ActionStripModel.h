#pragma once

#include "assistant/TuvoAction.h"
#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A note's assistant actions as its strip shows them: chronological done lines and at most one card of
// proposals waiting for approval, each with its finished sentence. A plain value, built in one pass.
struct ActionStripModel
{
    struct DoneLine
    {
        enum class State { working, done, undoing, undone, failed, missed, ambiguous };

        QUuid id;
        TuvoActionKind kind = TuvoActionKind::unknown;
        std::optional<QUuid> taskId;
        QString text;
        std::optional<QString> triggerQuote;
        State state = State::done;
        bool canUndo = false;
        bool canDismiss = false;

        friend bool operator==(const DoneLine &, const DoneLine &) = default;
    };

    struct PendingItem
    {
        QUuid id;
        TuvoActionKind kind = TuvoActionKind::unknown;
        QString text;
        std::optional<QString> triggerQuote;

        friend bool operator==(const PendingItem &, const PendingItem &) = default;
    };

    struct PendingCard
    {
        QList<PendingItem> items;

        // "Tuvo wants to do 1 thing", "Tuvo wants to do 3 things".
        QString title() const;
        QList<QUuid> ids() const;

        friend bool operator==(const PendingCard &, const PendingCard &) = default;
    };

    QList<DoneLine> doneLines;
    std::optional<PendingCard> pending;

    // Actions of unknown kind or status, and plain skips, are left out; the rest are ordered by creation
    // (none first), then by upper-case id text. Days and times are phrased in `zoneId` for `locale`.
    static ActionStripModel build(const QList<TuvoAction> &actions, const QHash<QUuid, JournalTask> &tasksById,
                                  const QDateTime &now, const QString &zoneId, const QLocale &locale);
    // The sentence of one action, whatever its kind or status.
    static QString text(const TuvoAction &action, const QHash<QUuid, JournalTask> &tasksById, const QDateTime &now,
                        const QString &zoneId, const QLocale &locale);

    bool isEmpty() const { return doneLines.isEmpty() && !pending; }

    friend bool operator==(const ActionStripModel &, const ActionStripModel &) = default;
};

} // namespace quorvel
