/*
 * Builds strings from a note's id, its brief or its fields, and holds no state. The composed brief
 * and the link both carry the same hand-off line, while the note prompt closes with the footer
 * instead. Texts are trimmed before they are tested, so whitespace alone counts as nothing.
 */
#include "assistant/HandoffPrompt.h"

#include "notes/EntryFailure.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

namespace quorvel {

QString HandoffPrompt::handoffLine(const QUuid &entryId)
{
    return QStringLiteral("Use the Tuvo hand-off ") + lowerText(entryId);
}

QString HandoffPrompt::footer(const QUuid &entryId)
{
    return QStringLiteral("The full note is in Tuvo, id ") + lowerText(entryId) + QLatin1Char('.');
}

QString HandoffPrompt::compose(const QString &brief, const QUuid &entryId)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(brief);
    if (trimmed.isEmpty())
        return handoffLine(entryId);
    return trimmed + QStringLiteral("\n\n") + handoffLine(entryId);
}

std::optional<QString> HandoffPrompt::summaryText(const JournalEntry &entry)
{
    // Chosen by presence, not content: a live summary of two spaces is taken, trims to nothing,
    // and the raw text comes next without a look at the AI summary.
    const std::optional<QString> &summary = entry.liveSummary ? entry.liveSummary : entry.aiSummary;
    if (summary) {
        const QString trimmed = trimmedWhitespaceAndNewlines(*summary);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (hasPlaceholderContent(entry))
        return std::nullopt;
    const QString raw = trimmedWhitespaceAndNewlines(entry.rawContent);
    if (raw.isEmpty())
        return std::nullopt;
    return raw;
}

QString HandoffPrompt::notePrompt(const JournalEntry &entry)
{
    QStringList paragraphs;
    const QString title = trimmedWhitespaceAndNewlines(displayTitle(entry));
    if (!title.isEmpty())
        paragraphs << QStringLiteral("# ") + title;
    if (const std::optional<QString> summary = summaryText(entry))
        paragraphs << *summary;
    // Added without a condition, so a note with neither title nor summary still gives a prompt
    // that names its id.
    paragraphs << footer(entry.id);
    return paragraphs.join(QStringLiteral("\n\n"));
}

QUrl HandoffPrompt::openURL(const QUuid &entryId)
{
    QUrl url;
    url.setScheme(QStringLiteral("claude-cli"));
    url.setHost(QStringLiteral("open"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), handoffLine(entryId));
    url.setQuery(query);
    return url;
}

} // namespace quorvel
