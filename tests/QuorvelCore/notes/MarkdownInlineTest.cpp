/*
 * Checks how `attributedInlineMarkdown` turns inline Markdown into a list of styled runs. Small
 * builder functions write the expected runs, and tables of `InlineCase` rows, grouped by topic,
 * all go through one parameterised test. That test compares the number of runs before the runs
 * themselves, so text that is split or merged differently fails even when its characters are
 * right. The tests after the tables check the plain text of a result, and inputs of about 60,000
 * characters that must be read within a time limit.
 */
#include "notes/MarkdownInline.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

using quorvel::InlineRun;
using quorvel::MarkdownInline::attributedInlineMarkdown;

namespace {

// These builders fill the run by position: text, emphasis, strong, code, link target, struck. A
// new field in the middle of InlineRun would shift their meaning. The bytes are read as UTF-8, so
// the \x escapes in the tables are UTF-8 bytes.
InlineRun plain(const char *text) { return InlineRun{QString::fromUtf8(text)}; }
InlineRun em(const char *text) { return InlineRun{QString::fromUtf8(text), true}; }
InlineRun strong(const char *text) { return InlineRun{QString::fromUtf8(text), false, true}; }
InlineRun both(const char *text) { return InlineRun{QString::fromUtf8(text), true, true}; }
InlineRun code(const char *text) { return InlineRun{QString::fromUtf8(text), false, false, true}; }
InlineRun linked(const char *text, const char *target) { return InlineRun{QString::fromUtf8(text), false, false, false, QString::fromUtf8(target)}; }

// For runs that carry several styles at once.
enum InlineStyleBit : unsigned { Em = 1, Strong = 2, Code = 4, Struck = 8 };
InlineRun inlineStyled(const char *text, unsigned style, const char *target = "")
{
    // The target stands before the struck flag because that is the field order, although the bits
    // are numbered otherwise.
    return InlineRun{QString::fromUtf8(text), (style & Em) != 0, (style & Strong) != 0, (style & Code) != 0,
                     QString::fromUtf8(target), (style & Struck) != 0};
}

struct InlineCase
{
    // Becomes part of the test name through `inlineCaseName`, so it has to be unique within its
    // table and free of spaces.
    const char *name;
    // Only a pointer is kept, so the text must outlive the case, as a string literal does.
    const char *markdown;
    QList<InlineRun> runs;
};

// Failures show the Markdown, not the bytes of the case.
void PrintTo(const InlineCase &inlineCase, std::ostream *os) { *os << '"' << inlineCase.markdown << '"'; }

class MarkdownInlineTest : public ::testing::TestWithParam<InlineCase>
{
};

// Shared by all the tables. The same case name may appear in two of them, as "insideEmphasis"
// does, because each table has its own prefix.
std::string inlineCaseName(const ::testing::TestParamInfo<InlineCase> &info) { return info.param.name; }

} // namespace

TEST_P(MarkdownInlineTest, StylesInlineMarkdownOnly)
{
    const auto styled = attributedInlineMarkdown(QString::fromUtf8(GetParam().markdown));
    // Fatal, since the loop indexes the expected list by the size of the actual one. It also shows
    // that neighbouring text of one style is a single run: "2 * 3 and **open" must give one run,
    // not pieces around each star.
    ASSERT_EQ(styled.runs.size(), GetParam().runs.size()) << styled.plainText().toStdString();
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        EXPECT_EQ(styled.runs[i], GetParam().runs[i]) << "run " << i << ": " << styled.runs[i].text.toStdString();
    }
}

