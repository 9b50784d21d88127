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

// Where the `[` or `(` at a position of one stretch closes, -1 when it never does. Every walk that meets
// a bracket already known jumps over it, so a text full of brackets is walked once rather than once per
// bracket. A link label's stretch also takes the closes its outer stretch found inside the label: such a
// walk never looked past its close, so it goes the same in the shorter text. `longestTicksAfter` keeps,
// per end of a backtick run, the longest run after it in this stretch.
class ClosingMemo
{
public:
    ClosingMemo(const ClosingMemo *outer, qsizetype end)
        : m_outer(outer)
        , m_end(end)
    {
    }

    std::optional<qsizetype> known(bool square, qsizetype at) const
    {
        const QHash<qsizetype, qsizetype> &ends = square ? m_bracket : m_paren;
        if (const auto found = ends.constFind(at); found != ends.cend())
            return *found;
        if (m_outer) {
            if (const auto outer = m_outer->known(square, at); outer && *outer >= 0 && *outer < m_end)
                return outer;
        }
        return std::nullopt;
    }

    void remember(bool square, qsizetype at, qsizetype end) { (square ? m_bracket : m_paren).insert(at, end); }

    QHash<qsizetype, qsizetype> longestTicksAfter;

private:
    const ClosingMemo *m_outer = nullptr;
    qsizetype m_end = 0;
    QHash<qsizetype, qsizetype> m_bracket;
    QHash<qsizetype, qsizetype> m_paren;
};

