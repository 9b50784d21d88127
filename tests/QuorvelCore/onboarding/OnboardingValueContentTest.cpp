/*
 * Checks how onboarding answers turn into the texts and examples a new user sees. Use cases select
 * a demo scenario, a small state steps through the demo's two stages, and OnboardingValueContent
 * combines answers, locale and optional evidence into headlines, reflection and introduction. The
 * tests are mostly tables: each row gives the input and the expected texts, and one loop builds
 * the content and compares it. No state is shared between tests.
 */
#include "onboarding/OnboardingDemoScenario.h"
#include "onboarding/OnboardingValueContent.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Answers = QMap<QString, QStringList>;
using ID = OnboardingDemoScenario::ID;

// The first recognised name in the user's own order wins and unknown names are skipped: dreams,
// journaling, meetings gives journaling. With nothing recognised the result is ideas. Names must
// match the stored spelling exactly, so saved_content is found while savedContent falls back to
// ideas.
TEST(OnboardingDemoScenario, PicksTheFirstNamedUseCase)
{
    struct Case
    {
        QStringList useCases;
        ID expected;
    };
    const QList<Case> cases = {
        {{}, ID::ideas},
        {{u"Ideas"_s}, ID::ideas},
        {{u"dreams"_s, u"journaling"_s, u"meetings"_s}, ID::journaling},
        {{u"saved_content"_s}, ID::savedContent},
        {{u"savedContent"_s}, ID::ideas},
        {{u"projects"_s, u"ideas"_s}, ID::projects},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingDemoScenario::make(c.useCases).id, c.expected) << qPrintable(c.useCases.join(u','));

    EXPECT_EQ(OnboardingDemoScenario::make({u"journaling"_s}).label, u"Reflections"_s);
    EXPECT_EQ(OnboardingDemoScenario::make({u"saved_content"_s}).label, u"Saved content"_s);
    EXPECT_EQ(OnboardingDemoScenario::make({u"meetings"_s}), OnboardingDemoScenario::make({u"x"_s, u"meetings"_s}));
    EXPECT_EQ(OnboardingDemoScenario::make({u"meetings"_s}).tasks,
              (QStringList{u"Bruno: check the budget"_s, u"Send Odile the revised proposal by Thursday"_s}));
    // Holds for every scenario: its id survives the way to the raw name and back, and its excerpt
    // appears word for word in the capture text. Editing a capture without its excerpt fails here.
    for (const ID id : OnboardingDemoScenario::allIDs()) {
        const OnboardingDemoScenario &scenario = OnboardingDemoScenario::forID(id);
        EXPECT_EQ(scenario.id, id);
        EXPECT_EQ(OnboardingDemoScenario::parseID(OnboardingDemoScenario::rawValue(id)), id);
        EXPECT_TRUE(scenario.capture.contains(scenario.sourceExcerpt, Qt::CaseSensitive)) << qPrintable(scenario.label);
    }
    // Parsing is case-sensitive and reports an unknown name as empty. The fallback to ideas
    // belongs to make(), not to this function.
    EXPECT_EQ(OnboardingDemoScenario::parseID(u"Meetings"_s), std::nullopt);
}

// advance() returns true just once, on the step that finishes the demo: capture to organized gives
// false, organized to finished gives true, and a further call gives false again. A caller can thus
// act on true without running twice.
TEST(OnboardingDemoState, TwoStagesThenFinished)
{
    OnboardingDemoState state;
    EXPECT_EQ(state, (OnboardingDemoState{OnboardingDemoState::Stage::capture, false}));
    EXPECT_FALSE(state.advance());
    EXPECT_EQ(state.stage, OnboardingDemoState::Stage::organized);
    state.back();
    EXPECT_EQ(state.stage, OnboardingDemoState::Stage::capture);
    // Going back returned the state to capture, so two steps are needed again before it finishes.
    EXPECT_FALSE(state.advance());
    EXPECT_TRUE(state.advance());
    const OnboardingDemoState finished{OnboardingDemoState::Stage::organized, true};
    EXPECT_EQ(state, finished);
    EXPECT_FALSE(state.advance());
    // Once finished, the state is frozen: neither back() nor a further advance() changes it.
    state.back();
    EXPECT_EQ(state, finished);
    EXPECT_EQ(OnboardingDemoState::stageFromRaw(1), OnboardingDemoState::Stage::organized);
    // Raw values beyond the two stages give an empty result instead of being forced to the nearest
    // stage.
    EXPECT_EQ(OnboardingDemoState::stageFromRaw(2), std::nullopt);
}

