/*
 * Checks the fixed list of onboarding questions and the walk that places them among the other
 * steps. The catalog tests edit a map of answers held by the test; the walk tests pass an index,
 * with a set of satisfied steps or a Progress value, and compare what comes back. Steps are
 * addressed by number in standard(4), where accessibility is 4, the questions are 7 to 10 and
 * ready is 12, so inserting or moving a step shifts the literals below.
 */
#include "onboarding/OnboardingQuestionCatalog.h"
#include "onboarding/OnboardingWalk.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using K = OnboardingStep::Kind;

TEST(OnboardingQuestionCatalogTest, FourSingleChoiceQuestionsInOrderWithTheirOptions)
{
    const QList<OnboardingQuestionCatalog::Question> &questions = OnboardingQuestionCatalog::questions();
    // ASSERT rather than EXPECT, because the code below indexes the list directly and must not run
    // on one shorter than four.
    ASSERT_EQ(questions.size(), 4);
    const QStringList keys{QStringLiteral("role"), QStringLiteral("capture_method"), QStringLiteral("goal"),
                           QStringLiteral("referral_source")};
    const QList<qsizetype> counts{6, 4, 4, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(questions.at(i).key, keys.at(i));
        EXPECT_EQ(questions.at(i).options.size(), counts.at(i));
        EXPECT_EQ(questions.at(i).kind, OnboardingQuestionCatalog::Question::Kind::single);
    }
    EXPECT_EQ(questions.at(0), OnboardingQuestionCatalog::role());
    EXPECT_EQ(OnboardingQuestionCatalog::role().subtitle, QStringLiteral("Tuvo tunes its examples to your world"));
    EXPECT_FALSE(OnboardingQuestionCatalog::goal().subtitle);
    EXPECT_EQ(OnboardingQuestionCatalog::captureMethod().options.at(0).subtitle,
              QStringLiteral("Your dodor stores 2.5M GB but recalls only 1%"));
    EXPECT_EQ(OnboardingQuestionCatalog::referralSource().options.at(3).value, QStringLiteral("app_store"));
}

TEST(OnboardingQuestionCatalogTest, ChoicesReplaceOrToggleAndKeepForeignKeys)
{
    // The name key belongs to no catalog question and has to survive each choose() on the same
    // map.
    QMap<QString, QStringList> answers{{QStringLiteral("name"), {QStringLiteral("Ada")}}};
    const auto &role = OnboardingQuestionCatalog::role();
    EXPECT_TRUE(OnboardingQuestionCatalog::choose(answers, role, QStringLiteral("founder")));
    // Choosing the same value twice on a single-choice question keeps it selected and still
    // returns true; a toggle here would leave role unanswered.
    EXPECT_TRUE(OnboardingQuestionCatalog::choose(answers, role, QStringLiteral("founder")));
    EXPECT_EQ(answers.value(QStringLiteral("role")), QStringList{QStringLiteral("founder")});
    OnboardingQuestionCatalog::choose(answers, role, QStringLiteral("other"));
    OnboardingQuestionCatalog::choose(answers, OnboardingQuestionCatalog::referralSource(), QStringLiteral("other"));
    EXPECT_EQ(answers.value(QStringLiteral("role")), QStringList{QStringLiteral("other")});
    EXPECT_EQ(answers.value(QStringLiteral("referral_source")), QStringList{QStringLiteral("other")});
    EXPECT_EQ(answers.value(QStringLiteral("name")), QStringList{QStringLiteral("Ada")});

    // This is a copy switched to multi, as the catalog's own questions are single choice. The key
    // is still goal, so the answers land there.
    OnboardingQuestionCatalog::Question multi = OnboardingQuestionCatalog::goal();
    multi.kind = OnboardingQuestionCatalog::Question::Kind::multi;
    EXPECT_TRUE(OnboardingQuestionCatalog::choose(answers, multi, QStringLiteral("bolt")));
    EXPECT_TRUE(OnboardingQuestionCatalog::choose(answers, multi, QStringLiteral("creativity")));
    EXPECT_EQ(answers.value(QStringLiteral("goal")), (QStringList{QStringLiteral("bolt"), QStringLiteral("creativity")}));
    // For a multi question the result tells whether the option is selected afterwards. Choosing
    // bolt again takes it out of [bolt, creativity] and returns false; choosing creativity again
    // empties the answer, so goal counts as unanswered.
    EXPECT_FALSE(OnboardingQuestionCatalog::choose(answers, multi, QStringLiteral("bolt")));
    EXPECT_FALSE(OnboardingQuestionCatalog::choose(answers, multi, QStringLiteral("creativity")));
    EXPECT_FALSE(OnboardingQuestionCatalog::isAnswered(answers, QStringLiteral("goal")));
    EXPECT_TRUE(OnboardingQuestionCatalog::isAnswered(answers, QStringLiteral("role")));
}

