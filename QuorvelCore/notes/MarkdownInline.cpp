#include "notes/MarkdownInline.h"

#include <QtCore/QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

// A stretch of source after scanning. Emphasis flags are set once the delimiter runs pair up, so a
// run that never pairs stays in the text as the characters the user typed.
struct InlineNode
{
    QString text;
    bool code = false;
    QString link;
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
};

// A run of `*`, `_` or `~~` that may still open or close a span; `node` holds its characters.
struct DelimiterRun
{
    qsizetype node = 0;
    QChar marker;
    qsizetype count = 0;
    qsizetype original = 0;
    bool canOpen = false;
    bool canClose = false;
    bool active = true;
};

struct LinkSyntax
{
    qsizetype labelBegin = 0;
    qsizetype labelEnd = 0;
    qsizetype end = 0;
    QString destination;
};

// Where the `[` or `(` at a position closes, -1 when it never does. Every walk that meets a bracket
// already known jumps over it, so a text full of brackets is walked once rather than once per bracket.
struct ClosingMemo
{
    QHash<qsizetype, qsizetype> bracket;
    QHash<qsizetype, qsizetype> paren;
};

constexpr char32_t replacementCharacter = 0xFFFD;

bool isAsciiPunctuation(char32_t c)
{
    return c < 128 && (QChar::isPunct(c) || QChar::isSymbol(c));
}

bool isMarkdownWhitespace(char32_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || QChar::category(c) == QChar::Separator_Space;
}

bool isMarkdownPunctuation(char32_t c)
{
    return QChar::isPunct(c) || QChar::isSymbol(c);
}

// The edges of the text count as whitespace for flanking.
char32_t codePointBefore(QStringView text, qsizetype at)
{
    if (at <= 0)
        return u'\n';
    const QChar last = text[at - 1];
    if (last.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], last);
    return last.unicode();
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return u'\n';
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[at + 1]);
    return first.unicode();
}

void appendCodePoint(QString &out, char32_t c)
{
    out += QString::fromUcs4(&c, 1);
}

int asciiDigitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    const char16_t lower = u | 0x20;
    if (hex && lower >= u'a' && lower <= u'f')
        return lower - u'a' + 10;
    return -1;
}

// Reads "&amp;", "&#35;", "&#x41;" and the like at the start of `text`; returns the characters
// consumed, 0 when it is no reference (the `&` then stays literal).
qsizetype entityReference(QStringView text, QString &out)
{
    static const std::array<std::pair<QStringView, char16_t>, 4> named{{
        {u"&amp;", u'&'},
        {u"&lt;", u'<'},
        {u"&gt;", u'>'},
        {u"&quot;", u'"'},
    }};
    for (const auto &[name, character] : named) {
        if (text.startsWith(name)) {
            out += QChar(character);
            return name.size();
        }
    }
    if (text.size() < 4 || text[1] != u'#')
        return 0;
    const bool hex = text[2] == u'x' || text[2] == u'X';
    const qsizetype digitsBegin = hex ? 3 : 2;
    const qsizetype maxDigits = hex ? 6 : 7;
    qsizetype end = digitsBegin;
    char32_t value = 0;
    while (end < text.size() && end - digitsBegin < maxDigits) {
        const int digit = asciiDigitValue(text[end], hex);
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + char32_t(digit);
        ++end;
    }
    if (end == digitsBegin || end >= text.size() || text[end] != u';')
        return 0;
    const bool valid = value != 0 && value <= 0x10FFFF && !QChar::isSurrogate(value);
    appendCodePoint(out, valid ? value : replacementCharacter);
    return end + 1;
}

qsizetype runLength(QStringView text, qsizetype from, QChar c)
{
    qsizetype end = from;
    while (end < text.size() && text[end] == c)
        ++end;
    return end - from;
}

// Destinations take backslash escapes and entity references like text does.
QString unescapedDestination(QStringView raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] == u'\\' && i + 1 < raw.size() && isAsciiPunctuation(raw[i + 1].unicode())) {
            out += raw[i + 1];
            i += 2;
        } else if (raw[i] == u'&') {
            const qsizetype used = entityReference(raw.mid(i), out);
            if (used == 0)
                out += raw[i];
            i += std::max<qsizetype>(used, 1);
        } else {
            out += raw[i++];
        }
    }
    return out;
}

