/*
 * Wraps ICU's regular expressions for Qt strings. The constructor compiles the pattern once and
 * keeps either the compiled form or an error text; each query then makes its own matcher from it
 * and converts the results back. Nothing here throws for a bad pattern: matcherFor() gives null,
 * and the queries answer with no match, a count of zero or the text unchanged. The free functions
 * at the end compile anew on each call, so a pattern used repeatedly is cheaper as a kept
 * IcuRegex.
 */
#include "support/IcuRegex.h"
#include "support/IcuText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace quorvel {

namespace {

using icutext::aliasOf;
using icutext::toQString;

// Options are independent bits, so any combination adds up in one flag word.
uint32_t icuFlags(RegexOptions options)
{
    uint32_t flags = 0;
    if (options.testFlag(RegexOption::caseInsensitive))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.testFlag(RegexOption::allowCommentsAndWhitespace))
        flags |= UREGEX_COMMENTS;
    if (options.testFlag(RegexOption::ignoreMetacharacters))
        flags |= UREGEX_LITERAL;
    if (options.testFlag(RegexOption::dotMatchesLineSeparators))
        flags |= UREGEX_DOTALL;
    if (options.testFlag(RegexOption::anchorsMatchLines))
        flags |= UREGEX_MULTILINE;
    if (options.testFlag(RegexOption::useUnixLineSeparators))
        flags |= UREGEX_UNIX_LINES;
    if (options.testFlag(RegexOption::useUnicodeWordBoundaries))
        flags |= UREGEX_UWORD;
    return flags;
}

// True for ASCII characters other than letters and digits, including space and underscore. Letters
// and digits must stay out, since a backslash would give them a meaning: "d" would become the
// digit class.
bool isAsciiSyntax(char16_t c)
{
    return c < 0x80 && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
}

} // namespace

struct IcuRegex::Compiled
{
    std::unique_ptr<icu::RegexPattern> pattern;
    QString error;

    // A matcher of its own per call: RegexPattern is shareable, RegexMatcher is not.
    std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::UnicodeString &input) const
    {
        // Null after a failed compile; callers test the matcher rather than the pattern.
        if (!pattern)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        if (U_FAILURE(status))
            return nullptr;
        return matcher;
    }
};

namespace {

// Reads the match the matcher stands on, so it may be called only after a successful find. Offsets
// are UTF-16 units and fit QString positions. captures[0] is the whole match, followed by one
// entry per group: "a(x)?(y*)" on "za" gives start 1, length 1 and the captures "a", null and "".
RegexMatch currentMatch(icu::RegexMatcher &matcher)
{
    UErrorCode status = U_ZERO_ERROR;
    RegexMatch match;
    match.start = matcher.start(status);
    match.length = matcher.end(status) - match.start;
    const int32_t groups = matcher.groupCount();
    for (int32_t group = 0; group <= groups; ++group) {
        if (matcher.start(group, status) < 0)
            match.captures.append(QString());
        else {
            // A group that matched nothing stays an empty, non-null string, which keeps it apart
            // from the null of a group that took no part.
            QString text = toQString(matcher.group(group, status));
            if (text.isNull())
                text = QStringLiteral("");
            match.captures.append(text);
        }
    }
    return match;
}

} // namespace

IcuRegex::IcuRegex(const QString &pattern, RegexOptions options)
    : m_pattern(pattern)
{
    auto compiled = std::make_shared<Compiled>();
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    compiled->pattern.reset(icu::RegexPattern::compile(aliasOf(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status)) {
        // Keeps pattern null whenever error is set, as isValid() and matcherFor() go by the
        // pattern alone.
        compiled->pattern.reset();
        compiled->error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
    }
    m_compiled = std::move(compiled);
}

bool IcuRegex::isValid() const
{
    return m_compiled->pattern != nullptr;
}

QString IcuRegex::errorText() const
{
    return m_compiled->error;
}

// The whole text must match, unlike contains(), which accepts a match anywhere.
bool IcuRegex::matches(QStringView text) const
{
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    UErrorCode status = U_ZERO_ERROR;
    return matcher && matcher->matches(status) && U_SUCCESS(status);
}

bool IcuRegex::contains(QStringView text) const
{
    return firstMatch(text).has_value();
}

std::optional<RegexMatch> IcuRegex::firstMatch(QStringView text, qsizetype from) const
{
    // The matcher refers to this string instead of copying it, so `input` has to be a named local
    // that outlives the matcher; the other queries do the same.
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    // `from` may equal the size, where an empty match can still be found: "x*" from 3 in "abc"
    // gives start 3, length 0.
    if (!matcher || from < 0 || from > text.size())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher);
}

QList<RegexMatch> IcuRegex::allMatches(QStringView text) const
{
    QList<RegexMatch> matches;
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    if (!matcher)
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    // Each find resumes after the previous match, and ICU steps past an empty one, so the loop
    // ends: "x*" on "ab" gives three empty matches, at 0, 1 and 2.
    while (matcher->find(status) && U_SUCCESS(status))
        matches.append(currentMatch(*matcher));
    return matches;
}

// Walks the matches as allMatches() does, but without building captures.
qsizetype IcuRegex::countMatches(QStringView text) const
{
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    qsizetype count = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher && matcher->find(status) && U_SUCCESS(status))
        ++count;
    return count;
}

// In the template "$1" stands for a group and a backslash makes the next character literal. A
// template ICU rejects, such as "$2" for a pattern with one group, gives the text back unchanged.
QString IcuRegex::replaceAll(QStringView text, QStringView replacementTemplate) const
{
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    if (!matcher)
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = matcher->replaceAll(aliasOf(replacementTemplate), status);
    return U_SUCCESS(status) ? toQString(result) : text.toString();
}

QString IcuRegex::replaceFirst(QStringView text, QStringView replacementTemplate) const
{
    const icu::UnicodeString input = aliasOf(text);
    auto matcher = m_compiled->matcherFor(input);
    if (!matcher)
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = matcher->replaceFirst(aliasOf(replacementTemplate), status);
    return U_SUCCESS(status) ? toQString(result) : text.toString();
}

// Makes text match itself inside a pattern: "a.b" becomes "a\.b". Spaces and "#" are escaped too,
// so the result also holds under allowCommentsAndWhitespace.
QString IcuRegex::escapedPattern(QStringView literal)
{
    QString escaped;
    escaped.reserve(literal.size() * 2);
    for (QChar c : literal) {
        if (isAsciiSyntax(c.unicode()))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Only "$" and the backslash are special in a replacement, so "$5" becomes "\$5" and is inserted
// as written; escapedPattern() serves the pattern side.
QString IcuRegex::escapedTemplate(QStringView literal)
{
    QString escaped;
    escaped.reserve(literal.size() * 2);
    for (QChar c : literal) {
        if (c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

bool regexContains(QStringView text, const QString &pattern, RegexOptions options)
{
    return IcuRegex(pattern, options).contains(text);
}

std::optional<RegexMatch> regexFirstMatch(QStringView text, const QString &pattern, RegexOptions options)
{
    return IcuRegex(pattern, options).firstMatch(text);
}

QString regexReplaceAll(QStringView text, const QString &pattern, QStringView replacementTemplate, RegexOptions options)
{
    return IcuRegex(pattern, options).replaceAll(text, replacementTemplate);
}

} // namespace quorvel
