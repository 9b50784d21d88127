/*
 * Builds a coach card state straight from a "beat:state" text, setting the fields by hand instead
 * of sending events through the reducer. Bad text is turned away first, then the beat gives the
 * starting state and the state name decides which fields change. The phase name is read back from
 * the finished state's beat and stage alone, so its hint and attempt count play no part.
 */
#include "onboarding/IslandCardDemo.h"

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<IslandCardDemo> IslandCardDemo::parse(const QString &argument, bool holdKey)
{
    // The split is at the first colon, so "dictate:reacting:x" leaves "reacting:x" as the state
    // name, which matches nothing and gives none.
    const int colon = argument.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString beatName = argument.left(colon);
    const QString stateName = argument.mid(colon + 1);
    if (beatName.isEmpty() || stateName.isEmpty())
        return std::nullopt;
    const std::optional<OnboardingBeat> beat = parseOnboardingBeat(beatName);
    if (!beat)
        return std::nullopt;

    KeyCoachState state(KeyCoachBeat::from(*beat, holdKey));
    // Only these two beats have a key to press. The island accepts just "waiting" and "delivered",
    // the meeting just "waiting".
    const bool practised = *beat == OnboardingBeat::dictate || *beat == OnboardingBeat::quickNote;
    if (stateName == u"waiting")
        return IslandCardDemo{*beat, state};
    if (stateName == u"delivered") {
        if (*beat == OnboardingBeat::meeting)
            return std::nullopt;
        state.stage = KeyCoachStage::delivered();
        state.attempts = practised ? 1 : 0;
        return IslandCardDemo{*beat, state};
    }
    if (!practised)
        return std::nullopt;
    state.attempts = 1;
    if (stateName == u"pressed") {
        state.stage = KeyCoachStage::pressed();
        state.keyIsDown = true;
    } else if (stateName == u"reacting") {
        state.stage = KeyCoachStage::reacting(4);
        if (*beat == OnboardingBeat::quickNote)
            state.hint = KeyCoachHint::pressAgainToStop;
    } else if (stateName == u"working") {
        state.stage = KeyCoachStage::working();
    } else if (stateName == u"stuck") {
        // The stage stays waiting with one attempt counted, just as the reducer leaves it after a
        // press that timed out.
        state.hint = KeyCoachHint::nothingHappened;
    } else {
        return std::nullopt;
    }
    return IslandCardDemo{*beat, state};
}

std::optional<QString> IslandCardDemo::trialPhaseName(const IslandCardDemo &demo)
{
    const bool dictate = demo.beat == OnboardingBeat::dictate;
    if (!dictate && demo.beat != OnboardingBeat::quickNote)
        return std::nullopt;
    switch (demo.state.stage.kind()) {
    case KeyCoachStage::Kind::reacting: return dictate ? u"listening"_s : u"recording"_s;
    case KeyCoachStage::Kind::working: return dictate ? u"transcribing"_s : u"saving"_s;
    case KeyCoachStage::Kind::delivered: return dictate ? u"inserted"_s : u"ready"_s;
    default: return std::nullopt;
    }
}

} // namespace quorvel
