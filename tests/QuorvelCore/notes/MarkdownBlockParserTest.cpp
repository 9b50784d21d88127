/*
 * Checks how MarkdownBlockParser splits a note into blocks and how it reduces a note to plain
 * text. The `ParseCase` table feeds `parse` and compares the blocks field by field. The other
 * tests call `plainText` and single line rules directly. The last two give `plainText` very long
 * lines under a time limit, so that reading time that grows with the square of the length shows up
 * as a failure.
 */
#include "notes/MarkdownBlockParser.h"

#include <QtCore/QElapsedTimer>

#include <utility>

#include <gtest/gtest.h>

using namespace quorvel;
using Block = MarkdownBlock;

namespace {

struct ParseCase
{
    // Used only for printing. The suite is given no name function, so GoogleTest numbers the cases
    // and spaces are allowed here.
    const char *name;
    QString text;
    QList<MarkdownBlock> blocks;
};

// Has to stay in the namespace of `ParseCase`, since GoogleTest finds it through the type of its
// argument.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownParseTest : public ::testing::TestWithParam<ParseCase>
{
};

// Reads up to the first zero unit, so a case can't contain a NUL character.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TEST_P(MarkdownParseTest, GivesTheBlocks)
{
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(GetParam().text);
    // Must be fatal, because the loop below indexes both lists by the size of one.
    ASSERT_EQ(blocks.size(), GetParam().blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(blocks[i].kind), int(GetParam().blocks[i].kind)) << i;
        EXPECT_EQ(blocks[i].text, GetParam().blocks[i].text) << i;
        EXPECT_EQ(blocks[i].depth, GetParam().blocks[i].depth) << i;
        EXPECT_EQ(blocks[i].index, GetParam().blocks[i].index) << i;
    }
}

// Depth comes from the indent: two spaces give 1, four spaces or a tab give 2, and eight spaces
// still give 2. One space or a no-break space gives 0. A number needs "." or ")" and then a space,
// so "1.a" and "1." with a tab stay text. Digits of other scripts still make a numbered item but
// read as 0, and so does 99999999999999999999, which is too large for 64 bits. A heading or list
// item ends an open paragraph, whose lines are joined with one space.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownParseTest,
    ::testing::Values(
        ParseCase{"empty", s(u""), {}},
        ParseCase{"blank", s(u" \t\u00a0\n  "), {}},
        ParseCase{"paragraphs", s(u"Line one\nline two\n\nNext"),
                  {Block::paragraph(s(u"Line one line two")), Block::paragraph(s(u"Next"))}},
        ParseCase{"crlf joins", s(u"a\r\nb"), {Block::paragraph(s(u"a b"))}},
        ParseCase{"hash heading", s(u"# A"), {Block::h2(s(u"A"))}},
        ParseCase{"double hash", s(u"##  A "), {Block::h2(s(u"A"))}},
        ParseCase{"bold line", s(u"**A**"), {Block::h2(s(u"A"))}},
        ParseCase{"h3", s(u"### A"), {Block::h3(s(u"A"))}},
        ParseCase{"no heading forms", s(u"#### A\n#A\n###"), {Block::paragraph(s(u"#### A #A ###"))}},
        ParseCase{"bullets", s(u"- a\n* a\n\u2022 a\n\u2013 a\n\u2014 a"),
                  {Block::bullet(s(u"a"), 0), Block::bullet(s(u"a"), 0), Block::bullet(s(u"a"), 0),
                   Block::bullet(s(u"a"), 0), Block::bullet(s(u"a"), 0)}},
        ParseCase{"lone dash", s(u"-"), {Block::bullet(QString(), 0)}},
        ParseCase{"dash without space", s(u"-a"), {Block::paragraph(s(u"-a"))}},
        ParseCase{"depths", s(u"  - a\n    - b\n\t- c\n        - d\n\u00a0- e\n - f"),
                  {Block::bullet(s(u"a"), 1), Block::bullet(s(u"b"), 2), Block::bullet(s(u"c"), 2),
                   Block::bullet(s(u"d"), 2), Block::bullet(s(u"e"), 0), Block::bullet(s(u"f"), 0)}},
        ParseCase{"bold start is text", s(u"**Bold** text"), {Block::paragraph(s(u"**Bold** text"))}},
        ParseCase{"inner bold", s(u"**A** and **B**"), {Block::paragraph(s(u"**A** and **B**"))}},
        ParseCase{"bold too short or blank", s(u"****\n** **"), {Block::paragraph(s(u"**** ** **"))}},
        ParseCase{"numbers", s(u"1. a\n3) a\n007. a\n  2. b"),
                  {Block::numbered(s(u"a"), 0, 1), Block::numbered(s(u"a"), 0, 3), Block::numbered(s(u"a"), 0, 7),
                   Block::numbered(s(u"b"), 1, 2)}},
        ParseCase{"numbers of other scripts read as 0", s(u"\u0663. a\n\u2460) b"),
                  {Block::numbered(s(u"a"), 0, 0), Block::numbered(s(u"b"), 0, 0)}},
        ParseCase{"too large reads as 0", s(u"99999999999999999999. a"), {Block::numbered(s(u"a"), 0, 0)}},
        ParseCase{"not numbered", s(u"1.a\n1.\n12\n1.\ta"), {Block::paragraph(s(u"1.a 1. 12 1.\ta"))}},
        ParseCase{"bullet splits paragraph", s(u"text\n- item\nmore"),
                  {Block::paragraph(s(u"text")), Block::bullet(s(u"item"), 0), Block::paragraph(s(u"more"))}},
        ParseCase{"heading splits paragraph", s(u"text\n## Head\nmore"),
                  {Block::paragraph(s(u"text")), Block::h2(s(u"Head")), Block::paragraph(s(u"more"))}},
        ParseCase{"inline formatting kept", s(u"- **Buy** milk"), {Block::bullet(s(u"**Buy** milk"), 0)}}));