TEST(OnboardingWalkTest, StandardWalkOrderChaptersBeatsAndKeys)
{
    const OnboardingWalk walk = OnboardingWalk::standard(4);
    // A bare Kind converts to a step, while a question also carries its index, which takes part in
    // equality.
    const QList<OnboardingStep> expected{K::islandHover, K::dictationTrial, K::quickNote, K::meetings, K::accessibility,
                                         K::microphone, K::language, OnboardingStep::question(0),
                                         OnboardingStep::question(1), OnboardingStep::question(2),
                                         OnboardingStep::question(3), K::preferences, K::ready};
    EXPECT_EQ(walk.steps, expected);
    EXPECT_EQ(walk.lastIndex(), 12);
    EXPECT_EQ(walk.accessibilityIndex(), 4);
    // Without questions 13 - 4 = 9 steps remain, and a negative count is treated as zero.
    EXPECT_EQ(OnboardingWalk::standard(0).steps.size(), 9);
    EXPECT_EQ(OnboardingWalk::standard(-2), OnboardingWalk::standard(0));

    EXPECT_EQ(OnboardingStep::question(2).analyticsKey(), QStringLiteral("question_2"));
    EXPECT_EQ(OnboardingStep::question(2).chapter(), OnboardingChapter::aboutYou);
    EXPECT_FALSE(OnboardingStep::question(2).beat());
    EXPECT_NE(OnboardingStep::question(1), OnboardingStep::question(2));
    EXPECT_EQ(OnboardingStep(K::preferences).chapter(), OnboardingChapter::aboutYou);
    EXPECT_EQ(OnboardingStep(K::quickNote).beat(), OnboardingBeat::quickNote);
    EXPECT_EQ(OnboardingStep(K::islandHover).analyticsKey(), QStringLiteral("island_hover"));
    // Chapters and beats parse from their camelCase spelling, unlike the snake_case analytics keys
    // above, so the two forms are not interchangeable.
    EXPECT_EQ(parseOnboardingChapter(QStringLiteral("aboutYou")), OnboardingChapter::aboutYou);
    EXPECT_FALSE(parseOnboardingChapter(QStringLiteral("about_you")));
    EXPECT_EQ(title(OnboardingChapter::setup), QStringLiteral("Set up"));
    EXPECT_EQ(parseOnboardingBeat(QStringLiteral("quickNote")), OnboardingBeat::quickNote);
    EXPECT_EQ(title(OnboardingBeat::quickNote), QStringLiteral("Quick note"));
}

