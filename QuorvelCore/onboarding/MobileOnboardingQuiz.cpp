/*
 * Works out where a saved quiz continues and turns raw answers into selections, a greeting name
 * and goal phrases. The ordered list of steps and answer keys is the backbone: resuming walks it
 * to find the first gap, and it also decides which steps count as questions. Answers are passed in
 * on each call, and the only stored data are constant tables built on first use.
 */
#include "onboarding/MobileOnboardingQuiz.h"

#include "onboarding/OnboardingText.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel::MobileOnboardingQuiz {

namespace {

// `alone` is the wording for a single goal; `inList` is the form that gets joined with others.
struct GoalPhrases
{
    QString alone;
    QString inList;
};

const QMap<QString, GoalPhrases> &goalPhrases()
{
    static const QMap<QString, GoalPhrases> phrases{
        {u"creativity"_s, {u"more room for your ideas"_s, u"more space for ideas"_s}},
        {u"reduce_anxiety"_s, {u"a calmer, clearer mind"_s, u"a calmer mind"_s}},
        {u"never_forget"_s, {u"confidence in what you've saved"_s, u"less to remember"_s}},
        {u"better_decisions"_s, {u"clarity on what to do next"_s, u"clearer next steps"_s}},
    };
    return phrases;
}

// A missing key, an empty list and a list of blanks all count as unanswered: {" ", ""} gives
// false, {" ", "work"} gives true.
bool hasAnswer(const QMap<QString, QStringList> &answers, const QString &key)
{
    for (const QString &value : answers.value(key)) {
        if (!trimmedWhitespaceAndNewlines(value).isEmpty())
            return true;
    }
    return false;
}

bool isQuestionStep(const QString &step)
{
    for (const auto &[questionStep, key] : answerKeys()) {
        if (questionStep == step)
            return true;
    }
    return false;
}

} // namespace

const QList<std::pair<QString, QString>> &answerKeys()
{
    static const QList<std::pair<QString, QString>> keys{
        {u"qPainPoints"_s, u"pain_points"_s},   {u"qCaptureMethod"_s, u"capture_method"_s},
        {u"qGoal"_s, u"goal"_s},                {u"qDestinations"_s, u"primary_use_case"_s},
        {u"qLanguage"_s, u"recording_language"_s}, {u"qReferral"_s, u"referral_source"_s},
    };
    return keys;
}

const QSet<QString> &retiredSteps()
{
    static const QSet<QString> steps{u"qName"_s,          u"qRole"_s,          u"interstitialSocialProof"_s,
                                     u"qSlipFrequency"_s, u"qThoughtsVolume"_s, u"interstitialLossCalc"_s,
                                     u"qWhenThoughtsStrike"_s, u"qCommitment"_s, u"building"_s};
    return steps;
}

bool isADHD(const QMap<QString, QStringList> &answers)
{
    return answers.value(u"pain_points"_s).contains(adhd);
}

QString resumeStep(const QString &savedStep, int savedVersion, const QMap<QString, QStringList> &answers)
{
    // This has to come before the retired check, since "qName" is also in that set: saved by the
    // current version it is a valid place to resume, saved by an older one it is not.
    if (savedStep == u"qName"_s && savedVersion >= currentVersion)
        return savedStep;
    // Question steps from an older layout are not trusted as positions either. With version 4
    // saved at "qGoal" and no "pain_points" answer, the quiz resumes at "qPainPoints". Steps that
    // are neither retired nor questions are returned as they are, whatever the version.
    const bool oldQuestionStep = savedVersion < currentVersion && isQuestionStep(savedStep);
    if (!retiredSteps().contains(savedStep) && !oldQuestionStep)
        return savedStep;
    for (const auto &[step, key] : answerKeys()) {
        if (!hasAnswer(answers, key))
            return step;
    }
    return planReveal;
}

QStringList toggle(const QString &value, const QStringList &selection, const QSet<QString> &exclusive)
{
    if (selection.contains(value)) {
        QStringList remaining = selection;
        remaining.removeAll(value);
        return remaining;
    }
    // An exclusive value replaces the whole selection, so the loop below runs only for ordinary
    // values. With "none" exclusive, tapping "a" on {"none"} gives {"a"}, and tapping "none" on
    // {"a", "b"} gives {"none"}.
    if (exclusive.contains(value))
        return {value};
    QStringList result;
    for (const QString &selected : selection) {
        if (!exclusive.contains(selected))
            result.append(selected);
    }
    result.append(value);
    return result;
}

std::optional<QString> firstName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    QString word;
    // Walks whole grapheme clusters, so an accented letter or a joined emoji is not cut in half. "
    // anna maria" is trimmed, stops at the inner space and gives "Anna"; a blank name gives none.
    for (const QString &character : graphemeClusters(trimmedWhitespaceAndNewlines(*name))) {
        if (isWhitespaceCharacter(character))
            break;
        word += character;
    }
    if (word.isEmpty())
        return std::nullopt;
    return OnboardingText::upperCasedFirstCharacter(graphemePrefix(word, 30));
}

std::optional<QString> goalOutcome(const std::optional<QString> &goal)
{
    if (!goal)
        return std::nullopt;
    const auto phrases = goalPhrases().constFind(*goal);
    if (phrases == goalPhrases().cend())
        return std::nullopt;
    return phrases->alone;
}

std::optional<QString> goalsOutcome(const QStringList &goals, const QLocale &locale)
{
    QStringList known;
    for (const QString &goal : goals) {
        // Unknown goals are skipped and the order of first appearance is kept. {"creativity", "x",
        // "creativity"} leaves one goal and therefore the `alone` phrase; adding "never_forget"
        // switches both to their `inList` phrases.
        if (goalPhrases().contains(goal) && !known.contains(goal))
            known.append(goal);
    }
    if (known.isEmpty())
        return std::nullopt;
    if (known.size() == 1)
        return goalPhrases().value(known.first()).alone;
    QStringList phrases;
    for (const QString &goal : known)
        phrases.append(goalPhrases().value(goal).inList);
    return OnboardingText::andList(phrases, locale);
}

} // namespace quorvel::MobileOnboardingQuiz
