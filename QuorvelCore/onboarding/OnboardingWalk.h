#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The wizard's chapters, in rail order.
enum class OnboardingChapter { island, setup, aboutYou, ready };
QString rawValue(OnboardingChapter chapter);
QString title(OnboardingChapter chapter);
std::optional<OnboardingChapter> parseOnboardingChapter(const QString &raw);
QList<OnboardingChapter> allOnboardingChapters();

// The capture island's practice beats, in walk order.
enum class OnboardingBeat { island, dictate, quickNote, meeting };
QString rawValue(OnboardingBeat beat);
QString title(OnboardingBeat beat);
std::optional<OnboardingBeat> parseOnboardingBeat(const QString &raw);
QList<OnboardingBeat> allOnboardingBeats();

// One step of the first-run walk; `question` carries the catalogue position of its question.
class OnboardingStep
{
public:
    enum class Kind { islandHover, dictationTrial, quickNote, meetings, accessibility, microphone, language, question, preferences, ready };

    // NOLINTNEXTLINE(google-explicit-constructor): a plain step reads as its kind
    constexpr OnboardingStep(Kind kind) : m_kind(kind) {}
    static constexpr OnboardingStep question(int index) { return OnboardingStep(Kind::question, index); }

    Kind kind() const { return m_kind; }
    // The question's catalogue position; 0 for every other step.
    int questionIndex() const { return m_index; }

    OnboardingChapter chapter() const;
    std::optional<OnboardingBeat> beat() const;
    QString analyticsKey() const;

    friend bool operator==(const OnboardingStep &, const OnboardingStep &) = default;
    friend size_t qHash(const OnboardingStep &step, size_t seed = 0)
    {
        return qHashMulti(seed, int(step.m_kind), step.m_index);
    }

private:
    constexpr OnboardingStep(Kind kind, int index) : m_kind(kind), m_index(index) {}

    Kind m_kind;
    int m_index = 0;
};

// The ordered steps the wizard shows, and the pure rules for moving through them.
struct OnboardingWalk
{
    // What the user has done so far; read when a button's title or emphasis is asked for.
    struct Progress
    {
        bool dictationTried = false;
        bool noteTried = false;
        bool questionAnswered = false;
        bool accessibilityGranted = false;
        bool microphoneGranted = false;
        bool systemAudioGranted = false;
        bool islandHovered = false;
    };

    enum class ChapterStatus { done, current, upcoming };
    enum class PrimaryButtonEmphasis { prominent, quiet };

    QList<OnboardingStep> steps;

    static OnboardingWalk standard(int questionCount);

    int lastIndex() const { return int(steps.size()) - 1; }
    int accessibilityIndex() const;
    // Where to land after a move: clamped into the walk, then past every satisfied step; the last step is
    // reached even when it is itself skipped.
    int nextIndex(int from, const QSet<OnboardingStep> &skipping) const;
    QString primaryTitle(int index, const Progress &progress) const;
    PrimaryButtonEmphasis primaryEmphasis(int index, const Progress &progress) const;
    ChapterStatus status(OnboardingChapter chapter, int index) const;

    friend bool operator==(const OnboardingWalk &, const OnboardingWalk &) = default;
};

} // namespace quorvel
