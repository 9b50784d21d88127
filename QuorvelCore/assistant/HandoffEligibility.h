#pragma once

namespace quorvel {

struct JournalEntry;

// Which notes the owner can hand to a coding agent, and which can be copied as a prompt.
namespace HandoffEligibility {

// A saved web link: a shared page, or a note whose text names the page it came from.
bool isLinkNote(const JournalEntry &entry);
// The owner's own settled note that is neither a meeting nor a saved link; a typed note needs an AI
// summary (not trimmed: one space counts).
bool canOfferBrief(const JournalEntry &entry, bool isOwner);
// The owner's own meeting or saved link that has text to put in the prompt, settled or not.
bool canCopyAsPrompt(const JournalEntry &entry, bool isOwner);

} // namespace HandoffEligibility

} // namespace quorvel