// A marker that finds no partner stays as typed, and underscores inside a word are no markers.
// Inside a code span markers have no effect. A destination may contain brackets if they balance:
// "javascript:alert(1)" is kept whole as the target, while "a(b" never closes and leaves the whole
// link as text. A title after the destination is dropped. Line breaks, double spaces and block
// signs such as "# " pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownInlineTest,
    ::testing::Values(
        InlineCase{"plain", "Just text", {plain("Just text")}},
        InlineCase{"strongAndEmphasis", "Call **Dana** about *the* plan", {plain("Call "), strong("Dana"), plain(" about "), em("the"), plain(" plan")}},
        InlineCase{"underscores", "__big__ and _small_", {strong("big"), plain(" and "), em("small")}},
        InlineCase{"tripleMarkers", "***both***", {both("both")}},
        InlineCase{"nested", "**bold with *em* inside**", {strong("bold with "), both("em"), strong(" inside")}},
        InlineCase{"snakeCaseIsText", "use snake_case_names here", {plain("use snake_case_names here")}},
        InlineCase{"unclosed", "2 * 3 and **open", {plain("2 * 3 and **open")}},
        InlineCase{"code", "run `git status` now", {plain("run "), code("git status"), plain(" now")}},
        InlineCase{"codeKeepsMarkers", "`**not bold**`", {code("**not bold**")}},
        InlineCase{"link", "see [the doc](https://example.com/a?b=1) today", {plain("see "), linked("the doc", "https://example.com/a?b=1"), plain(" today")}},
        InlineCase{"linkWithTitle", "[x](https://e.com \"Title\")", {linked("x", "https://e.com")}},
        InlineCase{"linkTargetIsKeptAsData", "[tap](javascript:alert(1))", {linked("tap", "javascript:alert(1)")}},
        InlineCase{"unbalancedDestinationIsText", "[tap](a(b)", {plain("[tap](a(b)")}},
        InlineCase{"autolink", "<https://e.com/x>", {linked("https://e.com/x", "https://e.com/x")}},
        InlineCase{"escapes", "\\*not em\\* and \\[x\\]", {plain("*not em* and [x]")}},
        InlineCase{"blockSyntaxStaysText", "# Heading\n- item\n  two  spaces", {plain("# Heading\n- item\n  two  spaces")}},
        InlineCase{"empty", "", {}}),
    inlineCaseName);

