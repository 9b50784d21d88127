/*
 * Splits a note into lines, reads or edits single lines with regular expressions and small
 * scanners, and joins the lines again after an edit. checklistItems and headings visit just the
 * lines outside code fences, while references, attachTaskId and setCompleted do not track fences.
 * A task gets its identity in two steps: attachTaskId writes a marker on a line given by index,
 * and setCompleted later finds the line by that marker, so it still works after lines have moved.
 * Nothing but the compiled patterns and constants is kept between calls.
 */
#include "notes/MarkdownNoteParser.h"

#include "support/QuorvelError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

namespace quorvel::MarkdownNoteParser {

namespace {

// Declared in the unnamed namespace, so code elsewhere has to catch it through its base
// QuorvelError.
class RegexBuildError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

const QString newline = QStringLiteral("\n");
const QChar attachmentCharacter = QChar(0xFFFC);

// The fixed patterns; one compiled copy each, shareable across threads.
const IcuRegex &checklistPattern()
{
    static const IcuRegex regex(QStringLiteral(R"(^\s*[-*]\s+\[( |x|X)\]\s+(.*)$)"));
    return regex;
}

const IcuRegex &taskMarkerPattern()
{
    // The character class includes the hyphen, so a match first runs into the closing "-->" and
    // then backs off: "<!--task:ab-12-->" captures "ab-12".
    static const IcuRegex regex(QStringLiteral(R"(<!--task:([0-9a-zA-Z\-]+)-->)"));
    return regex;
}

const IcuRegex &trailingMarkerPattern()
{
    static const IcuRegex regex(QStringLiteral(R"(\s*<!--task:[0-9a-zA-Z\-]+-->\s*$)"));
    return regex;
}

const IcuRegex &boxPattern()
{
    // Three groups split the prefix so that setCompleted can swap the middle one and put
    // indentation, bullet and brackets back as they were.
    static const IcuRegex regex(QStringLiteral(R"(^(\s*[-*]\s+\[)( |x|X)(\]))"));
    return regex;
}

const IcuRegex &mentionPattern()
{
    static const IcuRegex regex(QStringLiteral(R"(\[@([^\]]+)\]\(quorvel://(project|entry)/([0-9a-fA-F-]+)\))"));
    return regex;
}

QStringList splitLines(const QString &markdown)
{
    // Empty pieces must stay, because the rewriting functions rejoin with the same separator:
    // "a\n\n" has to give three pieces to come back whole.
    return splitKeepingEmpty(markdown, newline);
}

bool isFenceLine(const QString &line)
{
    return trimmedWhitespace(line).startsWith(QStringLiteral("```"));
}

// The lines outside code fences, with their indexes; fence lines themselves are skipped.
template<typename Visit>
void forEachUnfencedLine(const QStringList &lines, Visit &&visit)
{
    // A plain toggle: for the lines "```", "- [ ] a", "```", "- [ ] b" only the last is visited,
    // with index 3. Skipped lines still count, so the index fits attachTaskId. A fence that is
    // never closed hides everything after it.
    bool insideFence = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (isFenceLine(lines.at(index))) {
            insideFence = !insideFence;
            continue;
        }
        if (!insideFence)
            visit(lines.at(index), qint64(index));
    }
}

// A CRLF text keeps its "\r" at the end of each line: rewrites go in front of it.
qsizetype contentLength(const QString &line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.size() - 1 : line.size();
}

} // namespace

QString toString(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::project:
        return QStringLiteral("project");
    case ReferenceKind::entry:
        return QStringLiteral("entry");
    }
    return {};
}

std::optional<ReferenceKind> parseReferenceKind(QStringView text)
{
    if (text == u"project")
        return ReferenceKind::project;
    if (text == u"entry")
        return ReferenceKind::entry;
    return std::nullopt;
}

IcuRegex makeRegex(const QString &pattern, RegexOptions options)
{
    IcuRegex regex(pattern, options);
    if (!regex.isValid())
        throw RegexBuildError(regex.errorText());
    return regex;
}

std::optional<QString> extractTaskId(const QString &text)
{
    const std::optional<RegexMatch> match = taskMarkerPattern().firstMatch(text);
    if (!match)
        return std::nullopt;
    return match->captured(1);
}

std::optional<ChecklistItem> parseChecklistLine(const QString &line, qint64 lineIndex)
{
    const std::optional<RegexMatch> match = checklistPattern().firstMatch(line);
    if (!match)
        return std::nullopt;
    const QString box = match->captured(1);
    const QString rest = match->captured(2);
    ChecklistItem item;
    item.lineIndex = lineIndex;
    item.isCompleted = box == u"x" || box == u"X";
    item.taskId = extractTaskId(rest);
    // The id was read from the marker, which is now cut from the visible title: "Buy milk
    // <!--task:a1-->" becomes "Buy milk".
    item.title = trimmedWhitespace(trailingMarkerPattern().replaceAll(rest, u""));
    return item;
}

QList<ChecklistItem> checklistItems(const QString &markdown)
{
    QList<ChecklistItem> items;
    forEachUnfencedLine(splitLines(markdown), [&](const QString &line, qint64 index) {
        if (std::optional<ChecklistItem> item = parseChecklistLine(line, index))
            items.append(std::move(*item));
    });
    return items;
}

