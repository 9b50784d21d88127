#pragma once

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace quorvel {

// The phone quiz's shared answer rules: which step stores which answer key, where a half-done quiz
// resumes, multiple-choice toggling, the greeting form of a name and the goal phrases. Pure.
namespace MobileOnboardingQuiz {

// The layout version saved with quiz progress.
inline constexpr int currentVersion = 5;
// The pain-point answer that selects the ADHD path.
inline const QString adhd = QStringLiteral("adhd");
inline const QString planReveal = QStringLiteral("planReveal");

// (step, answer key) of the question steps, in quiz order.
const QList<std::pair<QString, QString>> &answerKeys();
// Steps no longer asked; progress saved at one resumes at the first unanswered question.
const QSet<QString> &retiredSteps();

// Whether "pain_points" holds "adhd" (exact case).
bool isADHD(const QMap<QString, QStringList> &answers);

QString resumeStep(const QString &savedStep, int savedVersion, const QMap<QString, QStringList> &answers);

// The selection after tapping `value`: a selected value goes (every occurrence), an exclusive value
// stands alone, any other joins at the end and pushes the exclusive ones out.
QStringList toggle(const QString &value, const QStringList &selection, const QSet<QString> &exclusive);

// The first word of a name answer, at most 30 characters, its first character upper-cased.
std::optional<QString> firstName(const std::optional<QString> &name);

// The phrase for one goal on its own.
std::optional<QString> goalOutcome(const std::optional<QString> &goal);
// One phrase for the known goals (repeats dropped): the lone phrase for one, the list phrases joined
// as the locale's "and" list for more.
std::optional<QString> goalsOutcome(const QStringList &goals, const QLocale &locale = QLocale());

} // namespace MobileOnboardingQuiz

} // namespace quorvel
