/*
 * Reads a report out of an assistant action's result and rewrites its Markdown so that links show
 * as text. The rewrite goes line by line: a link reference definition gets its destination wrapped
 * as code, and other text goes through an inline pass that replaces each match by its kind. The
 * joined result is then parsed with the app's own Markdown code, and if a link is still found,
 * each line that is not blank becomes one code span.
 */
#include "assistant/HandoffReport.h"

#include "assistant/TuvoAction.h"
#include "notes/MarkdownBlockParser.h"
#include "notes/MarkdownInline.h"
#include "support/DateCoding.h"
#include "support/IcuRegex.h"
#include "support/PostgresTimestamp.h"
#include "support/TextRules.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Tried in this order at each position: a code span first, so nothing inside one is touched.
const QStringList &inlineAlternatives()
{
    // Joined into one pattern, so capture groups are numbered across the whole list: 1 is the
    // backtick run, 2 the link text, 3 and 4 the destination with and without angle brackets, 5 an
    // address and 6 an e-mail in angle brackets. The last four entries capture nothing. A new
    // capturing group, or a changed order, shifts the numbers that neutralizeInline tests.
    static const QStringList alternatives{
        uR"re((?<!`)(`+)(?!`).*?(?<!`)\1(?!`))re"_s,
        uR"re(!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*(?:<([^<>\n]*)>|((?:[^\s()<>]|\([^\s()]*\))*))(?:\s+(?:"[^"]*"|'[^']*'|\([^()]*\)))?\s*\))re"_s,
        uR"re(<([A-Za-z][A-Za-z0-9+.\-]{1,31}:[^<>\s]*)>)re"_s,
        uR"re(<([^<>\s@]+@[^<>\s]+)>)re"_s,
        uR"re([A-Za-z][A-Za-z0-9+.\-]*://(?:[^\s<>`()]|\([^\s<>`()]*\))*(?:[^\s<>`().,;:!?]|\([^\s<>`()]*\)))re"_s,
        uR"re((?:mailto|xmpp):(?:[^\s<>`()]|\([^\s<>`()]*\))*(?:[^\s<>`().,;:!?]|\([^\s<>`()]*\)))re"_s,
        uR"re((?<!\w)www\.(?:[^\s<>`()]|\([^\s<>`()]*\))*(?:[^\s<>`().,;:!?]|\([^\s<>`()]*\)))re"_s,
        uR"re([\w.+\-]+@[A-Za-z0-9_\-]+(?:\.[A-Za-z0-9_\-]+)+)re"_s,
    };
    return alternatives;
}

// Compiled once; absent when a pattern does not compile, and then every step keeps its input.
const std::optional<IcuRegex> &inlineLinkPattern()
{
    static const std::optional<IcuRegex> pattern = [] () -> std::optional<IcuRegex> {
        IcuRegex regex(inlineAlternatives().join(u'|'), RegexOption::caseInsensitive);
        if (!regex.isValid())
            return std::nullopt;
        return regex;
    }();
    return pattern;
}

// Matches a whole line. In "[a]: page 'T'", group 1 is "[a]: " with its spacing, group 3 is "page"
// (group 2 if it stood in angle brackets) and group 4 is the rest. A label that starts with ^ does
// not match, so a footnote gets the inline pass only.
const std::optional<IcuRegex> &linkDefinitionPattern()
{
    static const std::optional<IcuRegex> pattern = [] () -> std::optional<IcuRegex> {
        IcuRegex regex(uR"re(^( {0,3}\[(?!\^)[^\]\n]+\]:[ \t]*)(?:<([^<>\n]*)>|(\S+))(.*)$)re"_s);
        if (!regex.isValid())
            return std::nullopt;
        return regex;
    }();
    return pattern;
}

bool hasLink(const StyledText &styled)
{
    return std::any_of(styled.runs.cbegin(), styled.runs.cend(), [](const InlineRun &run) { return !run.link.isEmpty(); });
}

} // namespace