// Emphasis as CommonMark pairs it: flanking runs, intraword underscores, the rule of 3, nesting, and
// runs that never pair staying as typed.
INSTANTIATE_TEST_SUITE_P(
    Emphasis, MarkdownInlineTest,
    ::testing::Values(
        InlineCase{"strongInsideEmphasis", "*foo **bar** baz*", {em("foo "), both("bar"), em(" baz")}},
        InlineCase{"emphasisInsideEmphasis", "*foo *bar**", {em("foo bar")}},
        InlineCase{"underscoreAroundStrong", "_foo __bar__ baz_", {em("foo "), both("bar"), em(" baz")}},
        InlineCase{"strongInsideStrong", "__foo, __bar__, baz__", {strong("foo, bar, baz")}},
        InlineCase{"quotedEmphasisInStrong", "**foo \"*bar*\" foo**", {strong("foo \""), both("bar"), strong("\" foo")}},
        InlineCase{"parenthesisedNesting", "*(*foo*)*", {em("(foo)")}},
        InlineCase{"strongInParentheses", "*(**foo**)*", {em("("), both("foo"), em(")")}},
        InlineCase{"strongOpensFirst", "***foo** bar*", {both("foo"), em(" bar")}},
        InlineCase{"strongClosesLast", "*foo**bar***", {em("foo"), both("bar")}},
        InlineCase{"ruleOfThreeKeepsInnerRun", "*foo**bar*", {em("foo**bar")}},
        InlineCase{"ruleOfThreeAllowsNesting", "*foo**bar**baz*", {em("foo"), both("bar"), em("baz")}},
        InlineCase{"ruleOfThreeMultiplesPair", "foo***bar***baz", {plain("foo"), both("bar"), plain("baz")}},
        InlineCase{"longRunsPairAsStrong", "foo******bar*********baz", {plain("foo"), strong("bar"), plain("***baz")}},
        InlineCase{"fiveUnderscores", "_____foo_____", {both("foo")}},
        InlineCase{"sixAsterisks", "******foo******", {strong("foo")}},
        InlineCase{"extraOpenerStaysText", "**foo*", {plain("*"), em("foo")}},
        InlineCase{"extraCloserStaysText", "*foo**", {em("foo"), plain("*")}},
        InlineCase{"strongWithExtraOpener", "***foo**", {plain("*"), strong("foo")}},
        InlineCase{"emphasisWithExtraOpeners", "****foo*", {plain("***"), em("foo")}},
        InlineCase{"strongWithExtraCloser", "**foo***", {strong("foo"), plain("*")}},
        InlineCase{"emphasisWithExtraClosers", "*foo****", {em("foo"), plain("***")}},
        InlineCase{"unmatchedInnerOpener", "**foo **bar baz**", {plain("**foo "), strong("bar baz")}},
        InlineCase{"unmatchedOuterOpener", "*foo *bar baz*", {plain("*foo "), em("bar baz")}},
        InlineCase{"crossedKindsCloseFirst", "*foo _bar* baz_", {em("foo _bar"), plain(" baz_")}},
        InlineCase{"crossedInsideStrong", "*foo __bar *baz bim__ bam*", {em("foo "), both("bar *baz bim"), em(" bam")}},
        InlineCase{"intrawordAsterisk", "foo*bar*", {plain("foo"), em("bar")}},
        InlineCase{"intrawordDigits", "5*6*78", {plain("5"), em("6"), plain("78")}},
        InlineCase{"intrawordStrong", "foo**bar**", {plain("foo"), strong("bar")}},
        InlineCase{"intrawordUnderscoreIsText", "foo_bar_", {plain("foo_bar_")}},
        InlineCase{"intrawordDoubleUnderscoreIsText", "foo__bar__", {plain("foo__bar__")}},
        InlineCase{"intrawordUnderscoreCyrillic", "пристаням_стремятся_", {plain("пристаням_стремятся_")}},
        InlineCase{"underscoreInsideEmphasis", "_foo_bar_baz_", {em("foo_bar_baz")}},
        InlineCase{"underscoreAfterPunctuation", "foo-_(bar)_", {plain("foo-"), em("(bar)")}},
        InlineCase{"underscoreBeforeWordIsText", "_foo_bar", {plain("_foo_bar")}},
        InlineCase{"strongUnderscoreBeforeWordIsText", "__foo__bar", {plain("__foo__bar")}},
        InlineCase{"punctuationAfterUnderscore", "_(bar)_.", {em("(bar)"), plain(".")}},
        InlineCase{"spaceAfterOpenerIsText", "a * foo bar*", {plain("a * foo bar*")}},
        InlineCase{"spaceBeforeCloserIsText", "*foo bar *", {plain("*foo bar *")}},
        InlineCase{"wordBeforeQuoteIsText", "a*\"foo\"*", {plain("a*\"foo\"*")}},
        InlineCase{"wordBeforeStrongQuoteIsText", "a**\"foo\"**", {plain("a**\"foo\"**")}},
        InlineCase{"unopenedParenthesis", "*(*foo)", {plain("*(*foo)")}},
        InlineCase{"mixedMarkersDoNotPair", "_foo*", {plain("_foo*")}},
        InlineCase{"emptyEmphasisIsText", "** is not empty", {plain("** is not empty")}},
        InlineCase{"emptyStrongIsText", "**** is not empty", {plain("**** is not empty")}},
        InlineCase{"symbolIsPunctuation", "*\xC2\xA3*bravo.", {plain("*\xC2\xA3*bravo.")}},
        InlineCase{"astralSymbolIsPunctuation", "*\xF0\x9F\x98\x80*x", {plain("*\xF0\x9F\x98\x80*x")}},
        InlineCase{"escapedMarkerInside", "foo *\\**", {plain("foo "), em("*")}},
        InlineCase{"escapedMarkerInsideStrong", "foo **\\***", {plain("foo "), strong("*")}},
        InlineCase{"emphasisAcrossLines", "*foo\nbar*", {em("foo\nbar")}},
        InlineCase{"linkInsideEmphasis", "*foo [bar](/url)*", {em("foo "), inlineStyled("bar", Em, "/url")}},
        InlineCase{"linkBindsTighter", "*[bar*](/url)", {plain("*"), linked("bar*", "/url")}},
        InlineCase{"linkBindsTighterUnderscore", "_foo [bar_](/url)", {plain("_foo "), linked("bar_", "/url")}},
        InlineCase{"codeBindsTighter", "*a `*`*", {em("a "), inlineStyled("*", Em | Code)}},
        InlineCase{"autolinkBindsTighter", "**a<http://foo.bar/?q=**>", {plain("**a"), linked("http://foo.bar/?q=**", "http://foo.bar/?q=**")}}),
    inlineCaseName);

