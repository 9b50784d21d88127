/*
 * Filters the stored text line by line: Windows line ends are unified first, then the title goes,
 * then the matching lines, and what remains is joined again.
 */
#include "sharing/NoteShareText.h"

#include "support/TextRules.h"

#include <QtCore/QStringList>

namespace quorvel {

namespace NoteShareText {

std::optional<QString> userNote(const QString &rawContent, const std::optional<QUrl> &link)
{
    QString text = rawContent;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = splitKeepingEmpty(text, u"\n");

    // Looks at the first non-blank line only: the loop ends there whether or not it was a title,
    // so a later "# " line is kept.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = trimmedWhitespace(lines[i]);
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QStringLiteral("# ")))
            lines.removeAt(i);
        break;
    }

    const std::optional<QString> address = link ? std::optional(link->toString(QUrl::FullyEncoded)) : std::nullopt;
    QStringList kept;
    for (const QString &line : std::as_const(lines)) {
        // The tests use the trimmed copy, but the line is kept with its own spacing, so
        // indentation inside the note survives.
        const QString trimmed = trimmedWhitespace(line);
        const bool dropped = trimmed.startsWith(QStringLiteral("🔗")) || trimmed == QStringLiteral("---")
            || (trimmed.startsWith(QStringLiteral("*Shared from")) && trimmed.endsWith(QLatin1Char('*')))
            || (address && trimmed == *address);
        if (!dropped)
            kept.append(line);
    }
    const QString result = trimmedWhitespaceAndNewlines(kept.join(QLatin1Char('\n')));
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace NoteShareText

} // namespace quorvel
