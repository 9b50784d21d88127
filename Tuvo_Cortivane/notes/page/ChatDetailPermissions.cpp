/*
 * Works out what the current user may do with the page's note and which extras are under way for
 * it. The answers are computed on each call from the present entry, user and shares, so callers
 * must ask again after a change. `canEditBody` narrows `canEdit` by source type and processing
 * state.
 */
#include "ChatDetailViewModel.h"

#include "MacExtrasInFlight.h"

#include "notes/NoteDisplay.h"
#include "sharing/ShareAccess.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

namespace quorvel {

bool ChatDetailViewModel::isOwner() const
{
    const std::optional<QUuid> user = currentUserId();
    // Without a current user the note counts as the reader's own.
    if (!user)
        return true;
    // The entry holds its owner as text, so both sides are lower-cased to keep letter case from
    // deciding ownership.
    return lowerText(*user) == lowerCased(m_entry.userId);
}

bool ChatDetailViewModel::canEdit() const
{
    return !m_autosave.isNoteGone() && ShareAccess{m_sharedWithMe()}.canEdit(m_entry.id, m_entry.userId, currentUserId());
}

std::optional<SharedEntry> ChatDetailViewModel::sharedEntry() const
{
    for (const SharedEntry &shared : m_sharedWithMe()) {
        if (shared.entryId == m_entry.id)
            return shared;
    }
    return std::nullopt;
}

bool ChatDetailViewModel::canEditBody() const
{
    // Voice, shared-link, assistant and meeting notes keep their text as captured.
    const bool typed = m_entry.sourceType == EntrySourceType::text || m_entry.sourceType == EntrySourceType::claude;
    return typed && !isInProgress(m_entry.processingStatus) && canEdit();
}

QList<ArtifactKind> ChatDetailViewModel::extrasInFlight() const
{
    return m_extrasInFlight.making().value(m_entry.id);
}

bool ChatDetailViewModel::isTranslating() const
{
    return m_extrasInFlight.isTranslating(m_entry.id);
}

} // namespace quorvel
