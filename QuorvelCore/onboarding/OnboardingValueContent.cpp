/*
 * Turns the quiz answers into the texts of the bridge and value screens. The constructor does all
 * the work: it picks one set of copy, puts the first name into the headlines, builds the
 * reflection, chooses the evidence and words the introduction to fit it. The helpers hold the
 * fixed texts and the tables from answer values to phrases. Answer values missing from those
 * tables are skipped, so an incomplete answer map still gives complete texts.
 */
#include "onboarding/OnboardingValueContent.h"

#include "onboarding/MobileOnboardingQuiz.h"
#include "onboarding/OnboardingText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using Benefit = ActivationCopy::Benefit;
using ID = OnboardingDemoScenario::ID;

// The texts that differ between paths.
struct PathCopy
{
    QStringList thoughts;
    QList<Benefit> benefits;
    QStringList nextUses;
    // Both phrases start in lower case and end with a full stop, because headline() may put a name
    // in front of them.
    QString bridgePhrase;
    QString valuePhrase;
};

// Used whatever use cases were chosen.
PathCopy adhdCopy()
{
    return {{u"A shower idea"_s, u"A promise"_s, u"The oat milk"_s},
            {{u"waveform"_s, u"Say it before it's gone"_s, u"Talk on your iPhone or Apple Watch. No typing, no folders."_s},
             {u"checklist"_s, u"The to-dos are pulled out for you"_s, u"Come back to a clear note and what to do next."_s}},
            {u"Say the thought the second you have it"_s, u"Find the to-dos pulled out for you"_s,
             u"Ask what you promised this week"_s},
            u"a Cortivane for your ADHD dodor."_s,
            u"say it once. Tuvo remembers."_s};
}

// Expects two or more nouns, with `joined` naming them all.
PathCopy severalUseCasesCopy(const QStringList &nouns, const QString &joined)
{
    QStringList thoughts;
    for (const QString &noun : nouns)
        thoughts.append(OnboardingText::upperCasedFirstCharacter(noun));
    // Fills the third place when there are just two nouns: ideas and meetings give "Ideas",
    // "Meetings", "Useful context".
    thoughts.append(u"Useful context"_s);
    // With three or more nouns the filler falls away and the first three stay, while the sentences
    // below still name every noun through `joined`.
    return {thoughts.mid(0, 3),
            {{u"square.stack.3d.up"_s, u"A home for what matters"_s,
              u"Keep your "_s + joined + u" together, with the context to find them again."_s},
             {u"magnifyingglass"_s, u"Pick up the thought when you need it"_s, u"Return to a clear note and its next steps."_s}},
            {u"Bring your "_s + joined + u" together"_s, u"Keep their context and next steps"_s,
             u"Ask for the detail you need"_s},
            u"make room for what matters."_s,
            u"bring what matters together."_s};
}

