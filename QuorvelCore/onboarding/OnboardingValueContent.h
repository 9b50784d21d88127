#pragma once

#include "onboarding/ActivationCopy.h"
#include "onboarding/GuestOnboardingNote.h"
#include "onboarding/OnboardingDemoScenario.h"

#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The personalised copy shown after the quiz: a bridge half (headline, reflection of the answers,
// example thoughts, two benefits, three next uses) and a value half (headline, introduction and the
// guest's own note or the watched demonstration as evidence). Chosen from fixed English tables by the
// use cases, the ADHD pain point and the name; computed once, pure.
struct OnboardingValueContent
{
    // `demoScenarioID` is the raw id of the demonstration watched; lists inside sentences follow `locale`.
    OnboardingValueContent(const QMap<QString, QStringList> &answers, const std::optional<QString> &demoScenarioID,
                           const std::optional<GuestOnboardingNote> &guestNote, bool includesEvidence,
                           const QLocale &locale = QLocale());

    QString bridgeHeadline;
    QString valueHeadline;
    QString reflection;
    QStringList thoughts;
    QList<ActivationCopy::Benefit> bridgeBenefits;
    QStringList nextUses;
    // At most one of the two evidence fields is set.
    std::optional<OnboardingDemoScenario> demoEvidence;
    std::optional<GuestOnboardingNote> guestEvidence;
    QString valueIntroduction;
    OnboardingDemoScenario example;
    bool isADHDPath = false;

    friend bool operator==(const OnboardingValueContent &, const OnboardingValueContent &) = default;
};

} // namespace quorvel
