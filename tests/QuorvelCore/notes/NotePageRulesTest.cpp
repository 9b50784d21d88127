/*
 * Checks the text rules behind a note page: durations, the meta line, transcript paragraphs, the
 * missing-summary test and project emoji. The functions are called directly with plain values,
 * mostly from tables of input and expected result, so no clock, backend or fixture is involved.
 * The transcript tests build their input from sentences of exact length, since the rules under
 * test turn on character counts.
 */
#include "meetings/TranscriptReflow.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"
#include "notes/NoteTextFormat.h"
#include "planning/Project.h"
#include "support/TextRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

// Seconds are cut, not rounded: 3599.99 stays "59:59", where rounding would give "1:00:00". From
// 3600 on, an hours field appears and the minutes are padded, so 3725 = 3600 + 2 * 60 + 5 reads
// "1:02:05". Hours do not wrap into days, as 90000 gives "25:00:00". Negative, NaN and infinite
// input reads as zero.
TEST(FormatNoteDuration, minutesBelowAnHourHoursFromOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {{0, "0:00"},       {-5, "0:00"},       {nan, "0:00"},     {infinity, "0:00"},
                 {0.4, "0:00"},     {59.9, "0:59"},     {65, "1:05"},      {600, "10:00"},
                 {3599.99, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {90000, "25:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatNoteDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

// Absent and empty parts vanish together with their separator, so no separator is left dangling. A
// part holding a single space is not empty and is kept untrimmed.
TEST(NoteMetaLine, joinsThePresentNonEmptyParts)
{
    const std::optional<QString> none;
    EXPECT_EQ(noteMetaLine({QStringLiteral("A"), none, QString(), QStringLiteral("B")}), QStringLiteral("A · B"));
    EXPECT_EQ(noteMetaLine({none, QString()}), QString());
    EXPECT_EQ(noteMetaLine({QStringLiteral("Zoom")}), QStringLiteral("Zoom"));
    EXPECT_EQ(noteMetaLine({QStringLiteral(" "), QStringLiteral("12:05")}), QStringLiteral("  · 12:05"))
        << "a part of spaces stays";
}

// A sentence of exactly `length` characters ending with a full stop.
QString sentenceOf(qsizetype length, QChar first = QLatin1Char('S'))
{
    QString text(first);
    // Grows in steps of five characters and may overshoot; the cut below brings it to length - 1,
    // leaving room for the full stop.
    while (text.size() < length - 1)
        text += QStringLiteral(" word");
    text.truncate(length - 1);
    // The cut can fall right after a space. sentenceOf(448) cuts to 447 characters, which is the
    // first letter, 89 times " word" and one space; that space becomes "x" so the sentence does
    // not end in " .".
    if (text.endsWith(QLatin1Char(' ')))
        text[text.size() - 1] = QLatin1Char('x');
    return text + QLatin1Char('.');
}

// A single line break stays inside its paragraph, and a run of several blank lines counts as one
// split. CRLF input splits like LF input.
TEST(TranscriptReflow, splitsAtBlankLinesAndTrims)
{
    const struct
    {
        const char *text;
        QStringList paragraphs;
    } cases[] = {
        {"", {}},
        {"  \n \n\t", {}},
        {"A\r\n\r\nB", {QStringLiteral("A"), QStringLiteral("B")}},
        {"A\nB", {QStringLiteral("A\nB")}},
        {"A\n\n\nB", {QStringLiteral("A"), QStringLiteral("B")}},
        {"  first  \n\n\n\n second ", {QStringLiteral("first"), QStringLiteral("second")}},
    };
    // All texts here are short, so the flag that permits cutting long paragraphs must make no
    // difference.
    for (const auto &c : cases) {
        EXPECT_EQ(TranscriptReflow::paragraphs(QString::fromUtf8(c.text), false), c.paragraphs) << c.text;
        EXPECT_EQ(TranscriptReflow::paragraphs(QString::fromUtf8(c.text), true), c.paragraphs) << c.text;
    }
}

TEST(TranscriptReflow, cutsOnlyParagraphsAbove600CharactersBetweenSentences)
{
    // Two sentences of 200 and the space between them make 401 characters; a third with its space
    // makes 602, just above the limit of 600.
    const QString two = sentenceOf(200) + QLatin1Char(' ') + sentenceOf(200, QLatin1Char('T'));
    const QString three = two + QLatin1Char(' ') + sentenceOf(200, QLatin1Char('U'));
    ASSERT_EQ(three.size(), 602);
    const QStringList chunks = TranscriptReflow::paragraphs(three, true);
    ASSERT_EQ(chunks.size(), 2);
    // The space at the cut belongs to neither chunk: 401 + 1 + 200 = 602.
    EXPECT_EQ(chunks[0], two);
    EXPECT_EQ(chunks[0].size(), 401);
    EXPECT_EQ(chunks[1].size(), 200);
    EXPECT_EQ(TranscriptReflow::paragraphs(three, false), QStringList{three});

    const QString four = three + QLatin1Char(' ') + sentenceOf(200, QLatin1Char('V'));
    const QStringList fourChunks = TranscriptReflow::paragraphs(four, true);
    // Four sentences make 803 characters and split evenly: 401 + 1 + 401.
    ASSERT_EQ(fourChunks.size(), 2);
    EXPECT_EQ(fourChunks[0].size(), 401);
    EXPECT_EQ(fourChunks[1].size(), 401);

    // 300 + 1 + 299 is exactly 600, which is still left whole; the limit itself does not trigger a
    // cut.
    const QString exactly600 = sentenceOf(300) + QLatin1Char(' ') + sentenceOf(299, QLatin1Char('T'));
    ASSERT_EQ(exactly600.size(), 600);
    EXPECT_EQ(TranscriptReflow::paragraphs(exactly600, true), QStringList{exactly600});

    // Text without a sentence end offers no place to cut, so it stays in one piece even above 600
    // characters.
    QString oneSentence = QStringLiteral("no full stop anywhere");
    while (oneSentence.size() < 700)
        oneSentence += QStringLiteral(" and on");
    EXPECT_EQ(TranscriptReflow::paragraphs(oneSentence, true), QStringList{oneSentence});

    // Many short sentences, about 1230 characters in all, show that a chunk is filled with several
    // sentences and ends at a full stop.
    QString many;
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("Short sentence number %1 here. ").arg(i);
    const QStringList manyChunks = TranscriptReflow::paragraphs(many, true);
    EXPECT_GT(manyChunks.size(), 2);
    for (const QString &chunk : manyChunks) {
        EXPECT_LE(chunk.size(), 400);
        EXPECT_TRUE(chunk.endsWith(QLatin1Char('.'))) << "cut between sentences: " << chunk.toStdString();
    }
}

TEST(TranscriptReflow, countsUserPerceivedCharacters)
{
    // 150 flags of four code units each: 600 characters, never cut.
    QString flags;
    for (int i = 0; i < 150; ++i)
        flags += QStringLiteral("🇩🇪");
    ASSERT_EQ(graphemeCount(flags), 150);
    // 150 flags, two characters for ". " and 448 more make 600 perceived characters, although the
    // string holds 1050 code units. Counting code units would put it over the limit and cut it.
    const QString text = flags + QStringLiteral(". ") + sentenceOf(448);
    ASSERT_EQ(graphemeCount(text), 600);
    EXPECT_EQ(TranscriptReflow::paragraphs(text, true), QStringList{text});
}

// Absent and empty summaries count alike, but a summary of one space counts as present. Voice and
// share notes give false even without a summary.
TEST(NoteDisplayChecks, textWithoutSummary)
{
    const struct
    {
        EntrySourceType type;
        std::optional<QString> summary;
        bool expected;
    } cases[] = {{EntrySourceType::text, std::nullopt, true},
                 {EntrySourceType::text, QString(), true},
                 {EntrySourceType::text, QStringLiteral(" "), false},
                 {EntrySourceType::voice, std::nullopt, false},
                 {EntrySourceType::share, QString(), false}};
    for (const auto &c : cases) {
        JournalEntry note;
        note.sourceType = c.type;
        note.aiSummary = c.summary;
        EXPECT_EQ(isTextWithoutSummary(note), c.expected) << toString(c.type).toStdString();
    }
}

// Surrounding white space is trimmed, then the text is kept whole if it contains an emoji, so "a🚀"
// is returned with its letter. Digits and "#" are refused although Unicode gives them the Emoji
// property, so testing that property alone would be too wide.
TEST(NoteDisplayChecks, projectEmoji)
{
    const struct
    {
        const char *text;
        std::optional<const char *> expected;
    } cases[] = {{"🚀", "🚀"},   {"  🚀 \n", "🚀"}, {"a", std::nullopt},  {"1", std::nullopt}, {"#", std::nullopt},
                 {"⌚", "⌚"},   {"a🚀", "a🚀"},    {"", std::nullopt},   {"   ", std::nullopt}, {"❤️", "❤️"}};
    for (const auto &c : cases) {
        const std::optional<QString> got = Project::emojiText(QString::fromUtf8(c.text));
        if (c.expected)
            EXPECT_EQ(got, QString::fromUtf8(*c.expected)) << c.text;
        else
            EXPECT_FALSE(got) << c.text;
    }
    Project project;
    project.emoji = QStringLiteral(" 📁 ");
    EXPECT_EQ(project.displayEmoji(), QStringLiteral("📁"));
}

} // namespace
