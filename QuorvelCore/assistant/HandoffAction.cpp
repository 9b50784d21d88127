/*
 * Answers two questions about hand-off actions without changing them: which finished one is
 * newest, returned as a copy, and whether one is marked as reviewed.
 */
#include "assistant/HandoffAction.h"

#include "assistant/TuvoAction.h"

namespace quorvel::HandoffAction {

std::optional<TuvoAction> latestDoneHandoff(const QList<TuvoAction> &actions)
{
    const auto timeOf = [](const TuvoAction &action) -> QDateTime {
        if (action.updatedAt)
            return *action.updatedAt;
        if (action.createdAt)
            return *action.createdAt;
        // An invalid date stands for "undated" in the comparison below.
        return {};
    };
    std::optional<TuvoAction> pick;
    for (const TuvoAction &action : actions) {
        if (action.kind != TuvoActionKind::handoffAI || action.status != TuvoActionStatus::done)
            continue;
        if (!pick) {
            pick = action;
            continue;
        }
        const QDateTime current = timeOf(*pick);
        const QDateTime candidate = timeOf(action);
        // An undated action is the distant past: it loses to any dated one.
        const bool earlier = candidate.isValid() && (!current.isValid() || current < candidate);
        // The comparison is strict, so ties keep the earlier pick: of 10:00, 12:00 and 12:00 the
        // second action wins, and of two undated ones the first.
        if (earlier)
            pick = action;
    }
    return pick;
}

bool isReviewedByUser(const TuvoAction &action)
{
    if (action.kind != TuvoActionKind::handoffAI || !action.result || !action.result->is_object())
        return false;
    // The type is checked before get<bool>(), which throws on other JSON types; the text "true" or
    // the number 1 therefore counts as not reviewed.
    const auto it = action.result->find("reviewed_by_user");
    return it != action.result->end() && it->is_boolean() && it->get<bool>();
}

} // namespace quorvel::HandoffAction
