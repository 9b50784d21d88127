#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// A canned demonstration for one use case: a rough spoken thought, the note made from it, and a
// question answered from the words it rests on (`sourceExcerpt` occurs verbatim in `capture`).
struct OnboardingDemoScenario
{
    enum class ID { ideas, meetings, projects, journaling, savedContent };

    ID id = ID::ideas;
    QString label;
    QString capture;
    QString noteTitle;
    QString summary;
    QStringList tasks;
    QString question;
    QString answer;
    QString sourceExcerpt;

    // "ideas", "meetings", "projects", "journaling", "saved_content".
    static QString rawValue(ID id);
    // Exactly those five texts (case counts).
    static std::optional<ID> parseID(const QString &raw);
    static QList<ID> allIDs();

    static const OnboardingDemoScenario &forID(ID id);
    // The demonstration of the first use case that names one; the ideas demonstration otherwise.
    static OnboardingDemoScenario make(const QStringList &useCases);

    friend bool operator==(const OnboardingDemoScenario &, const OnboardingDemoScenario &) = default;
};

// Where a running demonstration is: the rough thought, then the organised note, then finished.
struct OnboardingDemoState
{
    enum class Stage { capture = 0, organized = 1 };

    Stage stage = Stage::capture;
    bool isFinished = false;

    // 0 and 1 only.
    static std::optional<Stage> stageFromRaw(int raw);

    // True exactly for the step that finishes the demonstration.
    bool advance();
    // Back to the rough thought, unless finished.
    void back();

    friend bool operator==(const OnboardingDemoState &, const OnboardingDemoState &) = default;
};

} // namespace quorvel
