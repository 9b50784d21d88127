/*
 * Builds the plain value the popover lists, either from a finished strip state or from raw actions
 * and tasks, which are first run through the strip model and then take the same path. The controls
 * of a done line are worked out separately, because they also depend on whether its task has
 * changed.
 */
#include "MacActionsStripContent.h"

#include "assistant/ActionStripModel.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

namespace quorvel {

MacActionsStripContent MacActionsStripContent::fromState(const TuvoStripState &state, const QList<TuvoAction> &actions)
{
    QHash<QUuid, TuvoActionKind> kinds;
    for (const TuvoAction &action : actions) {
        // Inserting into a hash replaces the earlier value, so this check is what lets the first
        // action win.
        if (!kinds.contains(action.id))
            kinds.insert(action.id, action.kind);
    }
    MacActionsStripContent content;
    for (const TuvoStripState::Row &row : state.rows)
        content.done.append(Row{row.id, row.text, row.canUndo, row.canDismiss, row.systemImage, row.emphasis,
                                row.opensHandoff()});
    if (state.card) {
        content.cardTitle = state.card->title;
        for (const TuvoStripState::Item &item : state.card->items) {
            const auto kind = kinds.constFind(item.id);
            // A card item can have an id that is not among the actions; it then gets the symbol of
            // the unknown kind.
            const QString symbol = kind == kinds.cend() ? TuvoStripState::symbol(TuvoActionKind::unknown)
                                                        : TuvoStripState::symbol(*kind);
            content.pending.append(Row{item.id, item.text, false, false, symbol, TuvoStripState::Row::Emphasis::normal,
                                       false});
        }
    }
    return content;
}

MacActionsStripContent MacActionsStripContent::fromActions(const QList<TuvoAction> &actions,
                                                           const QList<JournalTask> &tasks, const QDateTime &now)
{
    QHash<QUuid, JournalTask> tasksById;
    for (const JournalTask &task : tasks) {
        // As with the kinds, the first task with an id is kept.
        if (!tasksById.contains(task.id))
            tasksById.insert(task.id, task);
    }
    const ActionStripModel model = ActionStripModel::build(actions, tasksById, now,
                                                           QString::fromUtf8(QTimeZone::systemTimeZoneId()), QLocale());
    return fromState(TuvoStripState(model), actions);
}

MacActionsStripContent::Controls MacActionsStripContent::controls(const Row &row, bool changed)
{
    Controls controls;
    // Undo and Dismiss exclude each other, with Undo first. A row that allows both shows Undo
    // while unchanged and Dismiss once changed.
    controls.undo = row.canUndo && !changed;
    controls.dismiss = !controls.undo && row.canDismiss;
    controls.open = row.opensHandoff;
    // The separator stands between Open and a second control, so Open alone has none.
    controls.separator = controls.open && (controls.undo || controls.dismiss);
    return controls;
}

} // namespace quorvel
