#include "notes/MarkdownBlockParser.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <unicode/uchar.h>

#include <array>
#include <limits>

namespace quorvel::MarkdownBlockParser {

namespace {

constexpr int maximumDepth = 2;

// Spaces count 1 and tabs 4 towards the indentation; two make a level.
int indentationLevel(QStringView line)
{
    int width = 0;
    for (QChar character : line) {
        if (character == u' ')
            width += 1;
        else if (character == u'\t')
            width += 4;
        else
            break;
    }
    return width / 2;
}

bool isNumeric(char32_t codePoint)
{
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Length in UTF-16 units of the leading run of numeric characters.
qsizetype numericRunLength(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size()) {
        char32_t codePoint = line[at].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(line[at].unicode()) && at + 1 < line.size()
            && QChar::isLowSurrogate(line[at + 1].unicode())) {
            codePoint = QChar::surrogateToUcs4(line[at], line[at + 1]);
            width = 2;
        }
        if (!isNumeric(codePoint))
            break;
        at += width;
    }
    return at;
}

// ASCII decimal digits in the signed 64-bit range; anything else reads as 0.
qint64 decimalValue(QStringView digits)
{
    qint64 value = 0;
    for (QChar character : digits) {
        if (character < u'0' || character > u'9')
            return 0;
        const int digit = character.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

// As ICU reads "\s": tab, line feed, form feed, carriage return or a separator.
bool isRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r')
        return true;
    const int category = u_charType(UChar32(u));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

// As ICU reads "\d": a decimal digit of any script. Returns its width in UTF-16 units, 0 for none.
qsizetype regexDigitWidth(QStringView line, qsizetype at)
{
    char32_t codePoint = line[at].unicode();
    qsizetype width = 1;
    if (QChar::isHighSurrogate(codePoint) && at + 1 < line.size() && line[at + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(line[at], line[at + 1]);
        width = 2;
    }
    return u_charType(UChar32(codePoint)) == U_DECIMAL_DIGIT_NUMBER ? width : 0;
}

// Length of the heading, quote, bullet or number prefix at `at` ("#{1,6}\s+", ">\s+", "[-*•–—+]\s+",
// "\d+[.)]\s+"); 0 when there is none.
qsizetype linePrefixLength(QStringView line, qsizetype at)
{
    qsizetype end = at;
    const char16_t first = line[at].unicode();
    if (first == u'#') {
        while (end < line.size() && line[end] == u'#')
            ++end;
        if (end - at > 6)
            return 0;
    } else if (first == u'>' || first == u'-' || first == u'*' || first == u'\u2022' || first == u'\u2013'
               || first == u'\u2014' || first == u'+') {
        ++end;
    } else {
        while (end < line.size()) {
            const qsizetype width = regexDigitWidth(line, end);
            if (width == 0)
                break;
            end += width;
        }
        if (end == at || end >= line.size() || (line[end] != u'.' && line[end] != u')'))
            return 0;
        ++end;
    }
    const qsizetype spacesBegin = end;
    while (end < line.size() && isRegexSpace(line[end]))
        ++end;
    return end == spacesBegin ? 0 : end - at;
}

QString replacedEverywhere(QString text, QStringView what)
{
    return text.replace(what.toString(), QString());
}

// "[label](target)" becomes "label" wherever it stands, the first "]" after a "[" ending the label and the
// first ")" after the "(" the target. The closing characters are looked up rather than searched for from
// every "[", which took time in the square of the length on a line of brackets.
QString linksAsLabels(const QString &line)
{
    if (!line.contains(u'['))
        return line;
    const qsizetype size = line.size();
    QList<qsizetype> nextBracket(size + 1, -1);
    QList<qsizetype> nextParen(size + 1, -1);
    for (qsizetype k = size - 1; k >= 0; --k) {
        nextBracket[k] = line[k] == u']' ? k : nextBracket[k + 1];
        nextParen[k] = line[k] == u')' ? k : nextParen[k + 1];
    }
    QString out;
    out.reserve(size);
    qsizetype k = 0;
    while (k < size) {
        if (line[k] == u'[') {
            const qsizetype close = nextBracket[k + 1];
            if (close > k + 1 && close + 2 < size && line[close + 1] == u'(') {
                if (const qsizetype end = nextParen[close + 2]; end > close + 2) {
                    out += QStringView(line).sliced(k + 1, close - k - 1);
                    k = end + 1;
                    continue;
                }
            }
        }
        out += line[k++];
    }
    return out;
}

} // namespace

std::optional<QString> bulletText(QStringView line)
{
    if (line.startsWith(u"**"))
        return std::nullopt;
    static constexpr std::array<QStringView, 5> prefixes{u"- ", u"* ", u"\u2022 ", u"\u2013 ", u"\u2014 "};
    for (QStringView prefix : prefixes) {
        if (line.startsWith(prefix))
            return trimmedWhitespace(line.sliced(prefix.size()));
    }
    if (line == u"-" || line == u"*" || line == u"\u2022")
        return QString();
    return std::nullopt;
}

std::optional<NumberedItem> numberedItem(QStringView line)
{
    const qsizetype run = numericRunLength(line);
    if (run == 0 || run == line.size())
        return std::nullopt;
    const QChar marker = line[run];
    if (marker != u'.' && marker != u')')
        return std::nullopt;
    if (run + 1 >= line.size() || line[run + 1] != u' ')
        return std::nullopt;
    return NumberedItem{decimalValue(line.first(run)), trimmedWhitespace(line.sliced(run + 2))};
}

std::optional<QString> boldLineText(QStringView line)
{
    if (!line.startsWith(u"**") || !line.endsWith(u"**") || graphemeCount(line) <= 4)
        return std::nullopt;
    const QStringView inner = line.sliced(2, line.size() - 4);
    if (inner.contains(u"**"))
        return std::nullopt;
    QString heading = trimmedWhitespace(inner);
    if (heading.isEmpty())
        return std::nullopt;
    return heading;
}

void flushParagraph(QStringList &pendingLines, QList<MarkdownBlock> &blocks)
{
    if (pendingLines.isEmpty())
        return;
    QString text = trimmedWhitespaceAndNewlines(pendingLines.join(u' '));
    if (!text.isEmpty())
        blocks.append(MarkdownBlock::paragraph(std::move(text)));
    pendingLines.clear();
}

QList<MarkdownBlock> parse(QStringView text)
{
    QString normalised = text.toString();
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(u'\n');

    QList<MarkdownBlock> blocks;
    QStringList pending;
    for (const QString &rawLine : lines) {
        const int depth = std::min(indentationLevel(rawLine), maximumDepth);
        const QString line = trimmedWhitespace(rawLine);
        if (line.isEmpty()) {
            flushParagraph(pending, blocks);
            continue;
        }
        if (line.startsWith(u"### ")) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::h3(trimmedWhitespace(QStringView(line).sliced(4))));
        } else if (line.startsWith(u"## ")) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::h2(trimmedWhitespace(QStringView(line).sliced(3))));
        } else if (line.startsWith(u"# ")) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::h2(trimmedWhitespace(QStringView(line).sliced(2))));
        } else if (std::optional<QString> bullet = bulletText(line)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::bullet(*bullet, depth));
        } else if (std::optional<NumberedItem> item = numberedItem(line)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::numbered(item->text, depth, item->number));
        } else if (std::optional<QString> heading = boldLineText(line)) {
            flushParagraph(pending, blocks);
            blocks.append(MarkdownBlock::h2(*heading));
        } else {
            pending.append(line);
        }
    }
    flushParagraph(pending, blocks);
    return blocks;
}

