/*
 * Judges a note by its ownership, source type, processing status and texts. The two offers exclude
 * each other: a brief is refused for meetings and links, while the prompt requires one of them.
 */
#include "assistant/HandoffEligibility.h"

#include "assistant/HandoffPrompt.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"

namespace quorvel {

bool HandoffEligibility::isLinkNote(const JournalEntry &entry)
{
    // Either sign is enough, so a typed note with a shared URL is a link too.
    return entry.sourceType == EntrySourceType::share || entry.sharedURL().has_value();
}

bool HandoffEligibility::canOfferBrief(const JournalEntry &entry, bool isOwner)
{
    if (!isOwner || entry.isSharedWithMe)
        return false;
    // Only typed notes are held to this; other source types pass without a summary.
    if (entry.sourceType == EntrySourceType::text && (!entry.aiSummary || entry.aiSummary->isEmpty()))
        return false;
    if (entry.sourceType == EntrySourceType::meeting)
        return false;
    if (isInProgress(entry.processingStatus) || entry.processingStatus == ProcessingStatus::failed)
        return false;
    return !isLinkNote(entry);
}

bool HandoffEligibility::canCopyAsPrompt(const JournalEntry &entry, bool isOwner)
{
    if (!isOwner || entry.isSharedWithMe)
        return false;
    if (entry.sourceType != EntrySourceType::meeting && !isLinkNote(entry))
        return false;
    return HandoffPrompt::summaryText(entry).has_value();
}

} // namespace quorvel