// Links inside link labels are read to this depth; deeper brackets stay text, as each level is a
// nested call and a text of thousands of nested links would exhaust the stack.
constexpr int maximumLinkDepth = 32;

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
    void parse(qsizetype begin, qsizetype end, const QString &link, QList<InlineNode> &nodes, int depth = 0,
               const ClosingMemo *outerMemo = nullptr) const
    {
        const bool readsLinks = depth < maximumLinkDepth;
        const QStringView text = m_text.first(end);
        QList<DelimiterRun> delimiters;
        ClosingMemo memo(outerMemo, end);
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
            if (c == u'!' && readsLinks && i + 1 < end && text[i + 1] == u'[') {
                // An image shows only its description, as plain text; its source is never fetched.
                if (const auto image = linkSyntax(text, i + 1, memo)) {
                    QList<InlineNode> description;
                    parse(image->labelBegin, image->labelEnd, QString(), description, depth + 1, &memo);
                    for (const InlineNode &node : std::as_const(description))
                        literal += node.text;
                    i = image->end;
                    continue;
                }
            }
            if (c == u'[' && readsLinks) {
                if (const auto found = linkSyntax(text, i, memo)) {
                    flush();
                    parse(found->labelBegin, found->labelEnd, found->destination, nodes, depth + 1, &memo);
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
        if (delimiters.isEmpty())
            return;
        // Per kind of closer, the index at and below which no opener can serve; keeps the search from
        // walking the same failed openers again.
        std::array<qsizetype, 13> openersBottom;
        openersBottom.fill(-1);
        auto bottomSlot = [](const DelimiterRun &closer) -> qsizetype {
            if (closer.marker == u'~')
                return 12;
            return (closer.marker == u'_' ? 6 : 0) + (closer.canOpen ? 3 : 0) + closer.original % 3;
        };
        // The runs still on the stack, as links to the next one down: a pair drops everything between
        // its runs and an opener search drops the spent runs it meets, so no search walks them again.
        QList<qsizetype> below(delimiters.size());
        for (qsizetype k = 0; k < below.size(); ++k)
            below[k] = k - 1;
        // Styles are counted per node as opened and closed spans and applied once at the end, as marking
        // every node inside each pair took time in the square of the nesting.
        const qsizetype firstNode = delimiters.front().node;
        const qsizetype nodeCount = delimiters.back().node - firstNode + 1;
        std::array<QList<qsizetype>, 3> spanEdges; // emphasis, strong, strikethrough
        for (QList<qsizetype> &edges : spanEdges)
            edges.fill(0, nodeCount + 1);

        qsizetype c = 0;
        while (c < delimiters.size()) {
            DelimiterRun &closer = delimiters[c];
            if (!closer.active || !closer.canClose) {
                ++c;
                continue;
            }
            qsizetype &bottom = openersBottom[bottomSlot(closer)];
            qsizetype above = c;
            qsizetype o = below[c];
            while (o > bottom) {
                const DelimiterRun &opener = delimiters[o];
                if (!opener.active) {
                    o = below[o];
                    below[above] = o;
                    continue;
                }
                // The rule of 3: `*foo**bar*` keeps the inner `**` as text.
                const bool eitherBoth = opener.canClose || closer.canOpen;
                const qsizetype sum = opener.original + closer.original;
                const bool ruleOfThree = closer.marker != u'~' && eitherBoth && sum % 3 == 0
                                         && (opener.original % 3 != 0 || closer.original % 3 != 0);
                if (opener.canOpen && opener.marker == closer.marker && !ruleOfThree)
                    break;
                above = o;
                o = below[o];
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
            QList<qsizetype> &edges = spanEdges[closer.marker == u'~' ? 2 : used == 2 ? 1 : 0];
            ++edges[opener.node + 1 - firstNode];
            --edges[closer.node - firstNode];
            nodes[opener.node].text.chop(used);
            nodes[closer.node].text.remove(0, used);
            opener.count -= used;
            closer.count -= used;
            below[c] = o;
            if (opener.count == 0)
                opener.active = false;
            if (closer.count == 0) {
                closer.active = false;
                ++c;
            }
        }

        std::array<qsizetype, 3> open{0, 0, 0};
        for (qsizetype n = 0; n < nodeCount; ++n) {
            for (std::size_t style = 0; style < open.size(); ++style)
                open[style] += spanEdges[style][n];
            InlineNode &node = nodes[firstNode + n];
            node.emphasis = node.emphasis || open[0] > 0;
            node.strong = node.strong || open[1] > 0;
            node.strikethrough = node.strikethrough || open[2] > 0;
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

    // The `]` that closes the `[` at `at` (skipping escapes and code spans), or the `)` that balances the
    // `(` at `at` (skipping escapes), or -1. The walk from a bracket met on the way goes exactly as it would
    // from there, so its known end is jumped to.
    static qsizetype closingBracket(QStringView text, qsizetype at, bool square, ClosingMemo &memo)
    {
        const QChar opening = square ? u'[' : u'(';
        const QChar closing = square ? u']' : u')';
        if (const auto known = memo.known(square, at))
            return *known;
        QList<qsizetype> open{at};
        qsizetype j = at + 1;
        while (j < text.size()) {
            const QChar c = text[j];
            if (c == u'\\') {
                j += 2;
            } else if (square && c == u'`') {
                // brackets inside a code span don't count
                j = pastCodeSpan(text, j, memo);
            } else if (c == opening) {
                if (const auto known = memo.known(square, j)) {
                    if (*known < 0)
                        break;
                    j = *known + 1;
                } else {
                    open.append(j++);
                }
            } else if (c == closing) {
                memo.remember(square, open.takeLast(), j);
                if (open.isEmpty())
                    return j;
                ++j;
            } else {
                ++j;
            }
        }
        for (qsizetype unclosed : std::as_const(open))
            memo.remember(square, unclosed, -1);
        return -1;
    }

    // Where the bracket walk goes on from the backtick at `at`: the ticks from there to the run's end
    // open a code span closed by the first later stretch of as many ticks; when there is none, the walk
    // tries one tick fewer. Only a tail no longer than the longest later run can close, so that tail is
    // found at once instead of searching the rest of the text once per tick.
    static qsizetype pastCodeSpan(QStringView text, qsizetype at, ClosingMemo &memo)
    {
        const qsizetype runEnd = at + runLength(text, at, u'`');
        qsizetype ticks = runEnd - at;
        const auto known = memo.longestTicksAfter.constFind(runEnd);
        if (known == memo.longestTicksAfter.cend()) {
            if (const qsizetype close = text.indexOf(QString(ticks, u'`'), runEnd); close >= 0)
                return close + ticks;
            qsizetype longest = 0;
            for (qsizetype k = runEnd; k < text.size();) {
                const qsizetype run = runLength(text, k, u'`');
                longest = std::max(longest, run);
                k += std::max<qsizetype>(run, 1);
            }
            memo.longestTicksAfter.insert(runEnd, longest);
            ticks = std::min(ticks, longest);
        } else {
            ticks = std::min(ticks, *known);
        }
        if (ticks == 0)
            return runEnd;
        return text.indexOf(QString(ticks, u'`'), runEnd) + ticks;
    }

    // [label](destination "optional title")
    static std::optional<LinkSyntax> linkSyntax(QStringView text, qsizetype at, ClosingMemo &memo)
    {
        const qsizetype close = closingBracket(text, at, true, memo);
        if (close < 0 || close + 1 >= text.size() || text[close + 1] != u'(')
            return std::nullopt;
        // Parentheses inside the destination must balance, as in "(a(b))".
        const qsizetype destEnd = closingBracket(text, close + 1, false, memo);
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
        // The look stops at the next `<` too: a target never holds one, and so a text of unclosed `<`
        // is looked through once.
        qsizetype gt = at + 1;
        while (gt < text.size() && text[gt] != u'>' && text[gt] != u'<' && text[gt] != u' ' && text[gt] != u'\n')
            ++gt;
        if (gt >= text.size() || text[gt] != u'>')
            return at;
        const QStringView target = text.mid(at + 1, gt - at - 1);
        const qsizetype colon = target.indexOf(u':');
        if (colon < 2)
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
