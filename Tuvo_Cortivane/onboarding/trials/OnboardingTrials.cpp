/*
 * Answers questions the onboarding try-outs share: which demo state the launch arguments ask for,
 * how running seconds read, and what to call the dictation trigger. The functions keep no state of
 * their own, so each works from its arguments, the process arguments or the current settings. The
 * trigger label relies on the single-key test to choose between a held key and a shortcut.
 */
#include "OnboardingTrials.h"
#include "DesktopOffers.h"
#include "ShortcutActions.h"

#include "ProbeFrame.h"
#include "dictation/DictationTriggerKey.h"
#include "onboarding/IslandCardDemo.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace quorvel {

namespace OnboardingTrials {

std::optional<QString> launchArgumentValue(const QStringList &arguments, const QString &name)
{
    return launchValue(arguments, name);
}

std::optional<QString> launchArgumentValue(const QString &name)
{
    // Reads the process arguments, so the QCoreApplication must exist by then.
    return launchArgumentValue(QCoreApplication::arguments(), name);
}

std::optional<QString> demoTrialState(const QStringList &arguments, bool hasTriggerKey)
{
    // This switch wins whenever its optional is set; the card is looked at only without it.
    if (std::optional<QString> state = launchArgumentValue(arguments, QStringLiteral("--demo-trial")))
        return state;
    const std::optional<QString> card = launchArgumentValue(arguments, QStringLiteral("--demo-island-card"));
    const std::optional<IslandCardDemo> demo = card ? IslandCardDemo::parse(*card, hasTriggerKey) : std::nullopt;
    return demo ? IslandCardDemo::trialPhaseName(*demo) : std::nullopt;
}

} // namespace OnboardingTrials

QString onboardingDictationSample()
{
    // The island's coach card asks for the same sentence.
    return QString::fromUtf16(IslandOnboardingCopy::sampleDictation);
}

QString trialElapsedText(int seconds)
{
    // A negative count shows as "0:00". 75 gives 75 / 60 = 1 and 75 % 60 = 15, so "1:15".
    const int whole = std::max(0, seconds);
    return QString::number(whole / 60) + u':' + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

bool dictationUsesSingleKeyTrigger(const Preferences &preferences)
{
    // Where no key reaches the app from other programs the held key stays off: the bound command starts it.
    if (!DesktopOffers::systemWideKeys())
        return false;
    const DictationTriggerKey key = DictationTriggerKeys::current(preferences);
    return key != DictationTriggerKey::none && key != DictationTriggerKey::globe;
}

QString dictationTriggerLabel(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts)
{
    // The order matters: without system-wide keys the command text must win over both other
    // labels. A usable held key then hides the shortcut.
    if (!DesktopOffers::systemWideKeys(shortcuts))
        return ShortcutActions::switchText(GlobalShortcutName::startDictation);
    if (dictationUsesSingleKeyTrigger(preferences))
        return DictationTriggerKeys::label(DictationTriggerKeys::current(preferences));
    const QString shortcut = ShortcutText::displayText(shortcuts.shortcut(GlobalShortcutName::startDictation));
    return shortcut.isEmpty() ? QStringLiteral("—") : shortcut;
}

} // namespace quorvel
