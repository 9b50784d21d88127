/*
 * Chooses between the request screen and the done screen for typing into other programs. The
 * static content() maps two flags to a screen, the member content() reads those flags from the
 * wizard's state, and press() records the request before opening the setup sheet.
 */
#include "AccessibilityStepState.h"

#include "FirstRunState.h"
#include "OnboardingViewServices.h"

namespace quorvel {

AccessibilityStepState::AccessibilityStepState(QObject *parent)
    : AccessibilityStepState(appOnboardingViews(), parent)
{
}

AccessibilityStepState::AccessibilityStepState(OnboardingViewServices &services, QObject *parent)
    : OneActionStepState(services, parent)
{
}

OneActionContent AccessibilityStepState::content(bool trusted, bool requested)
{
    // Trust wins over an earlier request, so the done screen shows with no button or caption.
    if (trusted)
        return OneActionContent{.headline = QStringLiteral("Tuvo can type for you"),
                                .heroSymbol = QStringLiteral("checkmark"),
                                .heroGreen = true};
    return OneActionContent{
        .headline = QStringLiteral("Let Tuvo type for you"),
        .sentence = QStringLiteral("This desktop does not let programs type for you. The sheet shows what to do, then come back."),
        .heroSymbol = QStringLiteral("text.cursor"),
        .buttonTitle = QStringLiteral("Allow Accessibility"),
        .caption = requested
            ? QStringLiteral("The sheet is open. Once Tuvo Cortivane can type here, this screen moves on by itself.")
            : QStringLiteral("Needed to notice your dictation key and to type the words where your cursor is."),
    };
}

OneActionContent AccessibilityStepState::content() const
{
    const FirstRunState *state = firstRunState();
    // With no wizard state both flags are false, which gives the request screen with its first
    // caption.
    return content(state && state->accessibilityTrusted(), state && state->accessibilityRequested);
}

void AccessibilityStepState::press()
{
    if (FirstRunState *state = firstRunState())
        state->setProperty("accessibilityRequested", true);
    // The hook may be unset; the request is then still recorded.
    if (services().openTypingSetup)
        services().openTypingSetup();
}

} // namespace quorvel
