/*
 * Merges a server copy of the note into the page without losing newer text the page has saved.
 * `adoptServerEntry` starts from the incoming copy, settles title, body and extras in turn, and
 * sets the result on the page once at the end. Saves reported through the two record methods go
 * into `m_landedExtras`, which the next merge consults.
 */
#include "ChatDetailServerCopies.h"

#include "ChatDetailViewModel.h"

namespace quorvel {

namespace {

bool isEditableText(EntrySourceType source)
{
    return source == EntrySourceType::text || source == EntrySourceType::claude;
}

} // namespace

ChatDetailServerCopies::ChatDetailServerCopies(ChatDetailViewModel &page, const JournalEntry &entry)
    : m_page(page)
    , m_landedExtras(entry)
{
}

void ChatDetailServerCopies::adoptServerEntry(const JournalEntry &incoming)
{
    ChatDetailViewModel &page = m_page;
    ChatDetailAutosave &autosave = page.m_autosave;
    // A different note replaces the entry whole; the autosave state belongs to the old one and is
    // not consulted.
    if (incoming.id != page.m_entry.id) {
        page.setEntry(incoming);
        return;
    }
    JournalEntry adopted = incoming;

    // A stale server title never overwrites a title this page saved.
    const QString incomingTitle = incoming.title.value_or(QString());
    const QString local = autosave.localTitle();
    // If the page saved "Trip" and the copy is not adopted, the draft stays and the merged entry
    // carries "Trip". With nothing saved, the entry keeps the incoming title while the draft is
    // still left alone.
    if (autosave.m_titleAutosave.decideIncoming(incomingTitle, local) == AutosaveField<QString>::IncomingDecision::adopt)
        page.setTitleDraft(incomingTitle);
    else if (!autosave.m_titleAutosave.saved().isEmpty())
        adopted.title = autosave.m_titleAutosave.saved();

    if (isEditableText(incoming.sourceType)) {
        // When the copy is not adopted, the entry takes the last saved body, not the unsaved text
        // in the editor.
        if (autosave.m_bodyAutosave.decideIncoming(incoming.rawContent, autosave.m_bodyMarkdown)
            == AutosaveField<QString>::IncomingDecision::adopt)
            page.setBodyMarkdown(incoming.rawContent);
        else if (autosave.m_bodyAutosave.saved() != incoming.rawContent)
            adopted = ChatDetailAutosave::applyingBody(std::move(adopted), autosave.m_bodyAutosave.saved());
    } else {
        // Not edited in place: the server's text always wins.
        page.setBodyMarkdown(incoming.rawContent);
        // A fresh field is started from the server's text, dropping the history of the previous
        // one.
        autosave.m_bodyAutosave = AutosaveField<QString>(incoming.rawContent, ChatDetailAutosave::historyLimit);
    }

    page.extraDrafts().adoptServerArtifacts(adopted, incoming);
    // Compares with the page's present entry, so it must run before `setEntry` replaces that
    // entry.
    m_landedExtras.reconcile(adopted, page.m_entry);
    page.setEntry(std::move(adopted));
}

void ChatDetailServerCopies::recordLanded(const EntryArtifactWrite &write)
{
    m_landedExtras.recordSaved(write);
}

void ChatDetailServerCopies::recordListenLanded(const JournalEntry &entry)
{
    m_landedExtras.recordListenSaved(entry);
}

} // namespace quorvel
