#include "ChatDetailViewModel.h"

namespace quorvel {

namespace {

bool isEditableText(EntrySourceType source)
{
    return source == EntrySourceType::text || source == EntrySourceType::claude;
}

} // namespace

void ChatDetailViewModel::adoptServerEntry(const JournalEntry &incoming)
{
    if (incoming.id != m_entry.id) {
        setEntry(incoming);
        return;
    }
    JournalEntry adopted = incoming;

    // A stale server title never overwrites a title this page saved.
    const QString incomingTitle = incoming.title.value_or(QString());
    const QString local = localTitle();
    if (m_titleAutosave.decideIncoming(incomingTitle, local) == AutosaveField<QString>::IncomingDecision::adopt)
        setTitleDraft(incomingTitle);
    else if (!m_titleAutosave.saved().isEmpty())
        adopted.title = m_titleAutosave.saved();

    if (isEditableText(incoming.sourceType)) {
        if (m_bodyAutosave.decideIncoming(incoming.rawContent, m_bodyMarkdown) == AutosaveField<QString>::IncomingDecision::adopt)
            setBodyMarkdown(incoming.rawContent);
        else if (m_bodyAutosave.saved() != incoming.rawContent)
            adopted = applyingBody(std::move(adopted), m_bodyAutosave.saved());
    } else {
        // Not edited in place: the server's text always wins.
        setBodyMarkdown(incoming.rawContent);
        m_bodyAutosave = AutosaveField<QString>(incoming.rawContent, autosaveHistoryLimit);
    }

    m_extraDrafts.adoptServerArtifacts(adopted, incoming);
    m_landedExtras.reconcile(adopted, m_entry);
    setEntry(std::move(adopted));
}

} // namespace quorvel
