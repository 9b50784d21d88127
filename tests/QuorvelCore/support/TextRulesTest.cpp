/*
 * Fixes the text rules by example: regular expressions and their templates, white space, case
 * mapping, ordering, user-perceived characters and a strict float reader. Larger sets of examples
 * are tables of structs fed to parameterised suites, where one test body runs once per row; the
 * rest are single tests. Offsets are in UTF-16 units while counts of characters are in grapheme
 * clusters, and several tests exist to keep the two apart.
 */
#include "support/TextRules.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace quorvel;

namespace {

// ---- regular expressions ------------------------------------------------------------------------

struct ReplaceCase
{
    // The rows point at string literals, which live as long as the program, so copying a row is
    // cheap and nothing has to be freed.
    const char16_t *pattern;
    const char16_t *text;
    const char16_t *replacement;
    const char16_t *expected;
};

class IcuRegexReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(IcuRegexReplaceTest, ReplacesWithTemplates)
{
    const ReplaceCase &c = GetParam();
    const IcuRegex regex(QString::fromUtf16(c.pattern));
    // A pattern that fails to compile would leave the text unchanged, so the error is reported
    // here before the replacement is compared.
    ASSERT_TRUE(regex.isValid()) << qPrintable(regex.errorText());
    EXPECT_EQ(regex.replaceAll(QString::fromUtf16(c.text), QString::fromUtf16(c.replacement)),
              QString::fromUtf16(c.expected));
}

// In templates $1 and ${word} insert groups, while \$ is a plain dollar: each x in "axbx" becomes
// the characters $1. The last row has no line option, so ^ matches at the start of the text alone
// and the second "-" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcuRegexReplaceTest,
    ::testing::Values(
        ReplaceCase{u"\\[task\\](.*?)\\[/task\\]", u"Do [task]this[/task] now", u"$1", u"Do this now"},
        ReplaceCase{u"\\[([^\\]]+)\\]\\(mention://[^)]+\\)", u"Ask [Ana](mention://42) today", u"@$1", u"Ask @Ana today"},
        ReplaceCase{u"(\\w+)@(\\w+)", u"a@b c@d", u"$2@$1", u"b@a d@c"},
        ReplaceCase{u"x", u"axbx", u"\\$1", u"a$1b$1"},
        ReplaceCase{u"(?<word>h\\w+)", u"hi there", u"<${word}>", u"<hi> t<here>"},
        // "\s" is Unicode white space including no-break space; "\d" any decimal digit.
        ReplaceCase{u"\\s+", u"a\u00A0\u2003b\tc", u" ", u"a b c"},
        ReplaceCase{u"\\d", u"7\u0665", u"#", u"##"},
        ReplaceCase{u"^-", u"-a\n-b", u"*", u"*a\n-b"}));

TEST(IcuRegexTest, MatchesSearchesAndReportsGroupsInUtf16Units)
{
    const IcuRegex link(QStringLiteral("🔗 \\*\\*Link:\\*\\* (https?://\\S+)"));
    const QString text = QStringLiteral("😀 note\n🔗 **Link:** https://example.com/a?b=1 more");
    const auto match = link.firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->captured(1), QStringLiteral("https://example.com/a?b=1"));
    // In UTF-16 units the match starts at 8: two for the emoji, five for " note" and one for the
    // line break. Counting code points would give 7 and make the mid() below cut the wrong piece.
    EXPECT_EQ(match->start, text.indexOf(u"🔗"));
    EXPECT_EQ(text.mid(match->start, match->length), match->captured(0));

    const IcuRegex optionalGroup(QStringLiteral("a(b)?(c)"));
    const auto groups = optionalGroup.firstMatch(u"ac");
    ASSERT_TRUE(groups);
    // The skipped group still keeps its number, so "c" is group 2 and callers can tell an absent
    // group from one that matched.
    EXPECT_FALSE(groups->tookPart(1));
    EXPECT_TRUE(groups->tookPart(2));

    const IcuRegex snake(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)+\\b"));
    EXPECT_TRUE(snake.contains(u"rate_limit_exceeded: try later"));
    EXPECT_FALSE(snake.contains(u"Rate limit"));
    EXPECT_TRUE(IcuRegex(QStringLiteral("\\+\\d{2}$")).matches(u"+05"));
    // matches() needs the whole text to fit, so three digits fail although two of them would be
    // found by a search.
    EXPECT_FALSE(IcuRegex(QStringLiteral("\\d{2}")).matches(u"123"));
    // The four are the empty match at 0, "aa" at 1, and empty ones at 3 and 4. A search that did
    // not step forward after an empty match would never end.
    EXPECT_EQ(IcuRegex(QStringLiteral("a*")).allMatches(u"baab").size(), 4); // empty matches advance
    EXPECT_EQ(IcuRegex(QStringLiteral("o")).countMatches(u"foo boo"), 4);
    EXPECT_EQ(IcuRegex(QStringLiteral("o")).replaceFirst(u"foo", u"0"), QStringLiteral("f0o"));
    EXPECT_TRUE(IcuRegex(QStringLiteral("HELLO"), RegexOption::caseInsensitive).contains(u"say hello"));
    EXPECT_TRUE(IcuRegex(QStringLiteral("^b$"), RegexOption::anchorsMatchLines).contains(u"a\nb\nc"));
}

