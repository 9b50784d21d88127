/*
 * Checks the note parser on plain strings, with no file or widget involved. Three parameterised
 * suites feed single lines or texts to parseChecklistLine, headingText and slug, so a new rule
 * there is one more table row. The plain tests then run whole notes, where code fences, line
 * numbers, line endings and task markers affect one another. The functions that rewrite text are
 * compared against the full expected string, so a stray change to a neighbouring line fails as
 * well. One test feeds attachTaskId's output back into checklistItems to show that the two agree
 * on the marker format.
 */
#include "notes/MarkdownNoteParser.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace MarkdownNoteParser;

// The defaults keep rejected rows short, as the test stops after isItem for them. A null taskId
// demands that the parsed item has no id, so an accepted row that leaves it out still checks
// something.
struct LineCase
{
    const char *name;
    const char16_t *line;
    bool isItem;
    const char16_t *title = u"";
    bool completed = false;
    const char16_t *taskId = nullptr;
};

class ChecklistLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ChecklistLineTest, ReadsBoxTitleAndMarker)
{
    const LineCase &c = GetParam();
    // The 7 is an arbitrary line index. The parser sees a single line and can't work the index
    // out, so it has to hand the given value back in the item.
    const std::optional<ChecklistItem> item = parseChecklistLine(QString::fromUtf16(c.line), 7);
    ASSERT_EQ(item.has_value(), c.isItem);
    // Without this return, the rejected rows would dereference an empty optional below.
    if (!item)
        return;
    EXPECT_EQ(item->lineIndex, 7);
    EXPECT_EQ(item->title, QString::fromUtf16(c.title));
    EXPECT_EQ(item->isCompleted, c.completed);
    if (c.taskId)
        EXPECT_EQ(item->taskId, QString::fromUtf16(c.taskId));
    else
        EXPECT_FALSE(item->taskId.has_value());
}

// A box needs a '-' or '*' bullet, white space before the bracket and white space after it: "- [
// ]" is refused, while "- [ ]   " is an item with an empty title. A marker at the end of the line
// is cut from the title, but one in the middle gives its id and stays in the title. An id with an
// underscore doesn't count as a marker, so "<!--task:a_b-->" remains ordinary title text. A
// trailing carriage return must hide neither the marker nor the end of the title.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChecklistLineTest,
    ::testing::Values(
        LineCase{"open", u"- [ ] Buy milk", true, u"Buy milk"},
        LineCase{"indentedStarTabUpperX", u"  *\t[X] Call Ana", true, u"Call Ana", true},
        LineCase{"lowerX", u"* [x] Done", true, u"Done", true},
        LineCase{"plusBullet", u"+ [ ] Nope", false},
        LineCase{"numbered", u"1. [ ] Nope", false},
        LineCase{"emptyBrackets", u"- [] Nope", false},
        LineCase{"hyphenBox", u"- [-] Nope", false},
        LineCase{"bulletAgainstBracket", u"-[ ] Nope", false},
        LineCase{"nothingAfterBox", u"- [ ]", false},
        LineCase{"spacesAfterBoxOnly", u"- [ ]   ", true, u""},
        LineCase{"trailingMarker", u"- [ ] Ship it <!--task:ab-12-->", true, u"Ship it", false, u"ab-12"},
        LineCase{"markerInMiddle", u"- [ ] A <!--task:x1--> B", true, u"A <!--task:x1--> B", false, u"x1"},
        LineCase{"underscoreId", u"- [ ] A <!--task:a_b-->", true, u"A <!--task:a_b-->"},
        LineCase{"crlf", u"- [x] Pay rent <!--task:r1-->\r", true, u"Pay rent", true, u"r1"},
        LineCase{"noBreakSpaceTrimmed", u"- [ ] Tea\u00A0", true, u"Tea"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownNoteParserTest, ChecklistItemsSkipFencesAndCountEveryLine)
{
    EXPECT_TRUE(checklistItems(QString()).isEmpty());
    // Lines count from 0 and fenced lines count too, so "shown" has index 4 after the heading and
    // the three lines of the fence. The "```swift" fence is never closed and hides everything up
    // to the end of the text.
    const QString text = QStringLiteral("# Plan\n```\n- [ ] hidden\n```\n  *\t[X] shown\n```swift\n- [ ] never closed");
    const QList<ChecklistItem> items = checklistItems(text);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first(), (ChecklistItem{4, QStringLiteral("shown"), true, std::nullopt}));

    // The carriage return belongs to the line ending: it must not get into the title or shift the
    // index of the second item.
    const QList<ChecklistItem> crlf = checklistItems(QStringLiteral("- [ ] one\r\n- [x] two\r\n"));
    ASSERT_EQ(crlf.size(), 2);
    EXPECT_EQ(crlf[1], (ChecklistItem{1, QStringLiteral("two"), true, std::nullopt}));
}

