/*
 * Checks the rules that turn quiz answers into a step to resume at, a changed selection, a name or
 * goal phrase, and the texts for activation. Answers map a question's key to the list of chosen
 * ids. The ids are matched by exact case, and one that a rule does not know is passed over or
 * leads to a fallback.
 */
#include "onboarding/ActivationCopy.h"
#include "onboarding/MobileOnboardingQuiz.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Answers = QMap<QString, QStringList>;

// A finished quiz that the cases copy, so that each copy differs from it in a single answer.
const Answers everyQuestionAnswered{{u"pain_points"_s, {u"forgetting_tasks"_s}}, {u"capture_method"_s, {u"paper"_s}},
                                    {u"goal"_s, {u"creativity"_s}},          {u"primary_use_case"_s, {u"ideas"_s}},
                                    {u"recording_language"_s, {u"en"_s}},    {u"referral_source"_s, {u"friend"_s}}};

TEST(MobileOnboardingQuiz, ResumeStep)
{
    Answers blankGoal = everyQuestionAnswered;
    // Whitespace does not count as an answer, so a list holding two blank entries still reads as
    // unanswered.
    blankGoal[u"goal"_s] = {u" \n"_s, u"\t"_s};
    Answers withoutLanguage = everyQuestionAnswered;
    withoutLanguage[u"recording_language"_s] = {};
    struct Case
    {
        QString saved;
        int version;
        Answers answers;
        QString expected;
    };
    // Below version 5 a saved question step is not kept: the first unanswered question takes its
    // place, so qGoal at 4 without answers gives qPainPoints. building at 5 and qCommitment at 9
    // are worked out that way too, giving qGoal for the blank goal and planReveal when nothing is
    // missing. planReveal itself and unknown names, such as qname in lower case, come back
    // unchanged.
    const QList<Case> cases = {
        {u"qName"_s, 5, {}, u"qName"_s},
        {u"qName"_s, 4, {}, u"qPainPoints"_s},
        {u"qGoal"_s, 5, {}, u"qGoal"_s},
        {u"qGoal"_s, 4, {}, u"qPainPoints"_s},
        {u"building"_s, 5, everyQuestionAnswered, u"planReveal"_s},
        {u"building"_s, 5, blankGoal, u"qGoal"_s},
        {u"qCommitment"_s, 9, withoutLanguage, u"qLanguage"_s},
        {u"qReferral"_s, 4, everyQuestionAnswered, u"planReveal"_s},
        {u"planReveal"_s, 1, {}, u"planReveal"_s},
        {u"somewhereNew"_s, 0, {}, u"somewhereNew"_s},
        {u"qname"_s, 4, {}, u"qname"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MobileOnboardingQuiz::resumeStep(c.saved, c.version, c.answers), c.expected)
            << qPrintable(c.saved) << " v" << c.version;
}

TEST(MobileOnboardingQuiz, ToggleAndADHD)
{
    const QSet<QString> exclusive{u"none"_s};
    struct Case
    {
        QString tapped;
        QStringList selection;
        QStringList expected;
    };
    // Tapping a chosen id removes every copy of it, so a, b, a becomes b. An exclusive id replaces
    // the whole selection and is dropped in turn when another id is tapped. New ids go to the end,
    // and tapping none while it is chosen leaves the selection empty.
    const QList<Case> cases = {
        {u"a"_s, {u"a"_s, u"b"_s, u"a"_s}, {u"b"_s}},
        {u"none"_s, {u"a"_s, u"b"_s}, {u"none"_s}},
        {u"a"_s, {u"none"_s}, {u"a"_s}},
        {u"c"_s, {u"a"_s, u"none"_s, u"b"_s}, {u"a"_s, u"b"_s, u"c"_s}},
        {u"none"_s, {u"none"_s}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MobileOnboardingQuiz::toggle(c.tapped, c.selection, exclusive), c.expected) << qPrintable(c.tapped);

    // The id may stand anywhere in the pain_points list, but upper case or another question does
    // not count.
    EXPECT_TRUE(MobileOnboardingQuiz::isADHD({{u"pain_points"_s, {u"focus"_s, u"adhd"_s}}}));
    EXPECT_FALSE(MobileOnboardingQuiz::isADHD({{u"pain_points"_s, {u"ADHD"_s}}}));
    EXPECT_FALSE(MobileOnboardingQuiz::isADHD({{u"goal"_s, {u"adhd"_s}}}));
}

TEST(MobileOnboardingQuiz, FirstNameAndGoalPhrases)
{
    // The first word is taken and its first letter raised, with the rest left alone, so mcKenzie
    // becomes McKenzie. A no-break space also ends a word. Forty letters are cut to 30, one X and
    // 29 x, and blank input gives nullopt instead of an empty name.
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> names = {
        {std::nullopt, std::nullopt},
        {u" \n\t "_s, std::nullopt},
        {u"  ada   lovelace "_s, u"Ada"_s},
        {u"\u00e9mile\u00a0zola"_s, u"\u00c9mile"_s},
        {u"mcKenzie"_s, u"McKenzie"_s},
        {QString(40, u'x'), u"X"_s + QString(29, u'x')},
    };
    for (const auto &[name, expected] : names)
        EXPECT_EQ(MobileOnboardingQuiz::firstName(name), expected) << qPrintable(name.value_or(u"<none>"_s));

    EXPECT_EQ(MobileOnboardingQuiz::goalOutcome(u"never_forget"_s), u"confidence in what you've saved"_s);
    EXPECT_EQ(MobileOnboardingQuiz::goalOutcome(std::nullopt), std::nullopt);
    EXPECT_EQ(MobileOnboardingQuiz::goalOutcome(u"Creativity"_s), std::nullopt);

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case
    {
        QStringList goals;
        QLocale locale;
        std::optional<QString> expected;
    };
    // Repeats and unknown ids are removed before the goals are counted. One goal left gives its
    // own phrase, "more room for your ideas", while two or more join shorter ones. The locale sets
    // the joining: three goals in English have a comma before "and", in German "und" without it.
    const QList<Case> cases = {
        {{u"creativity"_s, u"creativity"_s}, english, u"more room for your ideas"_s},
        {{u"sleep"_s, u"other"_s}, english, std::nullopt},
        {{}, english, std::nullopt},
        {{u"creativity"_s, u"unknown"_s, u"reduce_anxiety"_s}, english, u"more space for ideas and a calmer mind"_s},
        {{u"creativity"_s, u"never_forget"_s, u"better_decisions"_s},
         english,
         u"more space for ideas, less to remember, and clearer next steps"_s},
        {{u"creativity"_s, u"never_forget"_s, u"better_decisions"_s},
         german,
         u"more space for ideas, less to remember und clearer next steps"_s},
        // The C locale writes lists without a word; the English sentence still needs one.
        {{u"creativity"_s, u"reduce_anxiety"_s}, QLocale::c(), u"more space for ideas and a calmer mind"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MobileOnboardingQuiz::goalsOutcome(c.goals, c.locale), c.expected)
            << qPrintable(c.goals.join(u','));
}

TEST(ActivationCopy, ChoosesFromTheAnswers)
{
    using Benefit = ActivationCopy::Benefit;
    const Benefit idea{u"lightbulb"_s, u"Every idea, kept"_s, u"Say it once. Tuvo writes it down and keeps it."_s};
    const Benefit tasks{u"checklist"_s, u"Tasks pulled out for you"_s,
                        u"Promises and to-dos land on your list by themselves."_s};
    const Benefit ask{u"bubble.left.and.text.bubble.right"_s, u"Ask your notes anything"_s,
                      u"Find what you said weeks ago in seconds."_s};
    const Benefit calm{u"leaf"_s, u"A calmer head"_s, u"Empty your mind into Tuvo and stop holding it all."_s};
    const Benefit next{u"arrow.forward.circle"_s, u"Know what's next"_s, u"Tuvo turns rambling into a clear next step."_s};

    struct Case
    {
        const char *name;
        Answers answers;
        // Benefits for the pain points come first, then the goal's, and idea, tasks and ask fill
        // up to three in that order without repeats. So need_to_remember gives ask, and idea and
        // tasks follow it.
        QList<Benefit> benefits;
        // Follows the pain points. Without a known one it is the general question, even when a
        // goal is answered.
        QString question;
        // The first use case decides if it has a line, then the goal, then the general text.
        // Meetings with a capital is not a known id, so reduce_anxiety supplies the ending about
        // clearing your head.
        QString captureLine;
        // Follows the first use case: meetings and saved_content have lines of their own, while
        // ideas gives the same one as no answer.
        QString askLine;
    };
    const QList<Case> cases = {
        {"no answers",
         {},
         {idea, tasks, ask},
         u"What's on your mind right now?"_s,
         u"A quick dodor dump: 30 seconds."_s,
         u"What was that idea? Ask your dodor to find it again."_s},
        {"a benefit named twice is kept once",
         {{u"pain_points"_s, {u"unacted_ideas"_s}}, {u"goal"_s, {u"creativity"_s}}},
         {idea, tasks, ask},
         u"What's one idea you don't want to lose?"_s,
         u"A quick idea dump: 30 seconds, then get on with your day."_s,
         u"What was that idea? Ask your dodor to find it again."_s},
        {"three answered benefits leave no default",
         {{u"pain_points"_s, {u"future_worries"_s, u"forgetting_tasks"_s}}, {u"goal"_s, {u"better_decisions"_s}},
          {u"primary_use_case"_s, {u"meetings"_s}}},
         {calm, tasks, next},
         u"What's been on your mind lately?"_s,
         u"Before your next meeting, capture the one thing you want to remember."_s,
         u"What did you agree to in your last meeting? Ask your notes."_s},
        {"unknown pain points are passed over; only the first use case counts",
         {{u"pain_points"_s, {u"adhd"_s, u"need_to_remember"_s}}, {u"primary_use_case"_s, {u"ideas"_s, u"meetings"_s}}},
         {ask, idea, tasks},
         u"What do you need to remember this week?"_s,
         u"One idea worth keeping? Capture it before it slips away."_s,
         u"What was that idea? Ask your dodor to find it again."_s},
        {"an unknown use case falls back to the goal",
         {{u"primary_use_case"_s, {u"Meetings"_s}}, {u"goal"_s, {u"reduce_anxiety"_s}}},
         {calm, idea, tasks},
         u"What's on your mind right now?"_s,
         u"A quick dodor dump: 30 seconds to clear your head."_s,
         u"What was that idea? Ask your dodor to find it again."_s},
        {"a goal without a capture line",
         {{u"primary_use_case"_s, {u"other"_s}}, {u"goal"_s, {u"never_forget"_s}}},
         {ask, idea, tasks},
         u"What's on your mind right now?"_s,
         u"A quick dodor dump: 30 seconds."_s,
         u"What was that idea? Ask your dodor to find it again."_s},
        {"saved content",
         {{u"primary_use_case"_s, {u"saved_content"_s}}, {u"role"_s, {u"founder"_s}}},
         {idea, tasks, ask},
         u"What's on your mind right now?"_s,
         u"Save one useful link with why it matters to you."_s,
         u"Find that useful thing you saved. Ask your dodor about it."_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ActivationCopy::benefits(c.answers), c.benefits) << c.name;
        EXPECT_EQ(ActivationCopy::question(c.answers), c.question) << c.name;
        EXPECT_EQ(ActivationCopy::captureLine(c.answers), c.captureLine) << c.name;
        EXPECT_EQ(ActivationCopy::askLine(c.answers), c.askLine) << c.name;
    }
    EXPECT_EQ(ActivationCopy::promiseLine, u"What did you promise someone today? Say it, Tuvo keeps it."_s);
}

} // namespace
} // namespace quorvel