// Serves the paths with one recognised use case or none; with none the id is ideas, the fallback
// of OnboardingDemoScenario::make.
PathCopy exampleCopy(ID id)
{
    switch (id) {
    case ID::ideas:
        return {{u"An idea"_s, u"A promise"_s, u"A loose end"_s},
                {{u"sparkles"_s, u"Catch the idea before it fades"_s, u"Speak it as it comes. Keep the thought and its context."_s},
                 {u"arrow.up.right"_s, u"Make the next step easier to find"_s,
                  u"Return to a clear note instead of searching every app."_s}},
                {u"Capture an idea of your own"_s, u"Return to its next step"_s, u"Ask for the detail you need"_s},
                u"make room for your next idea."_s,
                u"put your ideas to work."_s};
    case ID::meetings:
        return {{u"A decision"_s, u"A deadline"_s, u"A follow-up"_s},
                {{u"waveform"_s, u"Keep the conversation in context"_s, u"Return to the transcript and a concise summary."_s},
                 {u"checklist"_s, u"Find what everyone agreed to"_s, u"Keep the next steps beside the meeting they came from."_s}},
                {u"Capture your next conversation"_s, u"Review its decisions and next steps"_s, u"Ask what you agreed to"_s},
                u"leave the meeting with clarity."_s,
                u"make the next meeting count."_s};
    case ID::projects:
        return {{u"An update"_s, u"A decision"_s, u"A next step"_s},
                {{u"folder"_s, u"Keep the project in context"_s, u"Bring related ideas and updates together."_s},
                 {u"arrow.up.right"_s, u"Pick up where you left off"_s, u"Return to the note and find what comes next."_s}},
                {u"Capture a project update"_s, u"Review what comes next"_s, u"Find the detail behind a decision"_s},
                u"give your project a clear next step."_s,
                u"keep your projects moving."_s};
    case ID::journaling:
        return {{u"A reflection"_s, u"A worry"_s, u"An intention"_s},
                {{u"waveform"_s, u"Put the thought into words"_s, u"Speak freely, without making it neat first."_s},
                 {u"book.closed"_s, u"Return when you want perspective"_s,
                  u"Find the original reflection and what you wanted to try."_s}},
                {u"Capture a reflection of your own"_s, u"Revisit what helped"_s, u"Choose what to try next"_s},
                u"give your thoughts some room."_s,
                u"make space to reflect."_s};
    case ID::savedContent:
        return {{u"A useful link"_s, u"A saved post"_s, u"Why it matters"_s},
                {{u"bookmark"_s, u"Keep more than the link"_s, u"Save the useful thing and why it matters to you."_s},
                 {u"magnifyingglass"_s, u"Find it when you need it"_s,
                  u"Ask about the idea without remembering where you saw it."_s}},
                {u"Save something useful"_s, u"Add why it matters"_s, u"Ask for the detail you want to use"_s},
                u"save what matters with its context."_s,
                u"use what you save."_s};
    }
    // Reached only by a value outside the enum.
    return {};
}

// Values the table holds, mapped, repeats dropped (the first stays).
QStringList mappedOnce(const QStringList &values, const QMap<QString, QString> &table)
{
    QStringList mapped;
    for (const QString &value : values) {
        const auto found = table.constFind(value);
        // Repeats are judged by the mapped text, not the raw value: "meetings", "x", "meetings",
        // "journaling" become "meetings", "reflections".
        if (found != table.cend() && !mapped.contains(*found))
            mapped.append(*found);
    }
    return mapped;
}

// The keys must match the texts of OnboardingDemoScenario::rawValue, or a use case would get its
// example but no noun. The nouns are in lower case because they stand inside sentences.
const QMap<QString, QString> &useCaseNouns()
{
    static const QMap<QString, QString> nouns{{u"ideas"_s, u"ideas"_s},
                                              {u"meetings"_s, u"meetings"_s},
                                              {u"projects"_s, u"projects"_s},
                                              {u"journaling"_s, u"reflections"_s},
                                              {u"saved_content"_s, u"saved content"_s}};
    return nouns;
}

// "no_system" is left out because reflectionFor gives it a sentence of its own.
const QMap<QString, QString> &captureMethodPhrases()
{
    static const QMap<QString, QString> phrases{{u"memory_only"_s, u"memory"_s},
                                                {u"scattered"_s, u"scattered notes and apps"_s},
                                                {u"paper"_s, u"paper notebooks"_s}};
    return phrases;
}

// With the name Sam, "make room for your next idea." becomes "Sam, make room for your next idea.";
// without a name it becomes "Make room for your next idea."
QString headline(const std::optional<QString> &firstName, const QString &phrase)
{
    return firstName ? *firstName + u", "_s + phrase : OnboardingText::upperCasedFirstCharacter(phrase);
}

// Collects up to three sentences, on method, goals and use cases, in that order. A part with no
// usable answer is left out.
QString reflectionFor(const QMap<QString, QStringList> &answers, const std::optional<QString> &joinedUseCases,
                      const QLocale &locale)
{
    QStringList sentences;
    const QStringList methods = answers.value(u"capture_method"_s);
    const QStringList methodPhrases = mappedOnce(methods, captureMethodPhrases());
    // A named method wins over "no_system" if both are present. The answer "paper" gives "You keep
    // track of thoughts using paper notebooks."
    if (!methodPhrases.isEmpty())
        sentences.append(u"You keep track of thoughts using "_s + OnboardingText::andList(methodPhrases, locale) + u"."_s);
    else if (methods.contains(u"no_system"_s))
        sentences.append(u"You don't have a capture system yet. Start with one useful thought."_s);
    if (const std::optional<QString> goals = MobileOnboardingQuiz::goalsOutcome(answers.value(u"goal"_s), locale))
        sentences.append(u"You're looking for "_s + *goals + u"."_s);
    if (joinedUseCases)
        sentences.append(u"A home for your "_s + *joinedUseCases + u"."_s);
    // With nothing to reflect, a general sentence keeps the text from being empty.
    if (sentences.isEmpty())
        return u"One place for the useful things you choose to capture. Start with a thought you want to keep."_s;
    return sentences.join(u' ');
}

