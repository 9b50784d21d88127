#include "ChatDetailViewModel.h"

#include "support/TextRules.h"

namespace quorvel {

namespace {

// The note's field holding an edited extra's text; listen has none.
std::optional<QString> *artifactTextField(JournalEntry &entry, ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        return &entry.linkedInPost;
    case ArtifactKind::email:
        return &entry.emailDraft;
    case ArtifactKind::handoff:
        return &entry.handoffBrief;
    case ArtifactKind::listen:
        return nullptr;
    }
    return nullptr;
}

std::optional<QString> artifactTextOf(const JournalEntry &entry, ArtifactKind kind)
{
    const std::optional<QString> *field = artifactTextField(const_cast<JournalEntry &>(entry), kind);
    return field ? *field : std::nullopt;
}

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

    adoptServerArtifacts(adopted, incoming);
    setEntry(std::move(adopted));
}

QString ChatDetailViewModel::artifactAutosaveValue(ArtifactKind kind) const
{
    const auto field = m_artifactAutosaves.find(kind);
    if (field == m_artifactAutosaves.cend())
        return QString();
    const auto draft = m_artifactDrafts.find(kind);
    if (draft != m_artifactDrafts.cend()) {
        const QString trimmed = trimmedWhitespaceAndNewlines(draft->second);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return field->second.saved();
}

void ChatDetailViewModel::adoptServerArtifacts(JournalEntry &adopted, const JournalEntry &incoming)
{
    bool draftsChanged = false;
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff}) {
        const auto field = m_artifactAutosaves.find(kind);
        if (field == m_artifactAutosaves.end())
            continue;
        const QString incomingText = artifactTextOf(incoming, kind).value_or(QString());
        if (field->second.decideIncoming(incomingText, artifactAutosaveValue(kind))
            == AutosaveField<QString>::IncomingDecision::adopt) {
            draftsChanged = m_artifactDrafts.erase(kind) > 0 || draftsChanged;
        } else {
            *artifactTextField(adopted, kind) = artifactTextOf(m_entry, kind);
        }
    }
    if (draftsChanged)
        Q_EMIT artifactDraftsChanged();
    m_landedExtras.reconcile(adopted, m_entry);
}

} // namespace quorvel