TEST(IcuRegexTest, InvalidPatternsMatchNothingAndEscapesAreLiteral)
{
    const IcuRegex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.errorText().isEmpty());
    EXPECT_FALSE(broken.contains(u"(unclosed"));
    // Replacing with a broken pattern hands the text back untouched.
    EXPECT_EQ(broken.replaceAll(u"text", u"x"), QStringLiteral("text"));

    const QString literal = QStringLiteral("a.b*(c)$1\\");
    EXPECT_TRUE(IcuRegex(IcuRegex::escapedPattern(literal)).matches(literal));
    EXPECT_FALSE(IcuRegex(IcuRegex::escapedPattern(u"a.b")).matches(u"axb"));
    // Unescaped, $1 would be read as a reference to a group that this pattern does not have.
    EXPECT_EQ(regexReplaceAll(u"x", QStringLiteral("x"), IcuRegex::escapedTemplate(u"$1\\")), QStringLiteral("$1\\"));
}

// ---- characters ---------------------------------------------------------------------------------

TEST(TextRulesTest, WhitespaceIsTabAndSpaceSeparatorsNewlinesAreTheirOwnClass)
{
    for (char32_t c : {U'\t', U' ', U'\u00A0', U'\u2003', U'\u3000', U'\u202F'})
        EXPECT_TRUE(isWhitespace(c)) << unsigned(c);
    // Line breaks must stay out of this class, or trimming white space would also eat them; U+200B
    // has no width and is a format character, not a space separator.
    for (char32_t c : {U'\n', U'\r', U'\u000B', U'\u000C', U'\u0085', U'\u2028', U'\u2029', U'a', U'\u200B'})
        EXPECT_FALSE(isWhitespace(c)) << unsigned(c);
    for (char32_t c : {U'\n', U'\u000B', U'\u000C', U'\r', U'\u0085', U'\u2028', U'\u2029'})
        EXPECT_TRUE(isNewline(c)) << unsigned(c);
    EXPECT_FALSE(isNewline(U'\t'));

    EXPECT_EQ(trimmedWhitespace(u"\t\u00A0 a b \u3000"), QStringLiteral("a b"));
    // Trimming stops at the outer line breaks, so the spaces inside them survive as well.
    EXPECT_EQ(trimmedWhitespace(u"\n a \n"), QStringLiteral("\n a \n"));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\n\u2028 a\nb \r\n"), QStringLiteral("a\nb"));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u" \t\n"), QString());
    // The leading space and the doubled one each leave an empty piece, so joining the pieces with
    // the separator restores the text.
    EXPECT_EQ(splitKeepingEmpty(u" a  b", u" "),
              (QStringList{QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(TextRulesTest, CaseMappingIsFullAndLocaleFree)
{
    EXPECT_EQ(upperCased(u"straße"), QStringLiteral("STRASSE"));
    // Under Turkish rules the first letter would become a dotted capital I.
    EXPECT_EQ(upperCased(u"istanbul"), QStringLiteral("ISTANBUL"));
    // Full mapping may lengthen a text: U+0130 becomes i plus a combining dot. The last sigma
    // takes its word-final form, the first does not.
    EXPECT_EQ(lowerCased(u"\u0130STANBUL \u03A3\u0391\u03A3"), QString::fromUtf16(u"i\u0307stanbul \u03C3\u03B1\u03C2"));
}

TEST(TextRulesTest, CaseInsensitiveContainsFoldsFullyAndNeverMatchesAnEmptyNeedle)
{
    EXPECT_EQ(caseFolded(u"Straße \u03A3"), QString::fromUtf16(u"strasse \u03C3"));
    struct ContainsCase
    {
        const char16_t *haystack;
        const char16_t *needle;
        bool found;
    };
    // An empty needle is found nowhere, not even in an empty text, which differs from
    // QString::contains.
    const ContainsCase cases[] = {
        {u"Plans for the Straße", u"STRASSE", true},
        {u"ΣΟΦΙΑ notes", u"σοφια", true},
        {u"Budget", u"budgets", false},
        {u"Budget", u"", false},
        {u"", u"", false},
    };
    for (const ContainsCase &c : cases)
        EXPECT_EQ(containsIgnoringCase(c.haystack, c.needle), c.found) << QString::fromUtf16(c.needle).toStdString();
}

TEST(TextRulesTest, OrderingIsByCodePointAfterOptionalNfc)
{
    const QString composed = QStringLiteral("\u00E9");
    const QString decomposed = QStringLiteral("e\u0301");
    EXPECT_EQ(nfc(decomposed), composed);
    // The canonical comparison puts both forms into NFC first; the plain one sees U+00E9 against
    // U+0065.
    EXPECT_EQ(compareCanonical(composed, decomposed), 0);
    EXPECT_NE(compareCodePoints(composed, decomposed), 0);
    EXPECT_LT(compareCodePoints(u"Z", u"a"), 0);
    // UTF-16 unit order would put the emoji (surrogates D83D…) before U+FF21.
    EXPECT_LT(compareCodePoints(u"\uFF21", u"😀"), 0);
    EXPECT_GT(compareCodePoints(u"ab", u"a"), 0);
}

TEST(TextRulesTest, LocalizedStandardOrderIgnoresCaseAndReadsNumbersByValue)
{
    const LocalizedStandardOrder order;
    const struct
    {
        const char16_t *a;
        const char16_t *b;
        // Compared as a number, so the order has to return exactly -1, 0 or 1 and not just the
        // right sign.
        int expected;
    } cases[] = {
        {u"plan 2", u"Plan 10", -1},
        {u"Plan 10", u"plan 2", 1},
        {u"Trip 2026", u"trip 206", 1},
        {u"apple", u"Banana", -1},
        {u"Äpfel", u"Apfel 9", -1},
        {u"Apfel", u"Äpfel", -1},
        {u"zebra", u"Äpfel", 1},
        {u"Roof", u"roof", -1}, // equal to the collator: the canonical order decides, so sorts stay stable
        {u"Roof", u"Roof", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(order.compare(c.a, c.b), c.expected) << QString::fromUtf16(c.a).toStdString() << " / "
                                                       << QString::fromUtf16(c.b).toStdString();
}

TEST(TextRulesTest, LocalizedStandardOrderFollowsTheLocale)
{
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // The default locale is shared by the whole process. It is Swedish only while the order is
    // built and is put back before any comparison, so the order has to keep the locale it was
    // built with.
    icu::Locale::setDefault(icu::Locale("sv_SE"), status);
    const LocalizedStandardOrder swedish;
    icu::Locale::setDefault(before, status);
    EXPECT_GT(swedish.compare(u"Äpplen", u"Zebra"), 0) << "Ä comes after Z in Swedish";
    EXPECT_LT(LocalizedStandardOrder().compare(u"Äpplen", u"Zebra"), 0);
}

struct GraphemeCase
{
    const char16_t *text;
    qsizetype count;
    const char16_t *firstTwo;
};

class GraphemeTest : public ::testing::TestWithParam<GraphemeCase>
{
};

TEST_P(GraphemeTest, CountsAndCutsUserPerceivedCharacters)
{
    const GraphemeCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(graphemeCount(text), c.count);
    EXPECT_EQ(graphemePrefix(text, 2), QString::fromUtf16(c.firstTwo));
    // Counting, cutting and splitting must agree on where clusters end, and a cut must neither
    // lose nor repeat a unit, even when the text has fewer than two clusters.
    EXPECT_EQ(graphemeClusters(text).size(), c.count);
    EXPECT_EQ(graphemeClusters(text).join(QString()), text);
    EXPECT_EQ(graphemePrefix(text, 2) + graphemeDropPrefix(text, 2), text);
}

// A joined family, a flag made of two regional indicators and a thumb with a skin tone are one
// cluster each, and so is CR LF. Thus "\r\r\n\n" counts 3: CR, CR LF, LF. A soft hyphen stands
// alone, and the accent after it belongs to the e.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphemeTest,
    ::testing::Values(GraphemeCase{u"", 0, u""}, GraphemeCase{u"a", 1, u"a"}, GraphemeCase{u"abc", 3, u"ab"},
                      GraphemeCase{u"e\u0301te", 3, u"e\u0301t"},
                      GraphemeCase{u"👩‍👩‍👧‍👦x", 2, u"👩‍👩‍👧‍👦x"},
                      GraphemeCase{u"🇩🇪🇫🇷🇮🇹", 3, u"🇩🇪🇫🇷"},
                      GraphemeCase{u"👍🏽ok", 3, u"👍🏽o"},
                      GraphemeCase{u"\r\nz", 2, u"\r\nz"},
                      GraphemeCase{u"\u00c5r\u00e9\u02ff", 4, u"\u00c5r"},
                      GraphemeCase{u"\r\r\n\n", 3, u"\r\r\n"},
                      GraphemeCase{u"a\r\n\r\nb", 4, u"a\r\n"},
                      GraphemeCase{u"\u00ade\u0300", 2, u"\u00ade\u0300"}));

// Texts of code points below U+0300 are counted without the break rules: they agree with the rules
// for every such code point beside the kinds that join or break (a CJK letter far away brings the
// rules in and is one cluster of its own).
TEST(TextRulesTest, TextsBelowTheCombiningMarksCountAsTheRulesDo)
{
    // Letters, line breaks, controls, the soft hyphen and U+02FF, the last code point before the
    // combining marks.
    const char16_t neighbours[] = {u'a', u' ', u'\r', u'\n', u'\t', 0x7f, 0xad, 0xe9, 0x2ff};
    const QString far = QStringLiteral("xx\u4e00");
    for (char16_t c = 0; c < 0x300; ++c) {
        for (const char16_t n : neighbours) {
            // Both orders are tried because joining depends on direction: CR LF is one cluster, LF
            // CR is two.
            const QChar before[] = {QChar(c), QChar(n)};
            const QChar after[] = {QChar(n), QChar(c)};
            for (const QString &pair : {QString(before, 2), QString(after, 2)}) {
                const qsizetype plain = graphemeCount(pair);
                // The tail adds exactly three clusters, two x and the CJK letter, as none of them
                // joins what precedes it. For CR LF that is 1 alone and 4 with the tail.
                ASSERT_EQ(plain + 3, graphemeCount(pair + far)) << int(c) << " beside " << int(n);
                ASSERT_EQ(graphemeClusters(pair).size(), plain);
            }
        }
    }
}

TEST(TextRulesTest, GraphemeSuffixAndOutOfRangeCounts)
{
    // The flag is four UTF-16 units, so a suffix cut by units would split it.
    EXPECT_EQ(graphemeSuffix(u"ab🇩🇪", 1), QStringLiteral("🇩🇪"));
    // Counts beyond the text are clamped: a suffix gives everything and a dropped prefix leaves
    // nothing.
    EXPECT_EQ(graphemeSuffix(u"ab", 5), QStringLiteral("ab"));
    EXPECT_EQ(graphemeSuffix(u"ab", 0), QString());
    EXPECT_EQ(graphemePrefix(u"ab", 0), QString());
    EXPECT_EQ(graphemeDropPrefix(u"ab", 9), QString());
}

// ---- the C-locale float reader ------------------------------------------------------------------

struct FloatCase
{
    const char16_t *piece;
    std::optional<float> expected;
};

class CLocaleFloatTest : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(CLocaleFloatTest, ReadsWholePiecesOnly)
{
    const FloatCase &c = GetParam();
    const auto read = readCLocaleFloat(QString::fromUtf16(c.piece));
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << QString::fromUtf16(c.piece).toStdString();
    // NaN equals nothing, itself included, so for that row the check above that a value was read
    // has to do.
    if (c.expected && !std::isnan(*c.expected)) {
        EXPECT_EQ(*read, *c.expected);
    }
}

// 0x1p3 is 1 times 2 to the 3rd, so 8. 1e40 is beyond the largest float, about 3.4e38, and reads
// as infinity instead of being refused. White space at either end is refused, although strtof
// would skip it in front, and so are a decimal comma and digits outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, CLocaleFloatTest,
    ::testing::Values(FloatCase{u"0.5", 0.5f}, FloatCase{u"1", 1.0f}, FloatCase{u"-2.25", -2.25f},
                      FloatCase{u"+.5", 0.5f}, FloatCase{u"1e3", 1000.0f}, FloatCase{u"1E-2", 0.01f},
                      FloatCase{u"0x1p3", 8.0f}, FloatCase{u"inf", std::numeric_limits<float>::infinity()},
                      FloatCase{u"1e40", std::numeric_limits<float>::infinity()},
                      FloatCase{u"nan", std::numeric_limits<float>::quiet_NaN()},
                      FloatCase{u"abc", std::nullopt}, FloatCase{u"1,5", std::nullopt},
                      FloatCase{u"1.5x", std::nullopt}, FloatCase{u"", std::nullopt},
                      FloatCase{u"\t1", std::nullopt}, FloatCase{u"\n1", std::nullopt},
                      FloatCase{u"\r1", std::nullopt}, FloatCase{u"1\n", std::nullopt},
                      FloatCase{u"١", std::nullopt}));

} // namespace
