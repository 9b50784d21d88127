/*
 * Pins the text rules of TextPolish with plain static calls: how dashes are replaced, how a text
 * is trimmed and measured against its limit, and how the white space at its edges is split off.
 * The dash rules are a table of input and expected output, where each row runs as a test of its
 * own.
 */
#include "ai/TextPolish.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct DashCase
{
    QString input;
    QString expected;
};

class ReplaceDashesTable : public ::testing::TestWithParam<DashCase>
{
};

TEST_P(ReplaceDashesTable, Replaces)
{
    EXPECT_EQ(TextPolish::replaceDashes(GetParam().input), GetParam().expected) << GetParam().input.toStdString();
}

// Between words a dash becomes a comma and a space, whatever spacing it had. An en dash directly
// between digits becomes a hyphen, but with spaces around it a comma. At the start of a line it
// becomes a list hyphen. After a full stop, inside a bracket or quote, or at the end of a line it
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReplaceDashesTable,
    ::testing::Values(DashCase{u"word — word"_s, u"word, word"_s}, DashCase{u"word—word"_s, u"word, word"_s},
                      DashCase{u"pages 3–5"_s, u"pages 3-5"_s}, DashCase{u"pages 3 – 5"_s, u"pages 3, 5"_s},
                      DashCase{u"Done. — Next"_s, u"Done. Next"_s}, DashCase{u"(— aside)"_s, u"(aside)"_s},
                      DashCase{u"word —)"_s, u"word)"_s}, DashCase{u"— first item"_s, u"- first item"_s},
                      DashCase{u"a\n  — item"_s, u"a\n  - item"_s}, DashCase{u"trailing —"_s, u"trailing"_s},
                      DashCase{u"x\n—\ny"_s, u"x\n-\ny"_s}, DashCase{u"one —— two"_s, u"one, two"_s},
                      DashCase{u"end —\nnext"_s, u"end\nnext"_s}, DashCase{u"well-known x-ray"_s, u"well-known x-ray"_s},
                      DashCase{u"“— quoted”"_s, u"“quoted”"_s}, DashCase{u"a ―\tb"_s, u"a, b"_s},
                      DashCase{u"٣–٥"_s, u"٣-٥"_s}, DashCase{u"line\r\n— x"_s, u"line\r\n, x"_s}));

TEST(TextPolishTest, Check)
{
    // The paragraph separator U+2029 counts as white space too.
    EXPECT_EQ(TextPolish::check(u" \n\t\u2029 "_s).kind, TextPolish::Check::Kind::empty);
    EXPECT_EQ(TextPolish::check(u" hello \n"_s), (TextPolish::Check{TextPolish::Check::Kind::ok, u"hello"_s, 5}));
    // 12000 graphemes are 48000 UTF-16 units, so the limit cannot be measured in units.
    const QString thumbs = QString(u"👍🏽"_s).repeated(12000);
    const TextPolish::Check atLimit = TextPolish::check(u"  "_s + thumbs + u"\n"_s);
    EXPECT_EQ(atLimit.kind, TextPolish::Check::Kind::ok) << "an emoji with a skin tone is one character";
    EXPECT_EQ(atLimit.text, thumbs);
    const TextPolish::Check over = TextPolish::check(u" "_s + thumbs + u"a "_s);
    EXPECT_EQ(over.kind, TextPolish::Check::Kind::tooLong);
    EXPECT_EQ(over.characters, 12001);
    // Decomposed, the letter is two code points but still one character.
    EXPECT_EQ(TextPolish::check(u"é"_s.normalized(QString::NormalizationForm_D)).characters, 1);
}

TEST(TextPolishTest, WhitespaceEdges)
{
    EXPECT_EQ(TextPolish::whitespaceEdges(u"  hi\n"_s), (TextPolish::WhitespaceEdges{u"  "_s, u"\n"_s}));
    // Text of nothing but white space is reported whole on both sides, so joining both edges would
    // double it.
    EXPECT_EQ(TextPolish::whitespaceEdges(u" \t "_s), (TextPolish::WhitespaceEdges{u" \t "_s, u" \t "_s}));
    EXPECT_EQ(TextPolish::whitespaceEdges(QString()), (TextPolish::WhitespaceEdges{}));
    EXPECT_EQ(TextPolish::whitespaceEdges(u"\u00A0x\u0085"_s), (TextPolish::WhitespaceEdges{u"\u00A0"_s, u"\u0085"_s}));
}

} // namespace
} // namespace quorvel::test
