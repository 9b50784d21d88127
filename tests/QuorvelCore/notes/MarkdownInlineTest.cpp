#include "notes/MarkdownInline.h"

#include <gtest/gtest.h>

using quorvel::InlineRun;
using quorvel::MarkdownInline::attributedInlineMarkdown;

namespace {

InlineRun plain(const char *text) { return InlineRun{QString::fromUtf8(text)}; }
InlineRun em(const char *text) { return InlineRun{QString::fromUtf8(text), true}; }
InlineRun strong(const char *text) { return InlineRun{QString::fromUtf8(text), false, true}; }
InlineRun both(const char *text) { return InlineRun{QString::fromUtf8(text), true, true}; }
InlineRun code(const char *text) { return InlineRun{QString::fromUtf8(text), false, false, true}; }
InlineRun linked(const char *text, const char *target) { return InlineRun{QString::fromUtf8(text), false, false, false, QString::fromUtf8(target)}; }

struct InlineCase
{
    const char *name;
    const char *markdown;
    QList<InlineRun> runs;
};

class MarkdownInlineTest : public ::testing::TestWithParam<InlineCase>
{
};

} // namespace

TEST_P(MarkdownInlineTest, StylesInlineMarkdownOnly)
{
    const auto styled = attributedInlineMarkdown(QString::fromUtf8(GetParam().markdown));
    ASSERT_EQ(styled.runs.size(), GetParam().runs.size()) << styled.plainText().toStdString();
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        EXPECT_EQ(styled.runs[i], GetParam().runs[i]) << "run " << i << ": " << styled.runs[i].text.toStdString();
    }
}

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
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownInlineTextTest, PlainTextDropsOnlyTheMarkers)
{
    EXPECT_EQ(attributedInlineMarkdown(QStringLiteral("**Buy** milk, see [list](https://e.com)")).plainText(),
              QStringLiteral("Buy milk, see list"));
}
