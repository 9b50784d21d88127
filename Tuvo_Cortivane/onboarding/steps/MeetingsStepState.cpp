/*
 * Shows the meeting shortcut and follows the system audio probe from request to answer. The member
 * content() gathers the probe's state and the shortcut's label, and the static content() turns
 * them into a screen; press() hands the request to the probe.
 */
#include "MeetingsStepState.h"
#include "ShortcutActions.h"

#include "FirstRunState.h"
#include "OnboardingViewServices.h"
#include "onboarding/ShortcutLabel.h"

namespace quorvel {

MeetingsStepState::MeetingsStepState(QObject *parent)
    : MeetingsStepState(appOnboardingViews(), parent)
{
}

MeetingsStepState::MeetingsStepState(OnboardingViewServices &services, QObject *parent)
    : OneActionStepState(services, parent)
{
}

OneActionContent MeetingsStepState::content(SystemAudioProbe::State state, const QString &meetingShortcut)
{
    using State = SystemAudioProbe::State;
    OneActionContent screen;
    screen.headline = QStringLiteral("Meetings record themselves");
    // Set before the switch, so the request and asking screens both show the keys.
    screen.heroCaps = ShortcutLabel::keyCaps(meetingShortcut);
    switch (state) {
    case State::unknown:
    case State::notYet:
        // A label that is a command to run reads "Run", a key combination reads "Press".
        screen.sentence = QStringLiteral("A card appears when a call starts. ")
            + (ShortcutActions::isSwitchText(meetingShortcut) ? QStringLiteral("Run ") : QStringLiteral("Press ")) + meetingShortcut
            + QStringLiteral(" any time.");
        screen.buttonTitle = QStringLiteral("Allow system audio");
        screen.caption = state == State::unknown ? QStringLiteral("Hearing the other side of a call needs one permission.")
                                                 : QStringLiteral("Not yet. The first recording will ask again.");
        return screen;
    // No button title here, so the screen offers no second request while one is pending.
    case State::asking:
        screen.sentence = QStringLiteral("Allow the recording in the sound settings.");
        screen.showsSpinner = true;
        return screen;
    case State::granted:
        // Built afresh instead of from `screen`, which drops the key caps and lets the checkmark
        // be the hero.
        return OneActionContent{.headline = QStringLiteral("Tuvo can hear both sides of a call"),
                                .heroSymbol = QStringLiteral("checkmark"),
                                .heroGreen = true};
    }
    return screen;
}

OneActionContent MeetingsStepState::content() const
{
    // Without a wizard state or a probe the step shows the unknown state, and press() does
    // nothing.
    const SystemAudioProbe *probe = firstRunState() ? firstRunState()->systemAudio() : nullptr;
    return content(probe ? probe->state() : SystemAudioProbe::State::unknown, meetingShortcutLabel(services().shortcuts));
}

void MeetingsStepState::press()
{
    if (SystemAudioProbe *probe = firstRunState() ? firstRunState()->systemAudio() : nullptr)
        probe->request();
}

} // namespace quorvel