TEST(MarkdownNoteParserTest, AttachTaskIdAppendsOnceAndOnlyToChecklistLines)
{
    // Indexes here are 0 Intro, 1 Buy milk, 2 Call, 3 Tail and 4 the empty rest after the last
    // newline, which makes 5 out of range.
    const QString text = QStringLiteral("Intro\n- [ ] Buy milk\n- [ ] Call <!--task:old-->\n- [ ] Tail \n");
    EXPECT_EQ(attachTaskId(text, 1, QStringLiteral("t-1")),
              QStringLiteral("Intro\n- [ ] Buy milk <!--task:t-1-->\n- [ ] Call <!--task:old-->\n- [ ] Tail \n"));
    // Four calls that must return the text as it was: a line that already has a marker keeps its
    // old id, a paragraph takes none, and indexes past the end or below zero are ignored.
    EXPECT_EQ(attachTaskId(text, 2, QStringLiteral("t-2")), text);
    EXPECT_EQ(attachTaskId(text, 0, QStringLiteral("t-3")), text);
    EXPECT_EQ(attachTaskId(text, 5, QStringLiteral("t-4")), text);
    EXPECT_EQ(attachTaskId(text, -1, QStringLiteral("t-5")), text);
    // "Tail " already ends in a space, so the marker follows directly and no second space is
    // added.
    EXPECT_EQ(attachTaskId(text, 3, QStringLiteral("t-6")),
              QStringLiteral("Intro\n- [ ] Buy milk\n- [ ] Call <!--task:old-->\n- [ ] Tail <!--task:t-6-->\n"));
    // A tab at the end still gets the separating space.
    EXPECT_EQ(attachTaskId(QStringLiteral("- [ ] a\t"), 0, QStringLiteral("z")), QStringLiteral("- [ ] a\t <!--task:z-->"));
}

TEST(MarkdownNoteParserTest, AttachTaskIdKeepsACrlfLineReadable)
{
    const QString text = QStringLiteral("- [ ] Buy milk\r\n- [ ] Bread\r\n");
    const QString marked = attachTaskId(text, 0, QStringLiteral("m1"));
    // The marker goes in front of the carriage return. Put after it, the marker would split the
    // "\r\n" pair and leave a bare "\r" inside the line.
    EXPECT_EQ(marked, QStringLiteral("- [ ] Buy milk <!--task:m1-->\r\n- [ ] Bread\r\n"));
    const QList<ChecklistItem> items = checklistItems(marked);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].taskId, QStringLiteral("m1"));
    EXPECT_EQ(items[0].title, QStringLiteral("Buy milk"));
}

TEST(MarkdownNoteParserTest, SetCompletedTouchesOnlyTheFirstLineWithTheMarker)
{
    const QString text = QStringLiteral("- [X] A <!--task:a-->\n* [ ] B <!--task:b-->\r\nSee <!--task:c-->\n- [ ] C <!--task:c-->");
    // The box is rewritten even when the state already matches, so "[X]" comes out as "[x]".
    EXPECT_EQ(setCompleted(text, QStringLiteral("a"), true),
              QStringLiteral("- [x] A <!--task:a-->\n* [ ] B <!--task:b-->\r\nSee <!--task:c-->\n- [ ] C <!--task:c-->"));
    EXPECT_EQ(setCompleted(text, QStringLiteral("a"), false),
              QStringLiteral("- [ ] A <!--task:a-->\n* [ ] B <!--task:b-->\r\nSee <!--task:c-->\n- [ ] C <!--task:c-->"));
    // The star bullet and the "\r\n" of the changed line survive, as does the upper-case X in the
    // line for a.
    EXPECT_EQ(setCompleted(text, QStringLiteral("b"), true),
              QStringLiteral("- [X] A <!--task:a-->\n* [x] B <!--task:b-->\r\nSee <!--task:c-->\n- [ ] C <!--task:c-->"));
    // The marker first stands in a paragraph: nothing changes, not even the later checklist line.
    EXPECT_EQ(setCompleted(text, QStringLiteral("c"), true), text);
    EXPECT_EQ(setCompleted(text, QStringLiteral("missing"), true), text);
}

struct HeadingCase
{
    const char *name;
    const char16_t *line;
    const char16_t *text; // nullptr: not a heading
};

class HeadingLineTest : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(HeadingLineTest, ReadsHeadingText)
{
    const std::optional<QString> text = headingText(QString::fromUtf16(GetParam().line));
    // The null pointer is tested before any comparison, which keeps "not a heading" apart from a
    // heading with empty text.
    if (!GetParam().text)
        EXPECT_FALSE(text.has_value());
    else
        EXPECT_EQ(text, QString::fromUtf16(GetParam().text));
}