// A note that meets the validity rules, as the evidence test needs one that is accepted. The
// values are given by position and must follow the struct's field order.
GuestOnboardingNote evidenceNote()
{
    return GuestOnboardingNote{QUuid::fromString(u"5F0E0C1A-0000-4000-8000-000000000001"_s),
                               QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC),
                               u"I need to call the printer about the flyers."_s,
                               u"Call the printer"_s,
                               u"A reminder to call the printer."_s,
                               {u"Call the printer"_s},
                               u"Who do I call?"_s,
                               u"The printer."_s,
                               12};
}

// The evidence arguments stay empty throughout, so the texts compared here come from the answers
// and the locale alone.
TEST(OnboardingValueContent, PathsHeadlinesAndReflection)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The locale supplies the way lists are joined while the copy itself stays English. That is
    // why "und" appears inside English sentences in the expected texts: "meetings und
    // reflections".
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char *name;
        // Maps a question to the chosen answers, in the order they were chosen. A missing key
        // means the question was not answered.
        Answers answers;
        QLocale locale;
        // A name is reduced to its first word with a capital letter: "  sam  rivera" becomes
        // "Sam". Of several entries the first counts, so "lee" and "ignored" give "Lee". A name of
        // white space alone is treated as no name, and the headline then starts without an
        // address.
        QString bridgeHeadline;
        QString valueHeadline;
        QString reflection;
        // At most three are shown. Four known use cases still yield just the first three:
        // Meetings, Projects and Saved content.
        QStringList thoughts;
        QString firstBenefitLine;
        // True for the row whose pain points include adhd. That path brings its own headlines,
        // thoughts and benefits even though use cases were chosen too.
        bool adhd;
    };
    // Repeated answers count once: journaling twice follows the path for a single use case, and
    // memory_only twice is named once. Unknown answers drop out, so dreams is missing from the
    // list of four. no_system is left out beside another method such as paper, but alone it
    // changes the whole reflection. The sentence "A home for your ..." appears in the rows with
    // two or more known use cases.
    const QList<Case> cases = {
        {"no answers",
         {},
         english,
         u"Make room for your next idea."_s,
         u"Put your ideas to work."_s,
         u"One place for the useful things you choose to capture. Start with a thought you want to keep."_s,
         {u"An idea"_s, u"A promise"_s, u"A loose end"_s},
         u"Speak it as it comes. Keep the thought and its context."_s,
         false},
        {"one use case named twice",
         {{u"primary_use_case"_s, {u"journaling"_s, u"journaling"_s}}, {u"name"_s, {u"  sam  rivera"_s}}},
         english,
         u"Sam, give your thoughts some room."_s,
         u"Sam, make space to reflect."_s,
         u"One place for the useful things you choose to capture. Start with a thought you want to keep."_s,
         {u"A reflection"_s, u"A worry"_s, u"An intention"_s},
         u"Speak freely, without making it neat first."_s,
         false},
        {"several use cases in English",
         {{u"primary_use_case"_s, {u"meetings"_s, u"dreams"_s, u"projects"_s, u"saved_content"_s, u"ideas"_s}},
          {u"capture_method"_s, {u"paper"_s, u"no_system"_s}},
          {u"goal"_s, {u"creativity"_s, u"never_forget"_s}},
          {u"name"_s, {u" \n"_s}}},
         english,
         u"Make room for what matters."_s,
         u"Bring what matters together."_s,
         u"You keep track of thoughts using paper notebooks. You're looking for more space for ideas and less to "
         u"remember. A home for your meetings, projects, saved content, and ideas."_s,
         {u"Meetings"_s, u"Projects"_s, u"Saved content"_s},
         u"Keep your meetings, projects, saved content, and ideas together, with the context to find them again."_s,
         false},
        {"ADHD with two use cases in German",
         {{u"pain_points"_s, {u"adhd"_s}},
          {u"primary_use_case"_s, {u"meetings"_s, u"journaling"_s}},
          {u"capture_method"_s, {u"memory_only"_s, u"scattered"_s, u"memory_only"_s}},
          {u"goal"_s, {u"better_decisions"_s}},
          {u"name"_s, {u"lee"_s, u"ignored"_s}}},
         german,
         u"Lee, a Cortivane for your ADHD dodor."_s,
         u"Lee, say it once. Tuvo remembers."_s,
         u"You keep track of thoughts using memory und scattered notes and apps. You're looking for clarity on what "
         u"to do next. A home for your meetings und reflections."_s,
         {u"A shower idea"_s, u"A promise"_s, u"The oat milk"_s},
         u"Talk on your iPhone or Apple Watch. No typing, no folders."_s,
         true},
        {"no system at all",
         {{u"capture_method"_s, {u"no_system"_s}}, {u"primary_use_case"_s, {u"meetings"_s}}},
         english,
         u"Leave the meeting with clarity."_s,
         u"Make the next meeting count."_s,
         u"You don't have a capture system yet. Start with one useful thought."_s,
         {u"A decision"_s, u"A deadline"_s, u"A follow-up"_s},
         u"Return to the transcript and a concise summary."_s,
         false},
    };
    for (const Case &c : cases) {
        const OnboardingValueContent content(c.answers, std::nullopt, std::nullopt, false, c.locale);
        EXPECT_EQ(content.bridgeHeadline, c.bridgeHeadline) << c.name;
        EXPECT_EQ(content.valueHeadline, c.valueHeadline) << c.name;
        EXPECT_EQ(content.reflection, c.reflection) << c.name;
        EXPECT_EQ(content.thoughts, c.thoughts) << c.name;
        // Fatal because first() is called on the list right after it.
        ASSERT_EQ(content.bridgeBenefits.size(), 2) << c.name;
        EXPECT_EQ(content.bridgeBenefits.first().line, c.firstBenefitLine) << c.name;
        EXPECT_EQ(content.nextUses.size(), 3) << c.name;
        EXPECT_EQ(content.isADHDPath, c.adhd) << c.name;
        EXPECT_FALSE(content.demoEvidence || content.guestEvidence) << c.name;
    }

    // Rows are picked by position: 3 is the ADHD row and 2 the one with several use cases. A row
    // inserted before them shifts both. The example still follows the first use case, meetings,
    // although the ADHD path sets the headlines.
    const OnboardingValueContent adhd(cases.at(3).answers, std::nullopt, std::nullopt, false, german);
    EXPECT_EQ(adhd.example.id, ID::meetings);
    EXPECT_EQ(adhd.valueIntroduction,
              u"Capture thoughts, pull out next steps and find the details later. Bring your meetings und reflections together."_s);
    const OnboardingValueContent several(cases.at(2).answers, std::nullopt, std::nullopt, false, english);
    EXPECT_EQ(several.nextUses.first(), u"Bring your meetings, projects, saved content, and ideas together"_s);
}