QString plainText(QStringView text)
{
    static const IcuRegex blankLineRuns(QStringLiteral("\\n{3,}"));
    static constexpr std::array<QStringView, 6> markers{u"**", u"__", u"*", u"_", u"~~", u"`"};

    // Every newline character separates, so "\r\n" leaves an empty line between its neighbours.
    QStringList lines;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (isNewline(text[at].unicode())) {
            lines.append(text.sliced(lineStart, at - lineStart).toString());
            lineStart = at + 1;
        }
    }
    lines.append(text.sliced(lineStart).toString());

    QStringList kept;
    bool insideFence = false;
    for (const QString &rawLine : lines) {
        QString line = trimmedWhitespace(rawLine);
        if (line.startsWith(u"```")) {
            insideFence = !insideFence;
            continue;
        }
        if (insideFence)
            continue;
        // Prefixes stack ("- - > 1. item"); they are counted first and cut once, as cutting each in turn
        // copied the line per prefix.
        qsizetype prefixEnd = 0;
        while (prefixEnd < line.size()) {
            const qsizetype length = linePrefixLength(line, prefixEnd);
            if (length == 0)
                break;
            prefixEnd += length;
        }
        line.remove(0, prefixEnd);
        for (QStringView marker : markers)
            line = replacedEverywhere(std::move(line), marker);
        line = linksAsLabels(line);
        while (line.contains(u"  "))
            line.replace(QStringLiteral("  "), QStringLiteral(" "));
        kept.append(trimmedWhitespace(line));
    }
    return trimmedWhitespaceAndNewlines(blankLineRuns.replaceAll(kept.join(u'\n'), u"\n\n"));
}

} // namespace quorvel::MarkdownBlockParser