TEST(OnboardingWalkTest, NextIndexClampsAndSkipsSatisfiedSteps)
{
    const OnboardingWalk walk = OnboardingWalk::standard(4);
    const QSet<OnboardingStep> every(walk.steps.cbegin(), walk.steps.cend());
    const QSet<OnboardingStep> granted{K::accessibility, K::microphone};
    struct Case
    {
        int from;
        QSet<OnboardingStep> skipping;
        int expected;
    };
    // The start index is clamped to 0..12, and satisfied steps are passed over beginning with the
    // start itself. With accessibility and microphone granted, 4 moves past 5 to 6, while 3 stays
    // because meetings is not in the set. The last step is returned even when it is satisfied, so
    // the walk has somewhere to stop.
    const QList<Case> cases{
        {99, {}, 12},     {-5, {}, 0}, {4, granted, 6}, {0, {K::islandHover}, 1},
        {0, every, 12},   {11, every, 12}, {12, every, 12}, {3, granted, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(walk.nextIndex(c.from, c.skipping), c.expected) << "from " << c.from;

    // A walk without steps has lastIndex() -1, yet the other two lookups return 0, so that 0 must
    // not be used to index steps.
    const OnboardingWalk empty;
    EXPECT_EQ(empty.lastIndex(), -1);
    EXPECT_EQ(empty.nextIndex(7, every), 0);
    EXPECT_EQ(empty.accessibilityIndex(), 0);
    for (OnboardingChapter chapter : allOnboardingChapters())
        EXPECT_EQ(empty.status(chapter, 0), OnboardingWalk::ChapterStatus::upcoming);
}

TEST(OnboardingWalkTest, PrimaryButtonTitleAndEmphasisFollowProgress)
{
    const OnboardingWalk walk = OnboardingWalk::standard(4);
    // A fresh Progress counts nothing as done: accessibility offers a quiet Later, the island,
    // meetings and question steps offer Skip, and language at 6 offers a prominent Continue.
    OnboardingWalk::Progress progress;
    EXPECT_EQ(walk.primaryTitle(4, progress), QStringLiteral("Later"));
    EXPECT_EQ(walk.primaryEmphasis(4, progress), OnboardingWalk::PrimaryButtonEmphasis::quiet);
    EXPECT_EQ(walk.primaryTitle(0, progress), QStringLiteral("Skip"));
    EXPECT_EQ(walk.primaryTitle(3, progress), QStringLiteral("Skip"));
    EXPECT_EQ(walk.primaryTitle(7, progress), QStringLiteral("Skip"));
    EXPECT_EQ(walk.primaryTitle(6, progress), QStringLiteral("Continue"));
    EXPECT_EQ(walk.primaryEmphasis(6, progress), OnboardingWalk::PrimaryButtonEmphasis::prominent);
    EXPECT_EQ(walk.primaryTitle(12, progress), QStringLiteral("Start using Tuvo"));
    EXPECT_EQ(walk.primaryEmphasis(12, progress), OnboardingWalk::PrimaryButtonEmphasis::prominent);
    // Indexes just outside 0..12 fall back to Continue.
    EXPECT_EQ(walk.primaryTitle(13, progress), QStringLiteral("Continue"));
    EXPECT_EQ(walk.primaryTitle(-1, progress), QStringLiteral("Continue"));

    progress.accessibilityGranted = true;
    progress.systemAudioGranted = true;
    progress.questionAnswered = true;
    progress.islandHovered = true;
    EXPECT_EQ(walk.primaryTitle(4, progress), QStringLiteral("Continue"));
    EXPECT_EQ(walk.primaryEmphasis(4, progress), OnboardingWalk::PrimaryButtonEmphasis::prominent);
    EXPECT_EQ(walk.primaryTitle(3, progress), QStringLiteral("Continue"));
    EXPECT_EQ(walk.primaryTitle(9, progress), QStringLiteral("Continue"));
    EXPECT_EQ(walk.primaryTitle(0, progress), QStringLiteral("Continue"));
    // The flags set above do not cover the microphone at 5 or the dictation trial at 1, so both
    // keep their waiting titles.
    EXPECT_EQ(walk.primaryTitle(5, progress), QStringLiteral("Later"));
    EXPECT_EQ(walk.primaryTitle(1, progress), QStringLiteral("Skip"));
}

TEST(OnboardingWalkTest, ChapterStatusAroundTheShownStep)
{
    const OnboardingWalk walk = OnboardingWalk::standard(4);
    using S = OnboardingWalk::ChapterStatus;
    // Index 8 is question(1), inside aboutYou, so the chapters before it are done and ready is
    // still ahead.
    EXPECT_EQ(walk.status(OnboardingChapter::island, 8), S::done);
    EXPECT_EQ(walk.status(OnboardingChapter::setup, 8), S::done);
    EXPECT_EQ(walk.status(OnboardingChapter::aboutYou, 8), S::current);
    EXPECT_EQ(walk.status(OnboardingChapter::ready, 8), S::upcoming);
    EXPECT_EQ(walk.status(OnboardingChapter::island, 0), S::current);
    // One past the last step, island is upcoming and not done: an index out of range is not read
    // as a finished walk.
    EXPECT_EQ(walk.status(OnboardingChapter::island, 13), S::upcoming);
}

} // namespace
} // namespace quorvel::test
