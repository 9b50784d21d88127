/*
 * Holds the fixed demonstrations and the small state machine that steps through one. Use-case
 * texts are turned into ids by parseID, and make picks the demonstration for the first text it
 * knows, read from a list that is built once. That list is indexed by the enum's numeric value, so
 * the enum and the list must keep the same order. The state goes from capture to organized to
 * finished, and can step back only before it is finished.
 */
#include "onboarding/OnboardingDemoScenario.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Whoever edits a capture must keep the excerpt, the last text of each row, word for word inside
// it.
QList<OnboardingDemoScenario> makeScenarios()
{
    using ID = OnboardingDemoScenario::ID;
    // The values are matched to the struct's fields by position. Most are strings, so two swapped
    // texts would still compile.
    return {
        {ID::ideas, u"Ideas"_s,
         u"An idea for client onboarding: a two-minute welcome video instead of a long email. I should send Rina a storyboard on Friday."_s,
         u"A better client welcome"_s, u"Use a short welcome video to help new clients get started."_s,
         {u"Send Rina a storyboard on Friday"_s}, u"What should I send Rina?"_s,
         u"You planned to send Rina a storyboard on Friday."_s, u"send Rina a storyboard on Friday"_s},
        {ID::meetings, u"Meetings"_s,
         u"We agreed to send the revised proposal to Odile by Thursday. Bruno will check the budget before we send it."_s,
         u"Proposal review"_s, u"The revised proposal goes to Odile after Bruno checks the budget."_s,
         {u"Bruno: check the budget"_s, u"Send Odile the revised proposal by Thursday"_s},
         u"What did we agree to send Odile?"_s,
         u"You agreed to send the revised proposal to Odile by Thursday, after Bruno checks the budget."_s,
         u"send the revised proposal to Odile by Thursday"_s},
        {ID::projects, u"Projects"_s,
         u"To launch the new website, finish the pricing page first. Then ask Kofi to test checkout. I want the draft ready on Tuesday."_s,
         u"Website launch next steps"_s,
         u"Prepare the pricing page, then have Kofi test checkout. Aim for a Tuesday draft."_s,
         {u"Finish the pricing page"_s, u"Ask Kofi to test checkout"_s}, u"What comes before testing checkout?"_s,
         u"Your next step was to finish the pricing page first, before asking Kofi to test checkout."_s,
         u"finish the pricing page first"_s},
        {ID::journaling, u"Reflections"_s,
         u"I felt more focused after a walk this morning. Back-to-back calls left me tired. Tomorrow I want to leave 20 minutes between meetings."_s,
         u"Make room between meetings"_s, u"A walk helped with focus. Leave more space between calls tomorrow."_s,
         {u"Leave 20 minutes between meetings tomorrow"_s}, u"What helped me focus?"_s,
         u"You felt more focused after a walk this morning."_s, u"a walk this morning"_s},
        {ID::savedContent, u"Saved content"_s,
         u"I saved a guide to better meeting agendas. The useful part: send three questions before the meeting so everyone can prepare. Try it for Monday's team call."_s,
         u"Better meeting agendas"_s,
         u"Give people three agenda questions ahead of the meeting so they can prepare."_s,
         {u"Send three agenda questions before Monday's team call"_s}, u"What was the tip for Monday's meeting?"_s,
         u"The tip was to send three questions before the meeting, so everyone can prepare."_s,
         u"send three questions before the meeting"_s},
    };
}

} // namespace

// These texts are what parseID accepts, so changing one changes which use-case answers are
// recognised. "saved_content" is not spelled like its enumerator.
QString OnboardingDemoScenario::rawValue(ID id)
{
    switch (id) {
    case ID::ideas:
        return u"ideas"_s;
    case ID::meetings:
        return u"meetings"_s;
    case ID::projects:
        return u"projects"_s;
    case ID::journaling:
        return u"journaling"_s;
    case ID::savedContent:
        return u"saved_content"_s;
    }
    // Reached only by a value outside the enum.
    return {};
}

// Inverts rawValue by trying each id, so the two cannot drift apart: "saved_content" matches,
// "savedContent" does not. An id left out of allIDs could not be parsed.
std::optional<OnboardingDemoScenario::ID> OnboardingDemoScenario::parseID(const QString &raw)
{
    for (const ID id : allIDs()) {
        if (rawValue(id) == raw)
            return id;
    }
    return std::nullopt;
}

QList<OnboardingDemoScenario::ID> OnboardingDemoScenario::allIDs()
{
    return {ID::ideas, ID::meetings, ID::projects, ID::journaling, ID::savedContent};
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
const OnboardingDemoScenario &OnboardingDemoScenario::forID(ID id)
{
    static const QList<OnboardingDemoScenario> scenarios = makeScenarios();
    // ID::projects has the value 2 and so takes the third row.
    return scenarios.at(qsizetype(id));
}

// Unknown texts are skipped: {"other", "meetings", "ideas"} gives the meetings demonstration, and
// an empty list gives ideas.
OnboardingDemoScenario OnboardingDemoScenario::make(const QStringList &useCases)
{
    for (const QString &useCase : useCases) {
        if (const std::optional<ID> id = parseID(useCase))
            return forID(*id);
    }
    return forID(ID::ideas);
}

std::optional<OnboardingDemoState::Stage> OnboardingDemoState::stageFromRaw(int raw)
{
    switch (raw) {
    case 0:
        return Stage::capture;
    case 1:
        return Stage::organized;
    default:
        return std::nullopt;
    }
}

// From the start, three calls answer false, true, false, so a caller can act on the finish exactly
// once.
bool OnboardingDemoState::advance()
{
    if (isFinished)
        return false;
    if (stage == Stage::capture) {
        stage = Stage::organized;
        return false;
    }
    // The stage stays organized after the finish; isFinished alone marks the end.
    isFinished = true;
    return true;
}

void OnboardingDemoState::back()
{
    if (!isFinished)
        stage = Stage::capture;
}

} // namespace quorvel