TEST(MarkdownPlainTextTest, StripsFormattingLineByLine)
{
    struct Case
    {
        QString text;
        QString plain;
    };
    // A fence that is never closed drops everything to the end of the text. Several blank lines
    // shrink to one. "\r\n" counts as two line breaks here and leaves a blank line, while `parse`
    // joins the same two lines into one paragraph.
    const QList<Case> cases{
        {s(u"## **Title**"), s(u"Title")},
        {s(u"> - [Docs](https://example.org/a) today"), s(u"Docs today")},
        {s(u"snake_case"), s(u"snakecase")},
        {s(u"1. ~~old~~ `code`  and   more"), s(u"old code and more")},
        {s(u"# > nested prefixes"), s(u"nested prefixes")},
        {s(u"before\n```\ncode\n```\nafter"), s(u"before\nafter")},
        {s(u"before\n```swift\nnever closed\nstill code"), s(u"before")},
        {s(u"a\n\n\n\nb"), s(u"a\n\nb")},
        {s(u"a\r\nb"), s(u"a\n\nb")},
        {s(u"a\u2028b"), s(u"a\nb")},
        {s(u"\n\n  text  \n\n"), s(u"text")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownBlockParser::plainText(c.text), c.plain) << c.text.toStdString();
}

TEST(MarkdownPlainTextTest, LineRulesAnswerOnTrimmedLines)
{
    // An empty result and no result differ: "- " is a bullet without text, while "**x" is no
    // bullet at all.
    EXPECT_EQ(MarkdownBlockParser::bulletText(u"- "), QString());
    EXPECT_EQ(MarkdownBlockParser::bulletText(u"**x"), std::nullopt);
    EXPECT_EQ(MarkdownBlockParser::numberedItem(u"10) ten"),
              (MarkdownBlockParser::NumberedItem{10, QStringLiteral("ten")}));
    EXPECT_EQ(MarkdownBlockParser::boldLineText(u"** A **"), QStringLiteral("A"));
    QStringList pending{QStringLiteral("  "), QString()};
    QList<MarkdownBlock> blocks;
    // Lines holding only blanks make no block, but the pending list is emptied all the same, so
    // nothing leaks into the next paragraph.
    MarkdownBlockParser::flushParagraph(pending, blocks);
    EXPECT_TRUE(blocks.isEmpty());
    EXPECT_TRUE(pending.isEmpty());
}

// Each stacked prefix used to be cut by copying the rest of the line: 30,000 "- " on one line froze the
// window for over 20 s. Stacks of every kind must still be cut whole, and a number without its marker kept.
TEST(MarkdownPlainTextTest, LongPrefixStacksReadInLinearTime)
{
    constexpr qsizetype count = 30000;
    struct Stack
    {
        QString text;
        QString plain;
    };
    // The mixed row repeats four prefixes 30,000 / 4 = 7,500 times, which again makes 30,000 to
    // cut. Seven "#" are no heading prefix, so they stay once the bullets before them are gone.
    const QList<Stack> stacks{
        {QStringLiteral("- ").repeated(count) + QStringLiteral("item"), QStringLiteral("item")},
        // Lines are trimmed first, so the last "-" has no space after it and is no bullet.
        {QStringLiteral("- ").repeated(count), QStringLiteral("-")},
        {QStringLiteral("> 1. ## + ").repeated(count / 4) + QStringLiteral("deep"), QStringLiteral("deep")},
        {QStringLiteral("- ").repeated(count) + QStringLiteral("####### seven"), QStringLiteral("####### seven")},
        {QStringLiteral("- ").repeated(count) + QString(count, u'1') + QStringLiteral(" x"), QString(count, u'1') + QStringLiteral(" x")},
    };
    for (const Stack &stack : stacks) {
        // Started anew for each row, so one slow row can't use up the time of the next.
        QElapsedTimer timer;
        timer.start();
        // The lines run to tens of thousands of characters, so only the first 40 are put in the
        // message.
        EXPECT_EQ(MarkdownBlockParser::plainText(stack.text), stack.plain) << stack.text.left(40).toStdString();
        EXPECT_LT(timer.elapsed(), 5000) << stack.text.left(40).toStdString()
                                         << ": a ceiling against a quadratic read (the whole table takes under 0.1 s on a quiet machine)";
    }
}

// The link rule was a pattern tried from every "[": a line of 60,000 brackets took over a minute.
TEST(MarkdownPlainTextTest, BracketLinesReadInLinearTime)
{
    constexpr qsizetype count = 60000;
    // In the third row only the last of the 30,000 "[" pairs with the "]". That link has an empty
    // label and vanishes whole, which leaves 29,999 brackets. In the second row no destination is
    // ever closed, so the line stays as typed. The fourth row holds 60,000 / 7 = 8,571 real links,
    // and the space after the last one is trimmed.
    const QList<std::pair<QString, QString>> lines{
        {QString(count, u'['), QString(count, u'[')},
        {QStringLiteral("[a](").repeated(count / 4), QStringLiteral("[a](").repeated(count / 4)},
        {QString(count / 2, u'[') + QStringLiteral("](x)"), QString(count / 2 - 1, u'[')},
        {QStringLiteral("[a](u) ").repeated(count / 7), QStringLiteral("a ").repeated(count / 7).trimmed()},
    };
    for (const auto &[line, plain] : lines) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(MarkdownBlockParser::plainText(line), plain) << line.left(40).toStdString();
        EXPECT_LT(timer.elapsed(), 5000) << line.left(40).toStdString()
                                         << ": a ceiling against a quadratic read (the whole table takes under 0.1 s on a quiet machine)";
    }
}
