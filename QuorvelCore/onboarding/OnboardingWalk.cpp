/*
 * Maps chapters, practice beats and steps to their texts and answers position questions about a
 * walk. A walk is a plain list of steps; callers pass an index into it and get back where to land,
 * what the primary button says and how a chapter stands, with nothing remembered between calls.
 * Chapter, beat and analytics key are derived from a step's kind, so a new kind needs a place in
 * each switch on the kind.
 */
#include "onboarding/OnboardingWalk.h"

namespace quorvel {

// There is no default case, so a compiler that checks enum switches can point out a chapter added
// without a text. The return after the switch is reached only by a value outside the enumerators.
QString rawValue(OnboardingChapter chapter)
{
    switch (chapter) {
    case OnboardingChapter::island: return QStringLiteral("island");
    case OnboardingChapter::setup: return QStringLiteral("setup");
    case OnboardingChapter::aboutYou: return QStringLiteral("aboutYou");
    case OnboardingChapter::ready: return QStringLiteral("ready");
    }
    return {};
}

QString title(OnboardingChapter chapter)
{
    switch (chapter) {
    case OnboardingChapter::island: return QStringLiteral("Island");
    case OnboardingChapter::setup: return QStringLiteral("Set up");
    case OnboardingChapter::aboutYou: return QStringLiteral("About you");
    case OnboardingChapter::ready: return QStringLiteral("Ready");
    }
    return {};
}

// Parsing searches this list, so a chapter missing here cannot be parsed even if rawValue knows
// it.
QList<OnboardingChapter> allOnboardingChapters()
{
    return {OnboardingChapter::island, OnboardingChapter::setup, OnboardingChapter::aboutYou, OnboardingChapter::ready};
}

// The match is exact and case-sensitive against rawValue: "aboutYou" parses, while the title
// "About you" gives nullopt.
std::optional<OnboardingChapter> parseOnboardingChapter(const QString &raw)
{
    for (OnboardingChapter chapter : allOnboardingChapters()) {
        if (rawValue(chapter) == raw)
            return chapter;
    }
    return std::nullopt;
}

QString rawValue(OnboardingBeat beat)
{
    switch (beat) {
    case OnboardingBeat::island: return QStringLiteral("island");
    case OnboardingBeat::dictate: return QStringLiteral("dictate");
    case OnboardingBeat::quickNote: return QStringLiteral("quickNote");
    case OnboardingBeat::meeting: return QStringLiteral("meeting");
    }
    return {};
}

QString title(OnboardingBeat beat)
{
    switch (beat) {
    case OnboardingBeat::island: return QStringLiteral("Island");
    case OnboardingBeat::dictate: return QStringLiteral("Dictate");
    case OnboardingBeat::quickNote: return QStringLiteral("Quick note");
    case OnboardingBeat::meeting: return QStringLiteral("Meeting");
    }
    return {};
}

QList<OnboardingBeat> allOnboardingBeats()
{
    return {OnboardingBeat::island, OnboardingBeat::dictate, OnboardingBeat::quickNote, OnboardingBeat::meeting};
}

// "island" is both a chapter and a beat text, so the caller has to know which of the two parsers a
// stored text belongs to.
std::optional<OnboardingBeat> parseOnboardingBeat(const QString &raw)
{
    for (OnboardingBeat beat : allOnboardingBeats()) {
        if (rawValue(beat) == raw)
            return beat;
    }
    return std::nullopt;
}

// Several kinds share one chapter, which is what keeps the chapter status unchanged while the walk
// moves between, say, microphone and language.
OnboardingChapter OnboardingStep::chapter() const
{
    switch (m_kind) {
    case Kind::islandHover:
    case Kind::dictationTrial:
    case Kind::quickNote:
    case Kind::meetings: return OnboardingChapter::island;
    case Kind::accessibility:
    case Kind::microphone:
    case Kind::language: return OnboardingChapter::setup;
    case Kind::question:
    case Kind::preferences: return OnboardingChapter::aboutYou;
    case Kind::ready: return OnboardingChapter::ready;
    }
    return OnboardingChapter::ready;
}

// Only the steps of the island chapter have a beat; the other kinds are listed by name rather than
// caught by a default, so a new kind has to be decided here.
std::optional<OnboardingBeat> OnboardingStep::beat() const
{
    switch (m_kind) {
    case Kind::islandHover: return OnboardingBeat::island;
    case Kind::dictationTrial: return OnboardingBeat::dictate;
    case Kind::quickNote: return OnboardingBeat::quickNote;
    case Kind::meetings: return OnboardingBeat::meeting;
    case Kind::accessibility:
    case Kind::microphone:
    case Kind::language:
    case Kind::question:
    case Kind::preferences:
    case Kind::ready: return std::nullopt;
    }
    return std::nullopt;
}

QString OnboardingStep::analyticsKey() const
{
    switch (m_kind) {
    case Kind::islandHover: return QStringLiteral("island_hover");
    case Kind::dictationTrial: return QStringLiteral("dictation_trial");
    case Kind::quickNote: return QStringLiteral("quick_note");
    case Kind::meetings: return QStringLiteral("meetings");
    case Kind::accessibility: return QStringLiteral("accessibility");
    case Kind::microphone: return QStringLiteral("microphone");
    case Kind::language: return QStringLiteral("language");
    // The position is zero-based, so the first question reports "question_0". Reordering the
    // questions therefore changes which question a key stands for.
    case Kind::question: return QStringLiteral("question_") + QString::number(m_index);
    case Kind::preferences: return QStringLiteral("preferences");
    case Kind::ready: return QStringLiteral("ready");
    }
    return {};
}

// Seven fixed steps come first, then the questions, then preferences and ready. With questionCount
// 2 that makes 11 steps: the questions sit at 7 and 8, and lastIndex is 10.
OnboardingWalk OnboardingWalk::standard(int questionCount)
{
    using K = OnboardingStep::Kind;
    OnboardingWalk walk;
    // Each bare kind becomes a step through the implicit constructor, with question index 0.
    walk.steps = {K::islandHover, K::dictationTrial, K::quickNote, K::meetings, K::accessibility, K::microphone, K::language};
    // A count of zero or less adds no question, and preferences then follows language directly.
    for (int i = 0; i < questionCount; ++i)
        walk.steps.append(OnboardingStep::question(i));
    walk.steps.append(K::preferences);
    walk.steps.append(K::ready);
    return walk;
}

// Gives 4 for the standard walk. A walk without that step gives 0, so the result alone does not
// tell a missing step from one at the front.
int OnboardingWalk::accessibilityIndex() const
{
    const qsizetype index = steps.indexOf(OnboardingStep(OnboardingStep::Kind::accessibility));
    return index < 0 ? 0 : int(index);
}

// In the standard walk, from 3 with meetings and accessibility in the set lands on 5, the
// microphone step. Questions are matched by kind and position, so skipping question 0 does not
// skip question 1.
int OnboardingWalk::nextIndex(int from, const QSet<OnboardingStep> &skipping) const
{
    if (steps.isEmpty())
        return 0;
    // A negative start becomes 0 and one past the end becomes the last index, so the lookups below
    // stay inside the list.
    int i = std::max(std::min(from, lastIndex()), 0);
    if (i >= lastIndex())
        return i;
    // The bound stops the loop on the last step even when the set contains it, so a fully skipped
    // walk still ends on a step that can be shown.
    while (skipping.contains(steps.at(i)) && i < lastIndex())
        ++i;
    return i;
}

QString OnboardingWalk::primaryTitle(int index, const Progress &progress) const
{
    const QString continueTitle = QStringLiteral("Continue");
    // Has to come before steps.at, which requires a valid index. An empty walk has lastIndex -1
    // and leaves here for every index.
    if (index < 0 || index > lastIndex())
        return continueTitle;
    const auto orSkip = [&](bool done) { return done ? continueTitle : QStringLiteral("Skip"); };
    const auto orLater = [&](bool done) { return done ? continueTitle : QStringLiteral("Later"); };
    switch (steps.at(index).kind()) {
    case OnboardingStep::Kind::question: return orSkip(progress.questionAnswered);
    case OnboardingStep::Kind::islandHover: return orSkip(progress.islandHovered);
    case OnboardingStep::Kind::dictationTrial: return orSkip(progress.dictationTried);
    case OnboardingStep::Kind::quickNote: return orSkip(progress.noteTried);
    case OnboardingStep::Kind::meetings: return orSkip(progress.systemAudioGranted);
    case OnboardingStep::Kind::accessibility: return orLater(progress.accessibilityGranted);
    case OnboardingStep::Kind::microphone: return orLater(progress.microphoneGranted);
    case OnboardingStep::Kind::language:
    case OnboardingStep::Kind::preferences: return continueTitle;
    case OnboardingStep::Kind::ready: return QStringLiteral("Start using Tuvo");
    }
    return continueTitle;
}

// Derived from the title text, so the wording here and in primaryTitle must change together; a
// reworded "Skip" or "Later" would otherwise turn prominent.
OnboardingWalk::PrimaryButtonEmphasis OnboardingWalk::primaryEmphasis(int index, const Progress &progress) const
{
    const QString title = primaryTitle(index, progress);
    return title == QStringLiteral("Later") || title == QStringLiteral("Skip") ? PrimaryButtonEmphasis::quiet
                                                                               : PrimaryButtonEmphasis::prominent;
}

OnboardingWalk::ChapterStatus OnboardingWalk::status(OnboardingChapter chapter, int index) const
{
    if (index < 0 || index > lastIndex())
        return ChapterStatus::upcoming;
    // The enum values are compared as numbers, so the declaration order of the chapters is the
    // order of progress. While a microphone step is shown (setup, 1), island (0) is done and
    // aboutYou (2) is upcoming.
    const int shown = int(steps.at(index).chapter());
    const int asked = int(chapter);
    if (asked < shown)
        return ChapterStatus::done;
    return asked == shown ? ChapterStatus::current : ChapterStatus::upcoming;
}

} // namespace quorvel
