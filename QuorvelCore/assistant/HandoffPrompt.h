#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

struct JournalEntry;

// The texts that name a note's hand-off to a coding agent, and the link that opens Claude Code on it.
// Note ids are always written as lower-case UUID text.
namespace HandoffPrompt {

// "Use the Tuvo hand-off <id>".
QString handoffLine(const QUuid &entryId);
// "The full note is in Tuvo, id <id>.".
QString footer(const QUuid &entryId);
// The brief trimmed, a blank line and the hand-off line; the line alone for a blank brief.
QString compose(const QString &brief, const QUuid &entryId);
// The live summary while there is one (even blank), else the AI summary, trimmed; else the raw text
// unless the note holds only placeholder content.
std::optional<QString> summaryText(const JournalEntry &entry);
// "# title", the summary text and the footer, each left out when empty, separated by blank lines.
QString notePrompt(const JournalEntry &entry);
// "claude-cli://open?q=<hand-off line>": only the line travels, never the brief.
QUrl openURL(const QUuid &entryId);

} // namespace HandoffPrompt

} // namespace quorvel
