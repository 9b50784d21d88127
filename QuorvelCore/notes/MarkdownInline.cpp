#include "notes/MarkdownInline.h"

namespace quorvel {

namespace {

struct Style
{
    bool emphasis = false;
    bool strong = false;
    QString link;
};

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || QStringLiteral("$+<=>^`|~").contains(c));
}

class InlineParser
{
public:
    explicit InlineParser(QList<InlineRun> &runs)
        : m_runs(runs)
    {
    }

    void parse(QStringView text, const Style &style)
    {
        QString literal;
        auto flush = [&] {
            append(literal, style, false);
            literal.clear();
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) {
                literal.append(text[i + 1]);
                i += 2;
                continue;
            }
            if (c == u'`') {
                if (const qsizetype end = codeSpan(text, i, literal, style, flush); end > i) {
                    i = end;
                    continue;
                }
                const qsizetype run = runLength(text, i, u'`');
                literal.append(text.mid(i, run));
                i += run;
                continue;
            }
            if (c == u'[') {
                if (const qsizetype end = inlineLink(text, i, style, flush); end > i) {
                    i = end;
                    continue;
                }
            }
            if (c == u'<') {
                if (const qsizetype end = autolink(text, i, style, flush); end > i) {
                    i = end;
                    continue;
                }
            }
            if (c == u'*' || c == u'_') {
                if (const qsizetype end = emphasisSpan(text, i, style, flush); end > i) {
                    i = end;
                    continue;
                }
                const qsizetype run = runLength(text, i, c);
                literal.append(text.mid(i, run));
                i += run;
                continue;
            }
            literal.append(c);
            ++i;
        }
        flush();
    }

