#pragma once

#include "editing/LandedExtras.h"
#include "notes/JournalEntry.h"

namespace quorvel {

class ChatDetailViewModel;
struct EntryArtifactWrite;

// Fresh copies of one note page's note, from the notes list, the page's own reads or a demo. Holds what
// the page has seen land of the note's audio summary and translations. Called by the page's state and by
// the rest of the page model when an extra lands. Titles, text and extras the page saved or is editing
// are kept over a copy that lags behind them, news from elsewhere is taken; a copy of another note
// replaces the note whole.
class ChatDetailServerCopies
{
public:
    ChatDetailServerCopies(ChatDetailViewModel &page, const JournalEntry &entry);

    void adoptServerEntry(const JournalEntry &incoming);
    // An extra this page wrote or saw written (made, translated, saved).
    void recordLanded(const EntryArtifactWrite &write);
    void recordListenLanded(const JournalEntry &entry);

private:
    ChatDetailViewModel &m_page;
    LandedExtras m_landedExtras;
};

} // namespace quorvel
