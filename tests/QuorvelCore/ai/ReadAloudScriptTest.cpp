/*
 * Follows the read-aloud text through its stages: Markdown is cleaned to plain text, split into
 * sentences and grouped into chunks for speech, and a progress value is mapped back to a word in
 * the text. The functions are called directly on strings, without a fixture, and tables hold the
 * cases for cleaning and splitting.
 */
#include "ai/ReadAloudScript.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct PlainCase
{
    const char *name;
    QString markdown;
    QString plain;
};

class ReadAloudPlainText : public ::testing::TestWithParam<PlainCase>
{
};

TEST_P(ReadAloudPlainText, Cleans)
{
    EXPECT_EQ(ReadAloudScript::plainText(GetParam().markdown), GetParam().plain) << GetParam().name;
}

// A single line break becomes a space; a blank line, a heading, a list item or a line ending in a
// colon keeps the break. Quoted lines are dropped whole, and code lines stay without their fence.
// A line that cleans to nothing does not count as a blank one, hence "text more".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAloudPlainText,
    ::testing::Values(
        PlainCase{"line ends", u"one\r\ntwo\rthree\n\nfour"_s, u"one two three\nfour"_s},
        PlainCase{"heading then text", u"## Plan for today\nWe ship"_s, u"Plan for today\nWe ship"_s},
        PlainCase{"soft wrap and colon", u"first line\nsecond line\nthen this:\nlast"_s, u"first line second line then this:\nlast"_s},
        PlainCase{"lists", u"- dash item\n• bullet item\n2) keeps number"_s, u"dash item\nbullet item\n2) keeps number"_s},
        PlainCase{"quote and blank line", u"> quoted\nrunning\n\nother"_s, u"running\nother"_s},
        PlainCase{"code fence", u"```swift\nlet   x =\t 1\n\n```\nafter"_s, u"let x = 1\nafter"_s},
        PlainCase{"inline marks", u"**bold** __strong__ *em* [link](https://a.b) ![alt](i.png) `code`"_s,
                  u"bold strong em link alt code"_s},
        PlainCase{"bare address", u"See https://example.com/a/b. And (www.x.org/p)"_s, u"See . And ()"_s},
        PlainCase{"breaks before the first line", u"\n\n  \nhello"_s, u"hello"_s},
        PlainCase{"line cleaned to nothing", u"text\n``\nmore"_s, u"text more"_s}),
    [](const auto &info) {
        std::string name = info.param.name;
        // Only spaces are replaced, so a case name may hold just letters, digits and spaces, or
        // GoogleTest refuses it.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

struct SentenceCase
{
    QString plain;
    QStringList sentences;
};

class ReadAloudSentences : public ::testing::TestWithParam<SentenceCase>
{
};

TEST_P(ReadAloudSentences, Splits)
{
    EXPECT_EQ(ReadAloudScript::splitSentences(GetParam().plain), GetParam().sentences) << GetParam().plain.toStdString();
}

// A full stop does not end a sentence inside a number or after "fig.", "e.g.", "Dr." or a capital
// initial, but it does after the lowercase "a.". Closing quotes and brackets stay with the
// sentence they end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAloudSentences,
    ::testing::Values(SentenceCase{u"It costs 3.5 euros. Done"_s, {u"It costs 3.5 euros."_s, u"Done"_s}},
                      SentenceCase{u"See fig. 4 now. Next"_s, {u"See fig. 4 now."_s, u"Next"_s}},
                      SentenceCase{u"Ask J. Smith today! Ok"_s, {u"Ask J. Smith today!"_s, u"Ok"_s}},
                      SentenceCase{u"Bring e.g. apples. Fine"_s, {u"Bring e.g. apples."_s, u"Fine"_s}},
                      SentenceCase{u"He said \"go.\" Then (really?) left"_s, {u"He said \"go.\""_s, u"Then (really?)"_s, u"left"_s}},
                      SentenceCase{u"Wait... What?! Yes"_s, {u"Wait..."_s, u"What?!"_s, u"Yes"_s}},
                      SentenceCase{u"no terminator here"_s, {u"no terminator here"_s}},
                      SentenceCase{u"   "_s, {}},
                      SentenceCase{u"One.\nTwo. Three"_s, {u"One."_s, u"Two."_s, u"Three"_s}},
                      SentenceCase{u"Dr. Who arrived. a. b"_s, {u"Dr. Who arrived."_s, u"a."_s, u"b"_s}}));