private:
    static qsizetype runLength(QStringView text, qsizetype from, QChar c)
    {
        qsizetype end = from;
        while (end < text.size() && text[end] == c)
            ++end;
        return end - from;
    }

    void append(const QString &text, const Style &style, bool code)
    {
        if (text.isEmpty())
            return;
        InlineRun run{text, style.emphasis, style.strong, code, style.link};
        if (!m_runs.isEmpty()) {
            InlineRun &last = m_runs.last();
            if (last.emphasis == run.emphasis && last.strong == run.strong && last.code == run.code && last.link == run.link) {
                last.text += text;
                return;
            }
        }
        m_runs.append(run);
    }

    template<typename Flush>
    qsizetype codeSpan(QStringView text, qsizetype at, QString &, const Style &style, Flush &flush)
    {
        const qsizetype ticks = runLength(text, at, u'`');
        qsizetype search = at + ticks;
        while (search < text.size()) {
            const qsizetype next = text.indexOf(u'`', search);
            if (next < 0)
                return at;
            const qsizetype closing = runLength(text, next, u'`');
            if (closing == ticks) {
                QString content = text.mid(at + ticks, next - at - ticks).toString();
                content.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ') && !content.trimmed().isEmpty())
                    content = content.mid(1, content.size() - 2);
                flush();
                append(content, style, true);
                return next + closing;
            }
            search = next + closing;
        }
        return at;
    }

    // [label](destination "optional title")
    template<typename Flush>
    qsizetype inlineLink(QStringView text, qsizetype at, const Style &style, Flush &flush)
    {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype j = at; j < text.size(); ++j) {
            if (text[j] == u'\\') {
                ++j;
                continue;
            }
            if (text[j] == u'`') {
                // brackets inside a code span don't count
                const qsizetype ticks = runLength(text, j, u'`');
                const qsizetype end = text.indexOf(text.mid(j, ticks), j + ticks);
                if (end > 0)
                    j = end + ticks - 1;
                continue;
            }
            if (text[j] == u'[')
                ++depth;
            else if (text[j] == u']' && --depth == 0) {
                close = j;
                break;
            }
        }
        if (close < 0 || close + 1 >= text.size() || text[close + 1] != u'(')
            return at;
        // Parentheses inside the destination must balance, as in "(a(b))".
        qsizetype destEnd = -1;
        int parens = 0;
        for (qsizetype j = close + 2; j < text.size(); ++j) {
            if (text[j] == u'\\') {
                ++j;
            } else if (text[j] == u'(') {
                ++parens;
            } else if (text[j] == u')' && parens-- == 0) {
                destEnd = j;
                break;
            }
        }
        if (destEnd < 0)
            return at;
        QStringView inside = text.mid(close + 2, destEnd - close - 2).trimmed();
        QString destination;
        if (inside.startsWith(u'<')) {
            const qsizetype gt = inside.indexOf(u'>');
            if (gt < 0)
                return at;
            destination = inside.mid(1, gt - 1).toString();
        } else {
            const qsizetype space = inside.indexOf(u' ');
            destination = (space < 0 ? inside : inside.left(space)).toString();
            if (space >= 0) {
                const QStringView title = inside.mid(space).trimmed();
                const bool quoted = title.size() >= 2 && ((title.front() == u'"' && title.back() == u'"') || (title.front() == u'\'' && title.back() == u'\''));
                if (!quoted)
                    return at;
            }
        }
        if (destination.contains(u'\n'))
            return at;
        flush();
        Style inner = style;
        inner.link = destination;
        parse(text.mid(at + 1, close - at - 1), inner);
        return destEnd + 1;
    }

    // <scheme:rest> with no spaces
    template<typename Flush>
    qsizetype autolink(QStringView text, qsizetype at, const Style &style, Flush &flush)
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
        flush();
        Style inner = style;
        inner.link = target.toString();
        append(target.toString(), inner, false);
        return gt + 1;
    }

    static bool isFlankingOpen(QStringView text, qsizetype at, qsizetype run, QChar marker)
    {
        const qsizetype after = at + run;
        if (after >= text.size() || text[after].isSpace())
            return false;
        // An underscore inside a word (snake_case) is not emphasis.
        if (marker == u'_' && at > 0 && text[at - 1].isLetterOrNumber())
            return false;
        return true;
    }

    static bool isFlankingClose(QStringView text, qsizetype at, qsizetype run, QChar marker)
    {
        if (at == 0 || text[at - 1].isSpace())
            return false;
        if (marker == u'_' && at + run < text.size() && text[at + run].isLetterOrNumber())
            return false;
        return true;
    }

    template<typename Flush>
    qsizetype emphasisSpan(QStringView text, qsizetype at, const Style &style, Flush &flush)
    {
        const QChar marker = text[at];
        const qsizetype run = runLength(text, at, marker);
        if (!isFlankingOpen(text, at, run, marker))
            return at;
        // Prefer strong for a run of two or more, then emphasis.
        for (const qsizetype width : {std::min<qsizetype>(run, 3), qsizetype(2), qsizetype(1)}) {
            if (width > run)
                continue;
            const qsizetype close = findCloser(text, at + width, marker, width);
            if (close < 0)
                continue;
            flush();
            Style inner = style;
            if (width >= 2)
                inner.strong = true;
            if (width == 1 || width == 3)
                inner.emphasis = true;
            // A longer opening run leaves its extra markers as text.
            append(text.mid(at, run - width).toString(), style, false);
            parse(text.mid(at + run, close - at - run), inner);
            return close + width;
        }
        return at;
    }

    static qsizetype findCloser(QStringView text, qsizetype from, QChar marker, qsizetype width)
    {
        qsizetype j = from;
        while (j < text.size()) {
            if (text[j] == u'\\') {
                j += 2;
                continue;
            }
            if (text[j] == u'`') {
                const qsizetype ticks = runLength(text, j, u'`');
                const qsizetype end = text.indexOf(text.mid(j, ticks), j + ticks);
                j = end > 0 ? end + ticks : j + ticks;
                continue;
            }
            if (text[j] == marker) {
                const qsizetype run = runLength(text, j, marker);
                if (run >= width && j > from && isFlankingClose(text, j, run, marker))
                    return j + run - width;
                j += run;
                continue;
            }
            ++j;
        }
        return -1;
    }

    QList<InlineRun> &m_runs;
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
    StyledText styled;
    InlineParser(styled.runs).parse(text, Style{});
    return styled;
}

} // namespace quorvel
