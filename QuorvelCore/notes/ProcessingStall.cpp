/*
 * Judges whether a note in progress has taken too long and words the advice shown for it. One
 * deadline, derived from the note's own times plus a fixed bound, underlies the stall checks, and
 * the caller supplies the current time. The advice texts differ only in where they send the user;
 * each depends on whether a retry route exists.
 */
#include "ProcessingStall.h"

#include "notes/NoteDisplay.h"

using namespace Qt::StringLiterals;

namespace quorvel::ProcessingStall {

std::optional<QDateTime> stalledAt(const JournalEntry &entry)
{
    if (!isInProgress(entry.processingStatus))
        return std::nullopt;
    QDateTime since = entry.timestamp;
    // The later valid time wins: a note stamped 10:00 and updated 10:20 counts from 10:20. A valid
    // update time also stands in for an invalid timestamp.
    if (entry.updatedAt.isValid() && (!since.isValid() || entry.updatedAt > since))
        since = entry.updatedAt;
    if (!since.isValid())
        return std::nullopt;
    return since.addSecs(std::chrono::duration_cast<std::chrono::seconds>(bound).count());
}

bool isStalled(const JournalEntry &entry, const QDateTime &now)
{
    const std::optional<QDateTime> at = stalledAt(entry);
    // A note without a deadline is never stalled; one exactly at its deadline already is.
    return at && now >= *at;
}

// True needs at least one note in progress and all such notes stalled, so an empty list gives
// false.
bool onlyStalledInProgress(const QList<JournalEntry> &entries, const QDateTime &now)
{
    bool inProgress = false;
    for (const JournalEntry &entry : entries) {
        if (!isInProgress(entry.processingStatus))
            continue;
        if (!isStalled(entry, now))
            return false;
        inProgress = true;
    }
    return inProgress;
}

std::optional<EntryRetryRoute> retryRoute(const JournalEntry &entry)
{
    // The general rule is asked about a copy posing as failed with no recorded error; the caller's
    // note keeps its status.
    JournalEntry failed = entry;
    failed.processingStatus = ProcessingStatus::failed;
    failed.lastError.reset();
    // The qualifier is needed: unqualified, the name would also find this function.
    return quorvel::retryRoute(failed);
}

QString headline()
{
    // count() is the bare number in the bound's own unit, so this wording holds only while the
    // bound is expressed in minutes.
    return u"Still processing after %1 minutes."_s.arg(bound.count());
}

QString remedy(const JournalEntry &entry)
{
    return ProcessingStall::retryRoute(entry) ? u"Choose Retry in its actions to send it again."_s
                             : u"It cannot be sent again: delete it from its actions."_s;
}

QString remedyOnTheNotesPage(const JournalEntry &entry)
{
    return ProcessingStall::retryRoute(entry) ? u"Choose Retry in its actions on the Notes page to send it again."_s
                             : u"It cannot be sent again: delete it from its actions on the Notes page."_s;
}

QString remedyFromItsPage(const JournalEntry &entry)
{
    return ProcessingStall::retryRoute(entry) ? u"Choose Retry in its row's actions in the list of notes to send it again."_s
                             : u"It cannot be sent again: delete it from its row's actions in the list of notes."_s;
}

QString symbolName()
{
    return u"clock"_s;
}

} // namespace quorvel::ProcessingStall