// The order of preference is a valid guest note, then the demo the user watched, then nothing. The
// introduction changes with whichever was found.
TEST(OnboardingValueContent, EvidenceIsTheGuestNoteOrTheWatchedDemo)
{
    GuestOnboardingNote invalid = evidenceNote();
    // One second is below the two-second minimum, so the note fails validation while its other
    // fields stay good.
    invalid.duration = 1;
    const std::optional<GuestOnboardingNote> valid = evidenceNote();
    struct Case
    {
        const char *name;
        std::optional<QString> demo;
        std::optional<GuestOnboardingNote> note;
        // When false, both sources are ignored: the last row passes a good note and a known demo
        // and still gets the plain introduction.
        bool includesEvidence;
        bool guest;
        // Empty when no demo is expected, either because the guest note took precedence, the id is
        // unknown or evidence is not allowed.
        std::optional<ID> demoShown;
        QString introduction;
    };
    const QString guestIntro =
        u"Your thought is now a clear note. Keep capturing what matters and find it when you need it."_s;
    const QString demoIntro = u"You just saw a rough thought become a clear summary and suggested next steps."_s;
    const QString plainIntro = u"Capture thoughts, pull out next steps and find the details later."_s;
    const QList<Case> cases = {
        {"guest note wins", u"projects"_s, valid, true, true, std::nullopt, guestIntro},
        {"invalid note falls back to the demo", u"saved_content"_s, invalid, true, false, ID::savedContent, demoIntro},
        {"unknown demo id", u""_s, std::nullopt, true, false, std::nullopt, plainIntro},
        {"evidence not allowed", u"projects"_s, valid, false, false, std::nullopt, plainIntro},
    };
    for (const Case &c : cases) {
        // The answers are left empty, so any difference between the rows comes from the evidence
        // arguments.
        const OnboardingValueContent content({}, c.demo, c.note, c.includesEvidence, QLocale::c());
        EXPECT_EQ(content.guestEvidence.has_value(), c.guest) << c.name;
        if (c.guest)
            EXPECT_EQ(content.guestEvidence, valid) << c.name;
        EXPECT_EQ(content.demoEvidence.has_value(), c.demoShown.has_value()) << c.name;
        // Both optionals are tested before the dereference. The expectation above is not fatal, so
        // the code gets here even when demoEvidence is unexpectedly empty.
        if (c.demoShown && content.demoEvidence)
            EXPECT_EQ(*content.demoEvidence, OnboardingDemoScenario::forID(*c.demoShown)) << c.name;
        EXPECT_EQ(content.valueIntroduction, c.introduction) << c.name;
        // The example depends on the answers, not on the evidence: with none given it stays ideas,
        // even in the row where the saved content demo is shown.
        EXPECT_EQ(content.example.id, ID::ideas) << c.name;
    }
}

} // namespace
} // namespace quorvel
