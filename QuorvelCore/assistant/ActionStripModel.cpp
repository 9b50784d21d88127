/*
 * Builds the strip from a list of actions: it drops those of unknown kind, sorts the rest, phrases
 * each one and lets placementOf route it to the done lines, the card or nowhere. Sorting comes
 * before routing, so done lines and card items both come out in creation order. Nothing is kept
 * between calls.
 */
#include "assistant/ActionStripModel.h"

#include "assistant/Phrasing.h"
#include "support/UuidText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using LineState = ActionStripModel::DoneLine::State;

// Where a status puts an action: a done line (in `state`), the card, or nowhere.
enum class Placement { line, card, none };

// Writes `state` only when it returns `line`; for the card or nowhere the caller's value stays.
// The switch has no default, so a compiler that checks enum switches can point out a newly added
// status.
Placement placementOf(const TuvoAction &action, LineState &state)
{
    switch (action.status) {
    case TuvoActionStatus::proposed: return Placement::card;
    case TuvoActionStatus::running: state = LineState::working; return Placement::line;
    case TuvoActionStatus::done: state = LineState::done; return Placement::line;
    case TuvoActionStatus::undoing: state = LineState::undoing; return Placement::line;
    case TuvoActionStatus::undone: state = LineState::undone; return Placement::line;
    case TuvoActionStatus::failed: state = LineState::failed; return Placement::line;
    case TuvoActionStatus::missed: state = LineState::missed; return Placement::line;
    case TuvoActionStatus::skipped:
        if (!action.isAmbiguous())
            return Placement::none;
        state = LineState::ambiguous;
        return Placement::line;
    case TuvoActionStatus::unknown: return Placement::none;
    }
    return Placement::none;
}

bool createdBefore(const TuvoAction &a, const TuvoAction &b)
{
    // No creation time sorts before every real one.
    if (a.createdAt.has_value() != b.createdAt.has_value())
        return !a.createdAt.has_value();
    // Here either both times exist or neither does, so testing `a` alone is enough before reading
    // `b`.
    if (a.createdAt && *a.createdAt != *b.createdAt)
        return *a.createdAt < *b.createdAt;
    // Without this last step, actions created at the same moment would keep the order of the input
    // list.
    return upperText(a.id) < upperText(b.id);
}

} // namespace

QString ActionStripModel::PendingCard::title() const
{
    // An empty card would read "0 things", but build() never makes one.
    if (items.size() == 1)
        return u"Tuvo wants to do 1 thing"_s;
    return u"Tuvo wants to do %1 things"_s.arg(items.size());
}

QList<QUuid> ActionStripModel::PendingCard::ids() const
{
    QList<QUuid> result;
    result.reserve(items.size());
    for (const PendingItem &item : items)
        result.append(item.id);
    return result;
}

ActionStripModel ActionStripModel::build(const QList<TuvoAction> &actions, const QHash<QUuid, JournalTask> &tasksById,
                                         const QDateTime &now, const QString &zoneId, const QLocale &locale)
{
    const Phrasing phrasing{tasksById, now, zoneId, locale};
    QList<TuvoAction> known;
    known.reserve(actions.size());
    for (const TuvoAction &action : actions) {
        if (action.kind != TuvoActionKind::unknown)
            known.append(action);
    }
    std::stable_sort(known.begin(), known.end(), createdBefore);

    ActionStripModel model;
    QList<PendingItem> items;
    for (const TuvoAction &action : std::as_const(known)) {
        const QString sentence = phrasing.text(action);
        // Only a starting value: placementOf sets it before a line is built, and the card branch
        // does not read it.
        LineState state = LineState::done;
        switch (placementOf(action, state)) {
        case Placement::card: items.append(PendingItem{action.id, action.kind, sentence, action.triggerQuote}); break;
        case Placement::line:
            // Undo needs both a done line and an action that still allows it at `now`; the flag
            // does not update itself, so a later moment needs a new build. Only a missed line can
            // be dismissed, and a failed one gets neither flag.
            model.doneLines.append(DoneLine{action.id, action.kind, action.taskId(), sentence, action.triggerQuote, state,
                                            state == LineState::done && action.canUndo(now),
                                            state == LineState::missed});
            break;
        case Placement::none: break;
        }
    }
    // Leaves the optional unset instead of storing an empty card, because isEmpty() tests only
    // whether a card exists.
    if (!items.isEmpty())
        model.pending = PendingCard{items};
    return model;
}

QString ActionStripModel::text(const TuvoAction &action, const QHash<QUuid, JournalTask> &tasksById,
                               const QDateTime &now, const QString &zoneId, const QLocale &locale)
{
    return Phrasing{tasksById, now, zoneId, locale}.text(action);
}

} // namespace quorvel
