/*
 * Picks the microphone screen from two sources: the wizard's granted flag and the last check of
 * the sound source. authorization() translates that check, and the static content() lets the flag
 * override it. press() only forwards the request to the wizard's state, whatever button is
 * showing.
 */
#include "MicrophoneStepState.h"

#include "FirstRunState.h"
#include "OnboardingViewServices.h"
#include "SetupPermissionsStatus.h"

namespace quorvel {

MicrophoneStepState::MicrophoneStepState(QObject *parent)
    : MicrophoneStepState(appOnboardingViews(), parent)
{
}

MicrophoneStepState::MicrophoneStepState(OnboardingViewServices &services, QObject *parent)
    : OneActionStepState(services, parent)
{
    // The last check lives in the setup status, outside the wizard's state that the base class
    // watches, so its changes need their own connection to redraw the screen.
    if (services.setup)
        connect(services.setup, &SetupPermissionsStatus::missingChanged, this, &OneActionStepState::changed);
}

MicrophoneAuthorization MicrophoneStepState::authorization(std::optional<MicrophoneProbeResult> lastCheck)
{
    // No check so far differs from a failed one: it leads to the plain request, not the denied
    // screen.
    if (!lastCheck)
        return MicrophoneAuthorization::notDetermined;
    switch (*lastCheck) {
    case MicrophoneProbeResult::available: return MicrophoneAuthorization::authorized;
    case MicrophoneProbeResult::unavailable: return MicrophoneAuthorization::denied;
    case MicrophoneProbeResult::noSoundServer: return MicrophoneAuthorization::restricted;
    }
    return MicrophoneAuthorization::notDetermined;
}

OneActionContent MicrophoneStepState::content(bool micGranted, MicrophoneAuthorization authorization)
{
    // A granted flag wins even if the last check says denied.
    if (micGranted)
        return OneActionContent{.headline = QStringLiteral("Tuvo can hear you"),
                                .heroSymbol = QStringLiteral("checkmark"),
                                .heroGreen = true};
    // Only denied gets its own screen; restricted, so no sound server, falls through to the same
    // request as not determined.
    if (authorization == MicrophoneAuthorization::denied)
        return OneActionContent{
            .headline = QStringLiteral("Let Tuvo hear you"),
            .sentence = QStringLiteral("The microphone did not open. Switch it on in the sound settings, then come back."),
            .heroSymbol = QStringLiteral("mic.fill"),
            .buttonTitle = QStringLiteral("Open Sound Settings"),
        };
    return OneActionContent{
        .headline = QStringLiteral("Let Tuvo hear you"),
        .sentence = QStringLiteral("Nothing is recorded until you press a key."),
        .heroSymbol = QStringLiteral("mic.fill"),
        .buttonTitle = QStringLiteral("Allow Microphone"),
    };
}

OneActionContent MicrophoneStepState::content() const
{
    const FirstRunState *state = firstRunState();
    // Without a setup status the check counts as not done yet.
    const std::optional<MicrophoneProbeResult> lastCheck =
        services().setup ? services().setup->microphoneResult() : std::nullopt;
    return content(state && state->micGranted(), authorization(lastCheck));
}

void MicrophoneStepState::press()
{
    if (FirstRunState *state = firstRunState())
        state->requestMicrophone();
}

} // namespace quorvel
