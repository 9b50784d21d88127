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

QString replacedEverywhere(QString text, QStringView what)
{
    return text.replace(what.toString(), QString());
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
    static const std::array<IcuRegex, 4> linePrefixes{
        IcuRegex(QStringLiteral("^#{1,6}\\s+")),
        IcuRegex(QStringLiteral("^>\\s+")),
        IcuRegex(QStringLiteral("^[-*\u2022\u2013\u2014+]\\s+")),
        IcuRegex(QStringLiteral("^\\d+[.)]\\s+")),
    };
    static const IcuRegex link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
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
        bool removedSomething = true;
        while (removedSomething) {
            removedSomething = false;
            for (const IcuRegex &prefix : linePrefixes) {
                if (prefix.contains(line)) {
                    line = prefix.replaceFirst(line, u"");
                    removedSomething = true;
                }
            }
        }
        for (QStringView marker : markers)
            line = replacedEverywhere(std::move(line), marker);
        line = link.replaceAll(line, u"$1");
        while (line.contains(u"  "))
            line.replace(QStringLiteral("  "), QStringLiteral(" "));
        kept.append(trimmedWhitespace(line));
    }
    return trimmedWhitespaceAndNewlines(blankLineRuns.replaceAll(kept.join(u'\n'), u"\n\n"));
}

} // namespace quorvel::MarkdownBlockParser