// References are decoded only after the markers have been found, so "&#42;foo&#42;" gives visible
// stars and no emphasis. Zero, surrogates and values above 0x10FFFF become the replacement
// character. Seven decimal digits are still a reference, while the eight of "&#87654321;" are too
// many and stay text, as do unknown names and names without a semicolon. Code spans keep the
// reference as typed, but link destinations decode it.
INSTANTIATE_TEST_SUITE_P(
    Entities, MarkdownInlineTest,
    ::testing::Values(
        InlineCase{"named", "&amp; &lt; &gt; &quot;", {plain("& < > \"")}},
        InlineCase{"decimal", "&#35; &#1234; &#992;", {plain("# \xD3\x92 \xCF\xA0")}},
        InlineCase{"hexadecimal", "&#X22; &#xD06; &#x41;", {plain("\" \xE0\xB4\x86 A")}},
        InlineCase{"invalidCodePoints", "&#0; &#x110000; &#xD800; &#9999999;", {plain("\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD")}},
        InlineCase{"notReferences", "&nbsp &x; &#; &#x; &#87654321; &#abcdef0; &NotDefined; & alone", {plain("&nbsp &x; &#; &#x; &#87654321; &#abcdef0; &NotDefined; & alone")}},
        InlineCase{"decodedMarkerIsText", "&#42;foo&#42;", {plain("*foo*")}},
        InlineCase{"insideEmphasis", "*caf&#233;*", {em("caf\xC3\xA9")}},
        InlineCase{"codeKeepsReference", "`&amp;`", {code("&amp;")}},
        InlineCase{"inDestination", "[q](https://e.com/?a=1&amp;b=2)", {linked("q", "https://e.com/?a=1&b=2")}}),
    inlineCaseName);

// An image leaves only its alt text; the picture's own address appears in no run. Markup within
// the alt text is dropped, so "a *b* `c`" is one plain run "a b c". Styles from outside still
// apply: the text is emphasised within stars and carries the target of a link around it. Without
// the closing bracket the whole image stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Images, MarkdownInlineTest,
    ::testing::Values(
        InlineCase{"altText", "see ![the logo](logo.png) here", {plain("see the logo here")}},
        InlineCase{"altDropsMarkup", "![a *b* `c`](x.png)", {plain("a b c")}},
        InlineCase{"insideLink", "[![alt](i.png)](https://e.com)", {linked("alt", "https://e.com")}},
        InlineCase{"insideEmphasis", "*![pic](p.png)*", {em("pic")}},
        InlineCase{"bangAloneIsText", "Wow! [x] !", {plain("Wow! [x] !")}},
        InlineCase{"unfinishedIsText", "![alt](p.png", {plain("![alt](p.png")}}),
    inlineCaseName);

// Only a run of exactly two tildes is a marker, so one or three stay text. As with stars, a space
// on the inner side stops a pair from forming, and a pair within a word works. Striking adds to
// other styles and doesn't replace them: the "c" in "b *c*" is struck and emphasised, and so
// becomes a run of its own.
INSTANTIATE_TEST_SUITE_P(
    Strikethrough, MarkdownInlineTest,
    ::testing::Values(
        InlineCase{"struck", "~~gone~~ stays", {inlineStyled("gone", Struck), plain(" stays")}},
        InlineCase{"aroundEmphasis", "a ~~b *c*~~ d", {plain("a "), inlineStyled("b ", Struck), inlineStyled("c", Struck | Em), plain(" d")}},
        InlineCase{"insideStrong", "**~~x~~**", {inlineStyled("x", Strong | Struck)}},
        InlineCase{"intraword", "a~~b~~c", {plain("a"), inlineStyled("b", Struck), plain("c")}},
        InlineCase{"singleTildesAreText", "~about~ 5 ~", {plain("~about~ 5 ~")}},
        InlineCase{"tripleTildesAreText", "~~~x~~~", {plain("~~~x~~~")}},
        InlineCase{"spacedTildesAreText", "~~ x ~~", {plain("~~ x ~~")}},
        InlineCase{"unclosedIsText", "~~open", {plain("~~open")}}),
    inlineCaseName);

