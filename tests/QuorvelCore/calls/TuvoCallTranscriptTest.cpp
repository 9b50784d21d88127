/*
 * Pins down, with literal inputs and results, how the data of a voice call is converted. Two
 * tables feed parameterised tests: one maps tool names to a moment, the other strips stage
 * directions from spoken text. The plain tests then run that cleaning over a whole message list
 * and send the listed moods through their text and back. No state is shared, so the cases can run
 * in any order.
 */
#include "calls/EchoSphereMood.h"
#include "calls/EchoSphereToolMoment.h"
#include "calls/TuvoCallTranscript.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

struct ToolMomentCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold nothing
    // but ASCII letters, digits and underscores.
    const char *name;
    QString tool;
    EchoSphereToolMoment moment;
};

class EchoSphereToolMomentTest : public testing::TestWithParam<ToolMomentCase>
{
};

// Whole names are matched: DODOR_SEARCH counts as a search, while dodor_search_all, which merely
// begins with a known name, falls to other.
TEST_P(EchoSphereToolMomentTest, DecidesByTheLowerCasedName)
{
    EXPECT_EQ(toolMomentOf(GetParam().tool), GetParam().moment);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, EchoSphereToolMomentTest,
    testing::Values(ToolMomentCase{"AddTaskSaves", u"dodor_add_task"_s, EchoSphereToolMoment::save},
                    ToolMomentCase{"CodeConfirmSaves", u"code_confirm"_s, EchoSphereToolMoment::save},
                    ToolMomentCase{"CompleteTaskSaves", u"dodor_complete_task"_s, EchoSphereToolMoment::save},
                    ToolMomentCase{"SearchSearches", u"dodor_search"_s, EchoSphereToolMoment::search},
                    ToolMomentCase{"CapitalsCountLikeLowerCase", u"DODOR_SEARCH"_s, EchoSphereToolMoment::search},
                    ToolMomentCase{"MixedCaseSave", u"Dodor_Append_Note"_s, EchoSphereToolMoment::save},
                    ToolMomentCase{"DeepAskSearches", u"code_ask_chat_deep"_s, EchoSphereToolMoment::search},
                    ToolMomentCase{"TranscriptSearches", u"dodor_meeting_transcript"_s, EchoSphereToolMoment::search},
                    ToolMomentCase{"UnknownIsOther", u"weather"_s, EchoSphereToolMoment::other},
                    ToolMomentCase{"PrefixIsOther", u"dodor_search_all"_s, EchoSphereToolMoment::other},
                    ToolMomentCase{"EmptyIsOther", QString(), EchoSphereToolMoment::other}),
    [](const testing::TestParamInfo<ToolMomentCase> &info) { return std::string(info.param.name); });

struct StageDirectionCase
{
    const char *name;
    QString text;
    QString cleaned;
};

class StageDirectionTest : public testing::TestWithParam<StageDirectionCase>
{
};

// A bracketed run goes when it is lower-case letters and spaces, up to 20 characters: abcdefghij,
// a space and klmnopqrs make 20 and vanish, while one letter more stays. A single letter or a
// capital also keeps the brackets. The gap left behind closes to one space.
TEST_P(StageDirectionTest, RemovesLowerCaseDirectionsOnly)
{
    EXPECT_EQ(TuvoCallTranscript::cleaned(GetParam().text), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StageDirectionTest,
    testing::Values(StageDirectionCase{"LeadingDirection", u"[laughs] Sure, I can do that."_s, u"Sure, I can do that."_s},
                    StageDirectionCase{"DirectionInside", u"Well [sighs]  okay."_s, u"Well okay."_s},
                    StageDirectionCase{"DirectionOnly", u"  [clears throat]  "_s, QString()},
                    StageDirectionCase{"UpperCaseStays", u"[Laughs] Hi"_s, u"[Laughs] Hi"_s},
                    StageDirectionCase{"TwentyOneCharactersStay", u"[abcdefghij klmnopqrst] Hi"_s, u"[abcdefghij klmnopqrst] Hi"_s},
                    StageDirectionCase{"TwentyCharactersGo", u"[abcdefghij klmnopqrs] Hi"_s, u"Hi"_s},
                    StageDirectionCase{"OneLetterStays", u"[a] Hi"_s, u"[a] Hi"_s},
                    StageDirectionCase{"TrimsLineBreaks", u"\n Hello \n"_s, u"Hello"_s}),
    [](const testing::TestParamInfo<StageDirectionCase> &info) { return std::string(info.param.name); });

// The first number of a line is the index in the message list, not a running count: message 2 is
// empty once cleaned and message 3 has no text, so the last line keeps 4.
TEST(TuvoCallTranscriptTest, LinesKeepTheirMessagePositionsAcrossGaps)
{
    const QList<VoiceMessage> messages{{u"agent"_s, u"[laughs] Hi there."_s},
                                       {u"user"_s, u"Hello"_s},
                                       {u"agent"_s, u"[pauses]"_s},
                                       {u"agent"_s, std::nullopt},
                                       {u"agent"_s, u"What can I do?"_s}};
    const QList<TuvoCallLine> expected{{0, false, u"Hi there."_s}, {1, true, u"Hello"_s}, {4, false, u"What can I do?"_s}};
    EXPECT_EQ(TuvoCallTranscript::lines(messages), expected);
}

TEST(EchoSphereMoodTest, TextsGoBothWays)
{
    for (EchoSphereMood mood : {EchoSphereMood::resting, EchoSphereMood::listening, EchoSphereMood::thinking,
                                EchoSphereMood::speaking, EchoSphereMood::searching, EchoSphereMood::saved})
        EXPECT_EQ(parseEchoSphereMood(toString(mood)), mood);
    EXPECT_EQ(parseEchoSphereMood(u"asleep"_s), std::nullopt);
}

} // namespace
} // namespace quorvel