TEST(ReadAloudScriptTest, ScriptFromMarkdown)
{
    // "Title" has no full stop; the line break kept after the heading makes it a sentence.
    EXPECT_EQ(ReadAloudScript::fromMarkdown(u"# Title\nFirst. Second"_s).sentences,
              (QStringList{u"Title"_s, u"First."_s, u"Second"_s}));
    EXPECT_EQ(ReadAloudScript::joinLines({u"a"_s, u"b"_s}), u"a\nb"_s);
}

QString sentenceOf(qsizetype length, QChar letter = u'a')
{
    // The full stop is part of the length, which must be at least 1.
    return QString(letter).repeated(length - 1) + u'.';
}

TEST(ReadAloudScriptTest, Chunks)
{
    // The callers' values: the first sentence alone, then about 320 characters per chunk.
    QStringList sentences{sentenceOf(500)};
    // Each sentence has its own letter, b to f, so a chunk shows which ones it holds.
    for (int i = 0; i < 5; ++i)
        sentences.append(sentenceOf(100, QChar(u'b' + i)));
    // After the lone first sentence the sizes grow 100, 201, 302, 403, counting the joining
    // spaces. A chunk closes once it reaches 320, so it may pass that number, and the sentence of
    // f's is left over.
    const QStringList chunks = ReadAloudScript::chunks(sentences, 320, 600, 1);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0], sentenceOf(500));
    EXPECT_EQ(chunks[1].size(), 403) << "the fourth sentence brings the chunk to 403 characters";
    EXPECT_EQ(chunks[2], sentenceOf(100, u'f'));

    // A 700-character sentence flushes the pending chunk, then comes out in pieces cut at spaces.
    QString longSentence;
    for (int i = 0; i < 140; ++i)
        longSentence += u"word "_s;
    // Trimming leaves 699 characters. The space at the cut belongs to neither piece, hence the 1
    // in the sum below: 120 words take 599 characters and the other 20 take 99.
    const QStringList split = ReadAloudScript::chunks({u"Short one."_s, u"Pending."_s, longSentence.trimmed()}, 320, 600, 1);
    ASSERT_EQ(split.size(), 4);
    EXPECT_EQ(split[1], u"Pending."_s);
    EXPECT_LE(split[2].size(), 600);
    EXPECT_EQ(split[2].size() + 1 + split[3].size(), longSentence.trimmed().size());

    EXPECT_EQ(ReadAloudScript::chunks({QString(u'x').repeated(700)}, 320, 600, 1), QStringList{QString(u'x').repeated(700)})
        << "a single word longer than the maximum stays whole";
    // Without the fourth argument the first sentence is not kept alone: "a." has 2 characters,
    // short of 3, so "b." joins it.
    EXPECT_EQ(ReadAloudScript::chunks({u"a."_s, u"b."_s}, 3, 600), (QStringList{u"a. b."_s}));
}

TEST(ReadAloudScriptTest, WordRange)
{
    using Range = ReadAloudScript::Range;
    const QString text = u"  alpha beta  gamma "_s;
    // A range is a start and a length. Progress 0 skips the leading spaces to "alpha" at 2, and 1
    // gives "gamma" at 14, not the space after it. Values outside 0 to 1 are clamped, while blank
    // text or NaN gives no range.
    EXPECT_EQ(ReadAloudScript::wordRange(text, 0), (Range{2, 5}));
    EXPECT_EQ(ReadAloudScript::wordRange(text, 1), (Range{14, 5}));
    EXPECT_EQ(ReadAloudScript::wordRange(text, -3), ReadAloudScript::wordRange(text, 0));
    EXPECT_EQ(ReadAloudScript::wordRange(text, 7), ReadAloudScript::wordRange(text, 1));
    EXPECT_EQ(ReadAloudScript::wordRange(text, 0.4), (Range{8, 4}));
    EXPECT_FALSE(ReadAloudScript::wordRange(u"   \n"_s, 0.5));
    EXPECT_FALSE(ReadAloudScript::wordRange(text, std::nan("")));
    EXPECT_EQ(ReadAloudScript::wordRange(u"👍🏽 hi"_s, 0), (Range{0, 4})) << "positions are UTF-16 units of the text";
}

} // namespace
} // namespace quorvel::test