class InlineParser
{
public:
    explicit InlineParser(QStringView text)
        : m_text(text)
    {
    }

    // Reads [begin, end) into `nodes`. Delimiter runs pair only within this stretch: a link label is
    // its own stretch, so emphasis never crosses a link's edge.
    void parse(qsizetype begin, qsizetype end, const QString &link, QList<InlineNode> &nodes) const
    {
        const QStringView text = m_text.first(end);
        QList<DelimiterRun> delimiters;
        ClosingMemo memo;
        QString literal;
        auto flush = [&] {
            if (!literal.isEmpty())
                nodes.append(InlineNode{literal, false, link});
            literal.clear();
        };
        qsizetype i = begin;
        while (i < end) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < end && isAsciiPunctuation(text[i + 1].unicode())) {
                literal.append(text[i + 1]);
                i += 2;
                continue;
            }
            if (c == u'&') {
                if (const qsizetype used = entityReference(text.mid(i), literal); used > 0) {
                    i += used;
                    continue;
                }
            }
            if (c == u'`') {
                const qsizetype ticks = runLength(text, i, u'`');
                if (const auto span = codeSpan(text, i, ticks)) {
                    flush();
                    nodes.append(InlineNode{span->first, true, link});
                    i = span->second;
                } else {
                    literal.append(text.mid(i, ticks));
                    i += ticks;
                }
                continue;
            }
            if (c == u'!' && i + 1 < end && text[i + 1] == u'[') {
                // An image shows only its description, as plain text; its source is never fetched.
                if (const auto image = linkSyntax(text, i + 1, memo)) {
                    QList<InlineNode> description;
                    parse(image->labelBegin, image->labelEnd, QString(), description);
                    for (const InlineNode &node : std::as_const(description))
                        literal += node.text;
                    i = image->end;
                    continue;
                }
            }
            if (c == u'[') {
                if (const auto found = linkSyntax(text, i, memo)) {
                    flush();
                    parse(found->labelBegin, found->labelEnd, found->destination, nodes);
                    i = found->end;
                    continue;
                }
            }
            if (c == u'<') {
                if (const qsizetype close = autolink(text, i); close > i) {
                    flush();
                    const QString target = text.mid(i + 1, close - i - 1).toString();
                    nodes.append(InlineNode{target, false, target});
                    i = close + 1;
                    continue;
                }
            }
            if (c == u'*' || c == u'_' || c == u'~') {
                const qsizetype run = runLength(text, i, c);
                // Only a pair of tildes strikes through; other tilde runs are text.
                if (c != u'~' || run == 2) {
                    flush();
                    nodes.append(InlineNode{text.mid(i, run).toString(), false, link});
                    delimiters.append(delimiterRun(i, run, nodes.size() - 1));
                } else {
                    literal.append(text.mid(i, run));
                }
                i += run;
                continue;
            }
            literal.append(c);
            ++i;
        }
        flush();
        pairDelimiters(delimiters, nodes);
    }

