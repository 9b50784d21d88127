#pragma once

#include <QtCore/QList>

#include <optional>

namespace quorvel {

struct TuvoAction;

// Reading a note's hand-off actions.
namespace HandoffAction {

// The newest "handoff.ai" action that is done, timed by its update (else its creation); among equal
// times the first in the list.
std::optional<TuvoAction> latestDoneHandoff(const QList<TuvoAction> &actions);

// A hand-off whose result carries "reviewed_by_user" as the JSON boolean true.
bool isReviewedByUser(const TuvoAction &action);

} // namespace HandoffAction

} // namespace quorvel
