#pragma once

#include "assistant/TuvoAction.h"
#include "assistant/TuvoStripState.h"
#include "notes/JournalTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What the actions popover of a note lists: the done lines, and the waiting card's title and items.
// A plain value, compared field by field, so the popover animates only real changes.
struct MacActionsStripContent
{
    struct Row
    {
        QUuid id;
        QString text;
        bool canUndo = false;
        bool canDismiss = false;
        QString symbol;
        TuvoStripState::Row::Emphasis emphasis = TuvoStripState::Row::Emphasis::normal;
        bool opensHandoff = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    // The controls after a done line's text; "changed": the task changed since the action ran.
    struct Controls
    {
        bool open = false;
        bool separator = false;
        bool undo = false;
        bool dismiss = false;

        friend bool operator==(const Controls &, const Controls &) = default;
    };

    QList<Row> done;
    std::optional<QString> cardTitle;
    QList<Row> pending;

    // The first of two actions with one id decides a waiting row's symbol.
    static MacActionsStripContent fromState(const TuvoStripState &state, const QList<TuvoAction> &actions);
    // From scratch, in the device's zone and locale.
    static MacActionsStripContent fromActions(const QList<TuvoAction> &actions, const QList<JournalTask> &tasks,
                                              const QDateTime &now);
    static Controls controls(const Row &row, bool changed);

    friend bool operator==(const MacActionsStripContent &, const MacActionsStripContent &) = default;
};

} // namespace quorvel