QString attachTaskId(const QString &markdown, qint64 lineIndex, const QString &taskId)
{
    QStringList lines = splitLines(markdown);
    if (lineIndex < 0 || lineIndex >= lines.size())
        return markdown;
    QString &line = lines[qsizetype(lineIndex)];
    // Refusing a line that already has a marker keeps an existing task link from being doubled.
    if (!parseChecklistLine(line, lineIndex) || extractTaskId(line))
        return markdown;
    const qsizetype end = contentLength(line);
    QString marker = QStringLiteral("<!--task:") + taskId + QStringLiteral("-->");
    // One space separates title and marker: "- [ ] Milk\r" becomes "- [ ] Milk <!--task:a1-->\r".
    // An empty item "- [ ] " already ends in a space and gets no second one.
    if (end == 0 || line.at(end - 1) != QLatin1Char(' '))
        marker.prepend(QLatin1Char(' '));
    line.insert(end, marker);
    return lines.join(newline);
}

QString setCompleted(const QString &markdown, const QString &taskId, bool completed)
{
    QStringList lines = splitLines(markdown);
    const QString marker = QStringLiteral("<!--task:") + taskId + QStringLiteral("-->");
    for (QString &line : lines) {
        // The whole marker is compared, closing "-->" included, so the id "a1" does not hit a line
        // marked "a12".
        if (!line.contains(marker))
            continue;
        line = boxPattern().replaceFirst(line, completed ? u"$1x$3" : u"$1 $3");
        return lines.join(newline);
    }
    return markdown;
}

std::optional<QString> headingText(const QString &line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line.at(hashes) == QLatin1Char('#'))
        ++hashes;
    // Counting all leading hashes first rejects seven or more, rather than reading six and leaving
    // the rest in the text. "#Plan" fails the next check for lack of a space.
    if (hashes < 1 || hashes > 6)
        return std::nullopt;
    if (hashes >= line.size() || line.at(hashes) != QLatin1Char(' '))
        return std::nullopt;
    // The space just checked lies before any trailing "\r", so the length cannot go negative: "##
    // Plan\r" takes 4 characters from offset 3. A bare "# " gives an empty string, not nullopt,
    // and headings drops it.
    return trimmedWhitespace(QStringView(line).mid(hashes + 1, contentLength(line) - hashes - 1));
}

QStringList headings(const QString &markdown)
{
    QStringList result;
    forEachUnfencedLine(splitLines(markdown), [&](const QString &line, qint64) {
        const std::optional<QString> text = headingText(line);
        if (text && !text->isEmpty())
            result.append(*text);
    });
    return result;
}

QString slug(const QString &text)
{
    const QString lowered = lowerCased(text);
    QString result;
    bool lastWasHyphen = false;
    for (const char32_t scalar : lowered.toUcs4()) {
        if ((scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9')) {
            result.append(QChar(char16_t(scalar)));
            lastWasHyphen = false;
        } else if (scalar == U' ' || scalar == U'\t' || scalar == U'-' || scalar == U'_') {
            // Separators collapse into one hyphen and never lead. Other characters vanish without
            // resetting the flag, so "A & B" gives "a-b", and "Café" gives "caf".
            if (!result.isEmpty() && !lastWasHyphen) {
                result.append(QLatin1Char('-'));
                lastWasHyphen = true;
            }
        }
    }
    while (result.endsWith(QLatin1Char('-')))
        result.chop(1);
    return result;
}

QStringList headingSlugs(const QString &markdown)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &heading : headings(markdown)) {
        const QString headingSlug = slug(heading);
        // A heading without ASCII letters or digits has no slug. A repeated slug is dropped, not
        // numbered, so the list can be shorter than headings.
        if (headingSlug.isEmpty() || seen.contains(headingSlug))
            continue;
        seen.insert(headingSlug);
        result.append(headingSlug);
    }
    return result;
}

QList<Reference> references(const QString &markdown)
{
    QList<Reference> result;
    for (const RegexMatch &match : mentionPattern().allMatches(markdown)) {
        const std::optional<ReferenceKind> kind = parseReferenceKind(match.captured(2));
        const std::optional<QUuid> id = parseUuidText(match.captured(3));
        // The pattern accepts any run of hex digits and hyphens as an id, so the real check is
        // parseUuidText; a mention it cannot read is left out.
        if (!kind || !id)
            continue;
        result.append(Reference{*kind, *id, match.captured(1)});
    }
    return result;
}

QList<Reference> uniqueReferences(const QString &markdown)
{
    QList<Reference> result;
    QSet<QUuid> seen;
    for (const Reference &reference : references(markdown)) {
        // Only the id is compared: a project and an entry mention sharing one id count as the
        // same, and the first one's kind and name stay.
        if (seen.contains(reference.id))
            continue;
        seen.insert(reference.id);
        result.append(reference);
    }
    return result;
}

QString replacingCheckboxAttachments(const QString &text, const std::function<bool(qint64)> &isChecked)
{
    QString units;
    units.reserve(text.size());
    for (qsizetype offset = 0; offset < text.size(); ++offset) {
        const QChar unit = text.at(offset);
        // Each attachment grows to six characters, so the output is built separately and offset
        // keeps counting input units. With attachments at 0 and 2 the predicate gets 0 and 2, not
        // 0 and 7.
        if (unit == attachmentCharacter)
            units.append(isChecked(qint64(offset)) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "));
        else
            units.append(unit);
    }
    // Lone surrogates become the replacement character.
    QString result;
    result.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QChar unit = units.at(i);
        if (unit.isHighSurrogate() && i + 1 < units.size() && units.at(i + 1).isLowSurrogate()) {
            result.append(unit);
            result.append(units.at(++i));
        } else if (unit.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(unit);
        }
    }
    return result;
}

} // namespace quorvel::MarkdownNoteParser