TEST(MarkdownInlineTextTest, PlainTextDropsOnlyTheMarkers)
{
    // The plain text is what the runs hold: a link gives its label without the target, an image
    // its alt text, and a reference its character.
    EXPECT_EQ(attributedInlineMarkdown(QStringLiteral("**Buy** milk, see [list](https://e.com)")).plainText(),
              QStringLiteral("Buy milk, see list"));
    // Nested runs used to leak their markers into every plain form.
    EXPECT_EQ(attributedInlineMarkdown(QStringLiteral("*foo **bar** baz* and ~~old~~ ![chart](c.png) &amp; more")).plainText(),
              QStringLiteral("foo bar baz and old chart & more"));
}

// Every `[` used to be followed to the end of the text: a note of 60,000 brackets froze the window for
// over 20 s. Links after or inside the flood must still be read.
TEST(MarkdownInlineTextTest, BracketFloodsReadInLinearTime)
{
    constexpr qsizetype count = 60000;
    // The floods and their expected runs are built from the same strings, so one change of `count`
    // keeps both in step.
    const QString open(count, u'[');
    const QString closed(count, u']');
    struct Flood
    {
        const char *name;
        QString markdown;
        QList<InlineRun> runs;
    };
    // In the second row only the last "[" belongs to the link, and the 60,000 before it must come
    // out as one run of text. The destination rows repeat "[a](" 15,000 times. None of those is
    // closed, yet the complete link after them is still found, and the space before it joins the
    // text run.
    const QList<Flood> floods{
        {"open brackets", open, {InlineRun{open}}},
        {"open brackets then a link", open + QStringLiteral("[a](u) b"), {InlineRun{open}, linked("a", "u"), plain(" b")}},
        {"balanced brackets", open + closed, {InlineRun{open + closed}}},
        {"destinations never closed", QStringLiteral("[a](").repeated(count / 4),
         {InlineRun{QStringLiteral("[a](").repeated(count / 4)}}},
        {"link after unclosed destinations", QStringLiteral("[a](").repeated(count / 4) + QStringLiteral(" [b](v)"),
         {InlineRun{QStringLiteral("[a](").repeated(count / 4) + u' '}, linked("b", "v")}},
    };
    for (const Flood &flood : floods) {
        // Each row has its own timer, so the limit holds for a single input and the row's name
        // tells which one was slow.
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(attributedInlineMarkdown(flood.markdown).runs, flood.runs) << flood.name;
        // Not fatal, so the remaining rows are still measured after a slow one.
        EXPECT_LT(timer.elapsed(), 5000) << flood.name << ": a ceiling against a quadratic read (the whole table takes "
                                                          "under 0.3 s on a quiet machine)";
    }
}