private:
    DelimiterRun delimiterRun(qsizetype at, qsizetype run, qsizetype node) const
    {
        const char32_t before = codePointBefore(m_text, at);
        const char32_t after = codePointAt(m_text, at + run);
        const bool leftFlanking = !isMarkdownWhitespace(after)
                                  && (!isMarkdownPunctuation(after) || isMarkdownWhitespace(before) || isMarkdownPunctuation(before));
        const bool rightFlanking = !isMarkdownWhitespace(before)
                                   && (!isMarkdownPunctuation(before) || isMarkdownWhitespace(after) || isMarkdownPunctuation(after));
        DelimiterRun delimiter{node, m_text[at], run, run};
        if (delimiter.marker == u'_') {
            // An underscore inside a word (snake_case) neither opens nor closes.
            delimiter.canOpen = leftFlanking && (!rightFlanking || isMarkdownPunctuation(before));
            delimiter.canClose = rightFlanking && (!leftFlanking || isMarkdownPunctuation(after));
        } else {
            delimiter.canOpen = leftFlanking;
            delimiter.canClose = rightFlanking;
        }
        return delimiter;
    }

    // Pairs each closer with the nearest usable opener below it, innermost first, as CommonMark does.
    static void pairDelimiters(QList<DelimiterRun> &delimiters, QList<InlineNode> &nodes)
    {
        // Per kind of closer, the index at and below which no opener can serve; keeps the search from
        // walking the same failed openers again.
        std::array<qsizetype, 13> openersBottom;
        openersBottom.fill(-1);
        auto bottomSlot = [](const DelimiterRun &closer) -> qsizetype {
            if (closer.marker == u'~')
                return 12;
            return (closer.marker == u'_' ? 6 : 0) + (closer.canOpen ? 3 : 0) + closer.original % 3;
        };

        qsizetype c = 0;
        while (c < delimiters.size()) {
            DelimiterRun &closer = delimiters[c];
            if (!closer.active || !closer.canClose) {
                ++c;
                continue;
            }
            qsizetype &bottom = openersBottom[bottomSlot(closer)];
            qsizetype o = c - 1;
            for (; o > bottom; --o) {
                const DelimiterRun &opener = delimiters[o];
                if (!opener.active || !opener.canOpen || opener.marker != closer.marker)
                    continue;
                // The rule of 3: `*foo**bar*` keeps the inner `**` as text.
                const bool eitherBoth = opener.canClose || closer.canOpen;
                const qsizetype sum = opener.original + closer.original;
                if (closer.marker != u'~' && eitherBoth && sum % 3 == 0 && (opener.original % 3 != 0 || closer.original % 3 != 0))
                    continue;
                break;
            }
            if (o <= bottom) {
                bottom = c - 1;
                if (!closer.canOpen)
                    closer.active = false;
                ++c;
                continue;
            }

            DelimiterRun &opener = delimiters[o];
            const qsizetype used = (closer.marker == u'~' || (opener.count >= 2 && closer.count >= 2)) ? 2 : 1;
            for (qsizetype n = opener.node + 1; n < closer.node; ++n) {
                InlineNode &node = nodes[n];
                if (closer.marker == u'~')
                    node.strikethrough = true;
                else if (used == 2)
                    node.strong = true;
                else
                    node.emphasis = true;
            }
            nodes[opener.node].text.chop(used);
            nodes[closer.node].text.remove(0, used);
            opener.count -= used;
            closer.count -= used;
            for (qsizetype k = o + 1; k < c; ++k)
                delimiters[k].active = false;
            if (opener.count == 0)
                opener.active = false;
            if (closer.count == 0) {
                closer.active = false;
                ++c;
            }
        }
    }

    // Returns the code text and the index after the closing backticks, or nothing when no run of
    // the same length closes it.
    static std::optional<std::pair<QString, qsizetype>> codeSpan(QStringView text, qsizetype at, qsizetype ticks)
    {
        qsizetype search = at + ticks;
        while (search < text.size()) {
            const qsizetype next = text.indexOf(u'`', search);
            if (next < 0)
                return std::nullopt;
            const qsizetype closing = runLength(text, next, u'`');
            if (closing == ticks) {
                QString content = text.mid(at + ticks, next - at - ticks).toString();
                content.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ') && !content.trimmed().isEmpty())
                    content = content.mid(1, content.size() - 2);
                return std::pair{content, next + closing};
            }
            search = next + closing;
        }
        return std::nullopt;
    }

    // The `]` that closes the `[` at `at`, skipping escapes and code spans, or -1. The walk from a `[` met
    // on the way goes exactly as it would from there, so its known end is jumped to.
    static qsizetype closingBracket(QStringView text, qsizetype at, QHash<qsizetype, qsizetype> &memo)
    {
        if (const auto known = memo.constFind(at); known != memo.cend())
            return *known;
        QList<qsizetype> open{at};
        qsizetype j = at + 1;
        while (j < text.size()) {
            const QChar c = text[j];
            if (c == u'\\') {
                j += 2;
            } else if (c == u'`') {
                // brackets inside a code span don't count
                const qsizetype ticks = runLength(text, j, u'`');
                const qsizetype end = text.indexOf(text.mid(j, ticks), j + ticks);
                j = end > 0 ? end + ticks : j + 1;
            } else if (c == u'[') {
                if (const auto known = memo.constFind(j); known != memo.cend()) {
                    if (*known < 0)
                        break;
                    j = *known + 1;
                } else {
                    open.append(j++);
                }
            } else if (c == u']') {
                memo.insert(open.takeLast(), j);
                if (open.isEmpty())
                    return j;
                ++j;
            } else {
                ++j;
            }
        }
        for (qsizetype unclosed : std::as_const(open))
            memo.insert(unclosed, -1);
        return -1;
    }

    // The `)` that balances the `(` at `at`, or -1; the same jumps as for brackets.
    static qsizetype closingParen(QStringView text, qsizetype at, QHash<qsizetype, qsizetype> &memo)
    {
        if (const auto known = memo.constFind(at); known != memo.cend())
            return *known;
        QList<qsizetype> open{at};
        qsizetype j = at + 1;
        while (j < text.size()) {
            const QChar c = text[j];
            if (c == u'\\') {
                j += 2;
            } else if (c == u'(') {
                if (const auto known = memo.constFind(j); known != memo.cend()) {
                    if (*known < 0)
                        break;
                    j = *known + 1;
                } else {
                    open.append(j++);
                }
            } else if (c == u')') {
                memo.insert(open.takeLast(), j);
                if (open.isEmpty())
                    return j;
                ++j;
            } else {
                ++j;
            }
        }
        for (qsizetype unclosed : std::as_const(open))
            memo.insert(unclosed, -1);
        return -1;
    }

    // [label](destination "optional title")
    static std::optional<LinkSyntax> linkSyntax(QStringView text, qsizetype at, ClosingMemo &memo)
    {
        const qsizetype close = closingBracket(text, at, memo.bracket);
        if (close < 0 || close + 1 >= text.size() || text[close + 1] != u'(')
            return std::nullopt;
        // Parentheses inside the destination must balance, as in "(a(b))".
        const qsizetype destEnd = closingParen(text, close + 1, memo.paren);
        if (destEnd < 0)
            return std::nullopt;
        QStringView inside = text.mid(close + 2, destEnd - close - 2).trimmed();
        QStringView destination;
        if (inside.startsWith(u'<')) {
            const qsizetype gt = inside.indexOf(u'>');
            if (gt < 0)
                return std::nullopt;
            destination = inside.mid(1, gt - 1);
        } else {
            const qsizetype space = inside.indexOf(u' ');
            destination = space < 0 ? inside : inside.left(space);
            if (space >= 0) {
                const QStringView title = inside.mid(space).trimmed();
                const bool quoted = title.size() >= 2 && ((title.front() == u'"' && title.back() == u'"') || (title.front() == u'\'' && title.back() == u'\''));
                if (!quoted)
                    return std::nullopt;
            }
        }
        if (destination.contains(u'\n'))
            return std::nullopt;
        return LinkSyntax{at + 1, close, destEnd + 1, unescapedDestination(destination)};
    }

    // <scheme:rest> with no spaces; returns the index of the closing `>`, or `at` when there is none.
    static qsizetype autolink(QStringView text, qsizetype at)
    {
        const qsizetype gt = text.indexOf(u'>', at + 1);
        if (gt < 0)
            return at;
        const QStringView target = text.mid(at + 1, gt - at - 1);
        const qsizetype colon = target.indexOf(u':');
        if (colon < 2 || target.contains(u' ') || target.contains(u'\n') || target.contains(u'<'))
            return at;
        for (qsizetype k = 0; k < colon; ++k) {
            const QChar ch = target[k];
            if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'+' && ch != u'.' && ch != u'-')
                return at;
        }
        return gt;
    }

    QStringView m_text;
};

} // namespace

QString StyledText::plainText() const
{
    QString text;
    for (const InlineRun &run : runs)
        text += run.text;
    return text;
}

StyledText MarkdownInline::attributedInlineMarkdown(const QString &text)
{
    QList<InlineNode> nodes;
    InlineParser(text).parse(0, text.size(), QString(), nodes);

    StyledText styled;
    for (const InlineNode &node : std::as_const(nodes)) {
        if (node.text.isEmpty())
            continue;
        if (!styled.runs.isEmpty()) {
            InlineRun &last = styled.runs.last();
            if (last.emphasis == node.emphasis && last.strong == node.strong && last.code == node.code
                && last.link == node.link && last.strikethrough == node.strikethrough) {
                last.text += node.text;
                continue;
            }
        }
        styled.runs.append(InlineRun{node.text, node.emphasis, node.strong, node.code, node.link, node.strikethrough});
    }
    return styled;
}

} // namespace quorvel
