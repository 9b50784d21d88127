/*
 * Decides whether a note's text counts as real content and reduces a Markdown-like summary to one
 * plain line. The preview cleans the lines in turn and stops at the first one that still has text.
 */
#include "onboarding/QuickNoteResult.h"

#include <QtCore/QRegularExpression>

namespace quorvel {

bool QuickNoteResult::isFinalTitle(const std::optional<QString> &text)
{
    if (!text)
        return false;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return false;
    // Both microphone characters lie above U+FFFF and take two UTF-16 units, so the pair is joined
    // before comparing.
    const char32_t first = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1
        ? QChar::surrogateToUcs4(trimmed.at(0), trimmed.at(1))
        : char32_t(trimmed.at(0).unicode());
    return first != U'\U0001F399' && first != U'\U0001F3A4';
}

namespace {

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString cleanedLine(const QString &raw)
{
    static const QRegularExpression listNumber(QStringLiteral("^\\d+[.)]\\s+"));
    // Removes single marks at word edges: "_word_" becomes "word", while "snake_case" and "2 * 3"
    // keep theirs.
    static const QRegularExpression emphasis(QStringLiteral("(?<![\\w*])[*_](?=\\S)|(?<=\\S)[*_](?![\\w*])"));
    QString line = trimSpacesAndTabs(raw);
    if (line.startsWith(u'#'))
        return {};
    // Runs before the emphasis marks are removed, and strips one bullet at most. "- 1. **Buy**
    // milk" loses the bullet, then the number, then the stars, leaving "Buy milk".
    for (const QString &bullet : {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("• "), QStringLiteral("+ ")}) {
        if (line.startsWith(bullet)) {
            line.remove(0, bullet.size());
            break;
        }
    }
    const QRegularExpressionMatch number = listNumber.match(line);
    if (number.hasMatch())
        line.remove(number.capturedStart(), number.capturedLength());
    line.remove(QStringLiteral("**"));
    line.remove(QStringLiteral("__"));
    line.remove(u'`');
    line.remove(emphasis);
    return trimSpacesAndTabs(line);
}

} // namespace

QString QuickNoteResult::summaryPreview(const std::optional<QString> &text, int limit)
{
    const QStringList lines = text.value_or(QString()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = cleanedLine(raw);
        if (line.isEmpty())
            continue;
        if (line.size() <= limit)
            return line;
        // With limit 6, "Hello world" is cut to "Hello ", trimmed and returned as "Hello…". The
        // ellipsis is added on top of the limit, and a limit of zero or less leaves just the
        // ellipsis.
        qsizetype cut = std::max(limit, 0);
        // Never split a character made of two UTF-16 units.
        if (cut > 0 && line.at(cut - 1).isHighSurrogate())
            --cut;
        return trimSpacesAndTabs(line.left(cut)) + QChar(0x2026);
    }
    return {};
}

} // namespace quorvel
