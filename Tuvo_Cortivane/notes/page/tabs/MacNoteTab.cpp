/*
 * Decides which tabs a note page has, what each is called, and what its copy button puts on the
 * clipboard. Copying happens in two steps: copyAction picks the text and the confirmation message
 * while the note is at hand, then returns a function that writes to the clipboard when run. A
 * missing function means there is nothing to copy. The text helpers hold the fallback order for
 * each tab and read their arguments without changing them, so the same note, tasks and proposals
 * give the same text.
 */
#include "MacNoteTab.h"

#include "NotePasteboard.h"

#include "editing/EntryArtifacts.h"
#include "meetings/MeetingMetadata.h"
#include "notes/EntryFailure.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"
#include "notes/TranslationKey.h"
#include "support/TextRules.h"
#include "tasks/ActionItemProposal.h"

namespace quorvel {

namespace {

// Text of only spaces or line breaks counts as nothing to copy, so such a tab offers no copy
// action.
bool isBlankCopyText(const QString &text)
{
    return trimmedWhitespaceAndNewlines(text).isEmpty();
}

bool isMeetingNote(const JournalEntry &note)
{
    return note.sourceType == EntrySourceType::meeting;
}

MacNoteTab::CopyAction plainCopyAction(QString text, QString message)
{
    // The lambda owns its text and message, so it can run after the note it was built from has
    // changed or gone. What gets copied is the text as it stood when the action was made.
    return [text = std::move(text), message = std::move(message)] {
        NotePasteboard::copyPlainText(text);
        return message;
    };
}

std::optional<MacNoteTab::CopyAction> artifactCopyAction(const std::optional<QString> &text, const QString &message)
{
    if (!text || isBlankCopyText(*text))
        return std::nullopt;
    return plainCopyAction(*text, message);
}

} // namespace

QList<MacNoteTab> MacNoteTab::tabs(const JournalEntry &note, const QList<ArtifactKind> &generating)
{
    // An empty list means no tab row at all, so callers must cope with a selected tab that is not
    // in the list.
    if (isTextWithoutSummary(note))
        return {};
    // These three come first in a fixed order, so artifacts that appear later are added behind
    // them and do not shift their positions.
    QList<MacNoteTab> result{summary(), tasks(), source()};
    for (ArtifactKind kind : EntryArtifacts::visibleKinds(note, generating))
        result.append(artifact(kind));
    return result;
}

QString MacNoteTab::title(const MacNoteTab &tab, const JournalEntry &note)
{
    switch (tab.tab) {
    case Case::artifact:
        switch (tab.kind) {
        case ArtifactKind::linkedIn:
            return QStringLiteral("LinkedIn");
        case ArtifactKind::email:
            return QStringLiteral("Email");
        case ArtifactKind::listen:
            return QStringLiteral("Listen");
        case ArtifactKind::handoff:
            return QStringLiteral("Hand-off");
        }
        // Reached only if the kind matches none of the cases; it then falls to the empty title at
        // the end.
        break;
    case Case::summary:
        return QStringLiteral("Summary");
    case Case::tasks:
        return isMeetingNote(note) ? QStringLiteral("Actions") : QStringLiteral("Tasks");
    case Case::source:
        switch (note.sourceType) {
        case EntrySourceType::voice:
        case EntrySourceType::meeting:
            return QStringLiteral("Transcript");
        case EntrySourceType::share:
            return QStringLiteral("Source");
        case EntrySourceType::ixa:
            return QStringLiteral("Conversation");
        case EntrySourceType::text:
        case EntrySourceType::claude:
            // With a shared URL the tab is named for where the text came from, otherwise for the
            // text itself.
            return note.sharedURL() ? QStringLiteral("Source") : QStringLiteral("Original");
        }
        break;
    }
    return QString();
}

std::optional<MacNoteTab::CopyAction> MacNoteTab::copyAction(const MacNoteTab &tab, const JournalEntry &note,
                                                             const std::optional<QString> &translationLanguage,
                                                             const QList<JournalTask> &tasks,
                                                             const std::optional<MeetingMetadata> &meeting,
                                                             const QList<ActionItemProposal> &proposals)
{
    switch (tab.tab) {
    case Case::artifact:
        switch (tab.kind) {
        case ArtifactKind::linkedIn:
            return artifactCopyAction(note.linkedInPost, QStringLiteral("LinkedIn post copied"));
        case ArtifactKind::email:
            return artifactCopyAction(note.emailDraft, QStringLiteral("Email copied"));
        case ArtifactKind::listen:
            // This tab offers no text to copy, whatever the note holds.
            return std::nullopt;
        case ArtifactKind::handoff:
            return artifactCopyAction(note.handoffBrief, QStringLiteral("Brief copied"));
        }
        return std::nullopt;
    case Case::summary: {
        // The origin travels with the text because it picks both the confirmation and the
        // clipboard form: summaries and translations are copied as Markdown, the note's own text
        // as plain text.
        std::optional<std::pair<QString, SummaryCopyOrigin>> copy = summaryCopyText(note, translationLanguage);
        if (!copy)
            return std::nullopt;
        auto [text, origin] = std::move(*copy);
        switch (origin) {
        case SummaryCopyOrigin::translation:
        case SummaryCopyOrigin::summary: {
            QString message = origin == SummaryCopyOrigin::translation ? QStringLiteral("Translation copied")
                                                                       : QStringLiteral("Summary copied");
            return CopyAction([text = std::move(text), message = std::move(message)] {
                NotePasteboard::copyMarkdownToPasteboard(text);
                return message;
            });
        }
        case SummaryCopyOrigin::note:
            return plainCopyAction(std::move(text), QStringLiteral("Note copied"));
        }
        return std::nullopt;
    }
    case Case::tasks: {
        QString text = tasksCopyText(note, tasks, proposals);
        // A plain emptiness test is enough here: each line starts with a bullet or box, so the
        // text is empty only when there are no lines.
        if (text.isEmpty())
            return std::nullopt;
        return plainCopyAction(std::move(text), isMeetingNote(note) ? QStringLiteral("Actions copied") : QStringLiteral("Tasks copied"));
    }
    case Case::source: {
        QString text = sourceCopyText(note, meeting);
        if (isBlankCopyText(text))
            return std::nullopt;
        // The message reuses the tab's title, so a voice note answers "Transcript copied" and a
        // shared one "Source copied".
        return plainCopyAction(std::move(text), title(tab, note) + QStringLiteral(" copied"));
    }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, SummaryCopyOrigin>>
MacNoteTab::summaryCopyText(const JournalEntry &note, const std::optional<QString> &translationLanguage)
{
    // A chosen language without a stored translation, or with a blank one, falls through to the
    // summary instead of ending the search.
    if (translationLanguage) {
        const std::optional<QString> translated = TranslationKey::lookup(note.translations, *translationLanguage);
        if (translated && !isBlankCopyText(*translated))
            return std::pair{*translated, SummaryCopyOrigin::translation};
    }
    // The live summary wins by being present, not by having text. With a live summary of "  " and
    // an AI summary of "Done", the AI one is not tried and the search goes on to the note's own
    // text.
    const std::optional<QString> summaryText = note.liveSummary ? note.liveSummary : note.aiSummary;
    if (summaryText && !isBlankCopyText(*summaryText))
        return std::pair{*summaryText, SummaryCopyOrigin::summary};
    // Placeholder text stands in for content that has not arrived, so it must not be copied as if
    // it were the note.
    if (!hasPlaceholderContent(note) && !isBlankCopyText(note.rawContent))
        return std::pair{note.rawContent, SummaryCopyOrigin::note};
    return std::nullopt;
}

QString MacNoteTab::tasksCopyText(const JournalEntry &note, const QList<JournalTask> &tasks,
                                  const QList<ActionItemProposal> &proposals)
{
    QStringList lines;
    // A meeting lists its proposals and ignores the tasks; other notes do the reverse. Proposals
    // of any status but dismissed are kept, so this list can be longer than the pending count
    // shown on the tab.
    if (isMeetingNote(note)) {
        for (const ActionItemProposal &proposal : proposals) {
            if (proposal.status != ActionItemProposalStatus::dismissed)
                lines.append(QStringLiteral("• ") + proposal.title);
        }
    } else {
        for (const JournalTask &task : tasks)
            lines.append((task.isCompleted ? QStringLiteral("☑\uFE0E ") : QStringLiteral("☐ ")) + task.title);
    }
    return lines.join(QLatin1Char('\n'));
}

QString MacNoteTab::sourceCopyText(const JournalEntry &note, const std::optional<MeetingMetadata> &meeting)
{
    // Speaker segments are tried before the placeholder test, so a meeting that has them can be
    // copied even while the note's own content is a placeholder. Two turns become "Ana: Hi", a
    // blank line, then "Ben: Hello".
    if (meeting && meeting->speakerSegments && !meeting->speakerSegments->isEmpty()) {
        QStringList blocks;
        for (const SpeakerSegment &segment : *meeting->speakerSegments)
            blocks.append(segment.speaker + QStringLiteral(": ") + segment.text);
        return blocks.join(QStringLiteral("\n\n"));
    }
    if (hasPlaceholderContent(note))
        return QString();
    // Several captured pieces are joined with a blank line between them; the single raw text
    // serves only when that list is empty.
    if (!note.allRawContent.isEmpty())
        return note.allRawContent.join(QStringLiteral("\n\n"));
    return note.rawContent;
}

} // namespace quorvel