// Turns the throwing check into a yes or no. Only GuestOnboardingError counts as a no; any other
// exception passes through to whoever is constructing the content.
bool passesCheck(const GuestOnboardingNote &note)
{
    try {
        note.validate();
        return true;
    } catch (const GuestOnboardingError &) {
        return false;
    }
}

} // namespace

// The example is set on every path, the ADHD one included, even where its copy is not used.
OnboardingValueContent::OnboardingValueContent(const QMap<QString, QStringList> &answers,
                                               const std::optional<QString> &demoScenarioID,
                                               const std::optional<GuestOnboardingNote> &guestNote,
                                               bool includesEvidence, const QLocale &locale)
    : example(OnboardingDemoScenario::make(answers.value(u"primary_use_case"_s)))
    , isADHDPath(MobileOnboardingQuiz::isADHD(answers))
{
    const QStringList nouns = mappedOnce(answers.value(u"primary_use_case"_s), useCaseNouns());
    std::optional<QString> joinedNouns;
    // Counted after unknown values and repeats are dropped, so "ideas" chosen twice is one noun. A
    // single noun leaves this unset, and the path then uses that use case's own copy.
    if (nouns.size() >= 2)
        joinedNouns = OnboardingText::andList(nouns, locale);

    // The ADHD path comes before the number of use cases. On the last path the example is the one
    // recognised use case, since both the noun table and parseID know the same five texts.
    const PathCopy copy = isADHDPath ? adhdCopy()
        : joinedNouns               ? severalUseCasesCopy(nouns, *joinedNouns)
                                    : exampleCopy(example.id);
    thoughts = copy.thoughts;
    bridgeBenefits = copy.benefits;
    nextUses = copy.nextUses;

    const QStringList names = answers.value(u"name"_s);
    // A missing name is passed on as nullopt, and the headlines then start with the phrase itself.
    const std::optional<QString> firstName =
        MobileOnboardingQuiz::firstName(names.isEmpty() ? std::nullopt : std::optional<QString>(names.first()));
    bridgeHeadline = headline(firstName, copy.bridgePhrase);
    valueHeadline = headline(firstName, copy.valuePhrase);

    reflection = reflectionFor(answers, joinedNouns, locale);

    // At most one kind of evidence is set. The guest's own note comes first; if it is missing or
    // fails its check, the demonstration takes its place.
    if (includesEvidence) {
        if (guestNote && passesCheck(*guestNote)) {
            guestEvidence = guestNote;
        } else if (demoScenarioID) {
            // An unknown scenario id leaves the evidence unset.
            if (const std::optional<ID> id = OnboardingDemoScenario::parseID(*demoScenarioID))
                demoEvidence = OnboardingDemoScenario::forID(*id);
        }
    }

    // Chosen by the evidence really set, not by the arguments: a valid note with includesEvidence
    // false still gets the general sentence.
    if (guestEvidence)
        valueIntroduction = u"Your thought is now a clear note. Keep capturing what matters and find it when you need it."_s;
    else if (demoEvidence)
        valueIntroduction = u"You just saw a rough thought become a clear summary and suggested next steps."_s;
    else
        valueIntroduction = u"Capture thoughts, pull out next steps and find the details later."_s;
    // Also added on the ADHD path, where the rest of the copy does not name the use cases. The
    // leading space separates it from the sentence before.
    if (joinedNouns)
        valueIntroduction += u" Bring your "_s + *joinedNouns + u" together."_s;
}

} // namespace quorvel
