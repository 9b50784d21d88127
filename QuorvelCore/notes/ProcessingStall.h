#pragma once

#include "notes/EntryFailure.h"
#include "notes/JournalEntry.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <optional>

namespace quorvel {

// A note still in processing long after processing usually ends (under a minute): the backend has dropped it.
// Its rows then rest in a still state that says so and offers the failed note's Retry. The bound runs from the
// later of the note's timestamp and its last change (a retry writes that), so a note sent back starts anew.
namespace ProcessingStall {

constexpr std::chrono::minutes bound{10};

// When a note in progress counts as stalled; nothing for a note that is not in progress.
std::optional<QDateTime> stalledAt(const JournalEntry &entry);
bool isStalled(const JournalEntry &entry, const QDateTime &now);
// Whether `entries` hold notes in progress and every one of them is stalled: a list re-reads those now and then,
// not every few seconds for as long as it is open.
bool onlyStalledInProgress(const QList<JournalEntry> &entries, const QDateTime &now);
// The route a stalled note is tried again by: the one it would take had its processing failed.
std::optional<EntryRetryRoute> retryRoute(const JournalEntry &entry);

// "Still processing after 10 minutes."
QString headline();
// What to do: Retry where the note has a way to be sent again, else delete it; from the row's own actions (the
// notes list's), from the Notes page (the dashboard's row has no actions), or, from the note's own page (which
// the Notes page itself may hold, beside the list), from its row in the list of notes.
QString remedy(const JournalEntry &entry);
QString remedyOnTheNotesPage(const JournalEntry &entry);
QString remedyFromItsPage(const JournalEntry &entry);
// The still symbol that stands where the spinner turned.
QString symbolName();

} // namespace ProcessingStall

} // namespace quorvel
