/*
 * Turns the model's done lines and pending proposals into what the strip draws. A line's state
 * picks the symbol first, and its kind only when the state has no symbol of its own; the same
 * state sets the emphasis. mentionsReminder is gathered over both rows and card, and it decides
 * whether the controller asks about notifications.
 */
#include "assistant/TuvoStripState.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using LineState = ActionStripModel::DoneLine::State;
using Emphasis = TuvoStripState::Row::Emphasis;

QString rowSymbol(const ActionStripModel::DoneLine &line)
{
    // Three states hide the kind: a failed reminder shows exclamationmark.circle, while a done one
    // falls through to bell.
    switch (line.state) {
    case LineState::failed: return u"exclamationmark.circle"_s;
    case LineState::missed: return u"bell.slash"_s;
    case LineState::ambiguous: return u"questionmark.circle"_s;
    case LineState::working:
    case LineState::done:
    case LineState::undoing:
    case LineState::undone: break;
    }
    return TuvoStripState::symbol(line.kind);
}

Emphasis emphasisOf(LineState state)
{
    switch (state) {
    case LineState::undone: return Emphasis::struck;
    case LineState::failed:
    case LineState::missed:
    case LineState::ambiguous: return Emphasis::quiet;
    case LineState::working:
    case LineState::done:
    case LineState::undoing: break;
    }
    return Emphasis::normal;
}

} // namespace

const TuvoStripState TuvoStripState::empty{};

TuvoStripState::TuvoStripState(const ActionStripModel &model)
{
    for (const ActionStripModel::DoneLine &line : model.doneLines) {
        rows.append(Row{line.id, line.kind, rowSymbol(line), line.text, emphasisOf(line.state), line.canUndo,
                        line.canDismiss});
        // A failed, missed, ambiguous, undoing or undone reminder no longer counts as in play.
        const bool reminderInPlay = line.state == LineState::working || line.state == LineState::done;
        if (line.kind == TuvoActionKind::taskRemind && reminderInPlay)
            mentionsReminder = true;
    }
    if (model.pending) {
        Card pendingCard{model.pending->title(), {}};
        for (const ActionStripModel::PendingItem &item : model.pending->items) {
            pendingCard.items.append(Item{item.id, item.text, item.triggerQuote});
            // A waiting reminder counts before it is approved, so needsNotifications() can already
            // be true for a proposal.
            if (item.kind == TuvoActionKind::taskRemind)
                mentionsReminder = true;
        }
        card = pendingCard;
    }
}

QString TuvoStripState::symbol(TuvoActionKind kind)
{
    switch (kind) {
    case TuvoActionKind::taskCreate: return u"plus.circle"_s;
    case TuvoActionKind::taskComplete: return u"checkmark.circle"_s;
    case TuvoActionKind::taskReschedule: return u"calendar"_s;
    case TuvoActionKind::taskRemind: return u"bell"_s;
    case TuvoActionKind::handoffAI: return u"paperplane"_s;
    case TuvoActionKind::unknown: return u"sparkles"_s;
    }
    // Reached only by a value outside the enumerators; it draws like unknown.
    return u"sparkles"_s;
}

} // namespace quorvel