// A heading is one to six '#' in the first column followed by a space; a tab doesn't do. Closing
// hashes belong to the text, so "## Plan ##  " loses just its outer spaces and gives "Plan ##".
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadingLineTest,
    ::testing::Values(HeadingCase{"bareHash", u"#", nullptr}, HeadingCase{"noSpace", u"#Title", nullptr},
                      HeadingCase{"indented", u" # Title", nullptr}, HeadingCase{"sevenHashes", u"####### Deep", nullptr},
                      HeadingCase{"tabAfterHash", u"#\tTitle", nullptr}, HeadingCase{"sixHashes", u"###### Six", u"Six"},
                      HeadingCase{"trailingHashesKept", u"## Plan ##  ", u"Plan ##"},
                      HeadingCase{"crlf", u"# Title\r", u"Title"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SlugCase
{
    const char *name;
    const char16_t *text;
    const char16_t *slug;
};

class SlugTest : public ::testing::TestWithParam<SlugCase>
{
};

TEST_P(SlugTest, MakesSlug)
{
    EXPECT_EQ(slug(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().slug));
}

INSTANTIATE_TEST_SUITE_P(Texts, SlugTest,
                         ::testing::Values(SlugCase{"helloWorld", u"Hello, World!", u"hello-world"},
                                           SlugCase{"precomposedAccent", u"Caf\u00E9", u"caf"},
                                           SlugCase{"hyphensAndUnderscores", u"--A__B--", u"a-b"},
                                           SlugCase{"tabsAndDigits", u"Q3\tPlan 2027", u"q3-plan-2027"},
                                           SlugCase{"onlyPunctuation", u"!!!", u""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownNoteParserTest, HeadingsAndSlugsSkipFencesAndRepeats)
{
    const QString text = QStringLiteral("# Hello, World!\n```\n# Hidden\n```\n## hello world\n### !!!\n#  \n# Next");
    // "#  " has no text and is left out, while "!!!" is a proper heading.
    EXPECT_EQ(headings(text), (QStringList{QStringLiteral("Hello, World!"), QStringLiteral("hello world"),
                                          QStringLiteral("!!!"), QStringLiteral("Next")}));
    // Four headings leave two slugs: "hello world" repeats the slug of the first heading, and
    // "!!!" has an empty one.
    EXPECT_EQ(headingSlugs(text), (QStringList{QStringLiteral("hello-world"), QStringLiteral("next")}));
    EXPECT_TRUE(headings(QString()).isEmpty());
}

TEST(MarkdownNoteParserTest, MentionsKeepOrderNamesAndRepeats)
{
    const QUuid project(QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    const QUuid note(QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"));
    const QString text = QStringLiteral(
        "See [@Launch ](quorvel://project/6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b) and\n"
        "```\n[@Notes](quorvel://entry/0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9)\n```\n"
        "[@Bad](quorvel://entry/1234) [@Caps](quorvel://Project/6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b) "
        "[@Again](quorvel://entry/6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B)");
    // Unlike headings, mentions inside a fence count, so Notes is found. Bad is dropped for its
    // short id and Caps for the capital in "Project". Ids match in either letter case, and the
    // space at the end of "Launch " is kept.
    const QList<Reference> all = references(text);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], (Reference{ReferenceKind::project, project, QStringLiteral("Launch ")}));
    EXPECT_EQ(all[1], (Reference{ReferenceKind::entry, note, QStringLiteral("Notes")}));
    EXPECT_EQ(all[2], (Reference{ReferenceKind::entry, project, QStringLiteral("Again")}));
    const QList<Reference> unique = uniqueReferences(text);
    // Launch and Again have different kinds but the same id, so they count as one and the first
    // stays.
    ASSERT_EQ(unique.size(), 2);
    EXPECT_EQ(unique[0].displayName, QStringLiteral("Launch "));
    EXPECT_TRUE(references(QString()).isEmpty());
}

TEST(MarkdownNoteParserTest, CheckboxAttachmentsUseInputOffsets)
{
    QList<qint64> offsets;
    const QString text = QString::fromUtf16(u"\U0001F600\uFFFCMilk\n\uFFFCEggs");
    const QString result = replacingCheckboxAttachments(text, [&](qint64 offset) {
        offsets.append(offset);
        return offset == 2;
    });
    // Offsets are UTF-16 units of the input. The emoji takes units 0 and 1, the first attachment
    // 2, "Milk" 3 to 6 and the newline 7, which puts the second attachment at 8. The six
    // characters written for the first box must not move it.
    EXPECT_EQ(offsets, (QList<qint64>{2, 8}));
    EXPECT_EQ(result, QString::fromUtf16(u"\U0001F600- [x] Milk\n- [ ] Eggs"));
    // A lone surrogate is repaired, not passed on.
    const QString broken = QString(QChar(0xD83D)) + QChar(0xFFFC);
    EXPECT_EQ(replacingCheckboxAttachments(broken, [](qint64) { return false; }),
              QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("- [ ] "));
}

TEST(MarkdownNoteParserTest, MakeRegexPassesOnTheFailure)
{
    // The pattern leaves both a group and a character class open, so it can't compile.
    EXPECT_THROW(makeRegex(QStringLiteral("([")), std::exception);
    EXPECT_TRUE(makeRegex(QStringLiteral("a+")).isValid());
}

} // namespace
} // namespace quorvel
