#pragma once

#include "onboarding/KeyCoachState.h"
#include "onboarding/OnboardingWalk.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// A forced state of the island's coach card, for pictures and reviews ("--demo-island-card beat:state").
struct IslandCardDemo
{
    OnboardingBeat beat;
    KeyCoachState state;

    // "dictate:reacting", "quickNote:stuck", …; `holdKey`: whether a dictation trigger key is configured.
    // A state the beat cannot reach, or any other text, gives none.
    static std::optional<IslandCardDemo> parse(const QString &argument, bool holdKey);
    // The try-out phase the demo stands for ("listening", "saving", …); none for the other beats and stages.
    static std::optional<QString> trialPhaseName(const IslandCardDemo &demo);

    friend bool operator==(const IslandCardDemo &, const IslandCardDemo &) = default;
};

} // namespace quorvel