// Unclosed `<`, a bracket before a long backtick run and deeply nested emphasis were each looked through
// once per character or per pair (seconds at these sizes); nested links ran out of stack.
TEST(MarkdownInlineTextTest, LongShapesReadInLinearTime)
{
    constexpr qsizetype count = 60000;
    // 10,000 openers are followed by 10,000 closers, so the emphasis is nested 10,000 deep.
    // Emphasis inside emphasis adds nothing, so it all becomes one run. The space after the last
    // closer lies outside the pairs and makes a plain run of its own.
    const QString pairs = QStringLiteral("*a ").repeated(count / 6) + QStringLiteral("a* ").repeated(count / 6);
    // The same shape for strikethrough. Its marker has two characters, so a unit has four and
    // 60,000 / 8 = 7,500 pairs fit.
    const QString tildes = QStringLiteral("~~a ").repeated(count / 8) + QStringLiteral("a~~ ").repeated(count / 8);
    // 60,000 / 5 = 12,000 links around a single "a". The outer 32 are read as links and their
    // brackets disappear. The inner 12,000 - 32 = 11,968 levels stay as typed, brackets and
    // destinations included. If the depth limit changes, the 32 in the expected text has to change
    // with it.
    constexpr qsizetype deepLinks = count / 5;
    // Past 32 levels a label is read as text, still under the links around it.
    const QString deepText = QString(deepLinks - 32, u'[') + u'a' + QStringLiteral("](b)").repeated(deepLinks - 32);
    struct Shape
    {
        const char *name;
        QString markdown;
        QList<InlineRun> runs;
    };
    // The expected text of the nested rows is made by trimming the input and taking its markers
    // out, so only the final space is left for a second run. In the autolink row the last "<"
    // opens the link and the flood before it stays text, while a lone ">" right after the flood
    // makes no link. The nested links all share the target "b", so one run carries the whole text.
    const QList<Shape> shapes{
        {"unclosed autolinks", QString(count, u'<'), {InlineRun{QString(count, u'<')}}},
        {"unclosed autolinks then a close", QString(count, u'<') + u'>', {InlineRun{QString(count, u'<') + u'>'}}},
        {"autolink after the flood", QString(count, u'<') + QStringLiteral("<https://e.com>"),
         {InlineRun{QString(count, u'<')}, linked("https://e.com", "https://e.com")}},
        {"bracket before a backtick run", u'[' + QString(count, u'`'), {InlineRun{u'[' + QString(count, u'`')}}},
        {"nested emphasis", pairs, {InlineRun{pairs.trimmed().remove(u'*'), true}, plain(" ")}},
        {"nested strikethrough", tildes,
         {inlineStyled(qPrintable(tildes.trimmed().remove(QStringLiteral("~~"))), Struck), plain(" ")}},
        {"nested links", QString(deepLinks, u'[') + u'a' + QStringLiteral("](b)").repeated(deepLinks),
         {InlineRun{deepText, false, false, false, QStringLiteral("b")}}},
    };
    for (const Shape &shape : shapes) {
        QElapsedTimer timer;
        // Restarted for each shape, since a slow shape must not be hidden by, or charged to, the
        // others.
        timer.start();
        EXPECT_EQ(attributedInlineMarkdown(shape.markdown).runs, shape.runs) << shape.name;
        EXPECT_LT(timer.elapsed(), 5000) << shape.name << ": a ceiling against a quadratic read (the whole table takes "
                                                          "under 0.3 s on a quiet machine)";
    }
}

// The walk for a link's `]` skips code spans by the same rules however long the backtick runs are.
TEST(MarkdownInlineTextTest, BracketsInsideCodeSpansStayText)
{
    // In the first case the "]" inside the code span doesn't end the label, so the link reaches on
    // to " b" and its three runs all carry the target "u". In the second, three backticks are not
    // closed by two, so no span forms and all five stay in the label as text. In the third, a
    // backtick without a partner hides nothing, and the next "]" closes the label.
    const QList<InlineCase> cases{
        {"spanHidesBracket", "[a `]` b](u)", {linked("a ", "u"), InlineRun{QStringLiteral("]"), false, false, true, QStringLiteral("u")}, linked(" b", "u")}},
        {"longerRunClosesOnShorterTail", "[```a``](u)", {linked("```a``", "u")}},
        {"unclosedRunIsText", "[`a](u)", {linked("`a", "u")}},
    };
    // The rows are looped over here and not run as parameters, so the name is added to the message
    // to tell which one failed.
    for (const InlineCase &inlineCase : cases)
        EXPECT_EQ(attributedInlineMarkdown(QString::fromUtf8(inlineCase.markdown)).runs, inlineCase.runs) << inlineCase.name;
}