std::optional<HandoffReport> HandoffReport::fromAction(const TuvoAction &action)
{
    if (action.kind != TuvoActionKind::handoffAI || !action.result || !action.result->is_object())
        return std::nullopt;
    const Json &result = *action.result;
    const auto report = result.find("report");
    if (report == result.end() || !report->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(report->get<std::string>());
    if (trimmedWhitespaceAndNewlines(text).isEmpty())
        return std::nullopt;
    std::optional<QDateTime> reportedAt;
    // A missing time does not cost the report: it is returned without one, and byline then drops
    // that part.
    if (const auto at = result.find("reported_at"); at != result.end() && at->is_string())
        reportedAt = parseServerTimestamp(QString::fromStdString(at->get<std::string>()));
    return HandoffReport(text, reportedAt);
}

QString HandoffReport::byline(const QDateTime &now, const QString &zoneId, const QLocale &locale) const
{
    if (!reportedAt)
        return u"From your AI"_s;
    // Both moments become days in the same zone, so a report from 23:50 read at 00:10 shows its
    // date, not its time.
    const bool sameDay = DateCoding::dayIn(*reportedAt, zoneId) == DateCoding::dayIn(now, zoneId);
    const QString localeId = DateCoding::CldrDateFormat::localeId(locale);
    QString when = DateCoding::CldrDateFormat::fromTemplate(sameDay ? u"jmm"_s : u"MMMd"_s, localeId, zoneId)
                       .format(*reportedAt);
    // Some locales put a narrow no-break space (U+202F) before AM or PM; the byline uses a plain
    // space instead.
    when.replace(QChar(0x202F), u' ');
    return u"From your AI · "_s + when;
}

// A code span closes at a backtick run as long as its opening one, so the fence is one longer than
// the longest run inside: a text with a run of two gets a fence of three. A backtick at either end
// would merge with the fence, so a space is then put on both sides.
QString HandoffReport::codeSpan(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(longest + 1, u'`');
    const QString pad = text.startsWith(u'`') || text.endsWith(u'`') ? u" "_s : QString();
    return fence + pad + text + pad + fence;
}

// Copies the text between matches as it stands and tells the kind of each match by the capture
// group that took part. Without a usable pattern the text comes back unchanged, and the check at
// the end of safeMarkdown decides.
QString HandoffReport::neutralizeInline(const QString &text)
{
    const std::optional<IcuRegex> &pattern = inlineLinkPattern();
    if (text.isEmpty() || !pattern)
        return text;
    QString out;
    qsizetype copied = 0;
    for (const RegexMatch &match : pattern->allMatches(text)) {
        out += QStringView(text).mid(copied, match.start - copied);
        copied = match.start + match.length;
        if (match.tookPart(1)) {
            out += match.captured(0);
        } else if (match.tookPart(2)) {
            // The link text can hold an address or an image of its own, so it takes the same pass;
            // it is shorter than the match, so the recursion ends. [docs](page) becomes docs
            // (`page`), and an empty destination leaves just the text.
            out += neutralizeInline(match.captured(2));
            const QString destination = trimmedSpacesAndTabs(match.tookPart(3) ? match.captured(3) : match.captured(4));
            if (!destination.isEmpty())
                out += u" ("_s + codeSpan(destination) + u')';
        } else if (match.tookPart(5)) {
            out += codeSpan(match.captured(5));
        } else if (match.tookPart(6)) {
            out += codeSpan(match.captured(6));
        } else {
            out += codeSpan(match.captured(0));
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString HandoffReport::neutralizeLine(const QString &line)
{
    const std::optional<IcuRegex> &pattern = linkDefinitionPattern();
    const std::optional<RegexMatch> match = pattern ? pattern->firstMatch(line) : std::nullopt;
    if (!match)
        return neutralizeInline(line);
    const QString destination = trimmedSpacesAndTabs(match->tookPart(2) ? match->captured(2) : match->captured(3));
    // The label stays readable, and what follows the destination can hold an address too, so it
    // takes the inline pass.
    return match->captured(1) + (destination.isEmpty() ? QString() : codeSpan(destination))
        + neutralizeInline(match->captured(4));
}

// Parses the text once as a single inline run and once block by block; a link seen either way
// counts.
bool HandoffReport::rendersLinks(const QString &markdown)
{
    if (hasLink(MarkdownInline::attributedInlineMarkdown(markdown)))
        return true;
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(markdown);
    return std::any_of(blocks.cbegin(), blocks.cend(), [](const MarkdownBlock &block) {
        return hasLink(MarkdownInline::attributedInlineMarkdown(block.text));
    });
}

QString HandoffReport::safeMarkdown() const
{
    QString normalized = text;
    // Without this, a carriage return would stay at the end of each line through the rewrite.
    normalized.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = normalized.split(u'\n');
    for (QString &line : lines)
        line = neutralizeLine(line);
    const QString result = lines.join(u'\n');
    if (!rendersLinks(result))
        return result;
    // A link survived the rewrite: show every line as literal code.
    QStringList fallback = result.split(u'\n');
    for (QString &line : fallback) {
        // Blank lines stay blank, which keeps the paragraphs apart. A line that already holds code
        // spans gets a longer fence, so its backticks show as text.
        if (!trimmedSpacesAndTabs(line).isEmpty())
            line = codeSpan(line);
    }
    return fallback.join(u'\n');
}

} // namespace quorvel
