/*
 * Small helpers for the onboarding trials: launch arguments that preset a demo, the sample
 * sentence, the elapsed-time text and the name of the dictation trigger. They keep no state and
 * read preferences and shortcuts afresh on each call.
 */
#include "OnboardingTrials.h"

#include "demo/ProbeFrame.h"
#include "dictation/DictationTriggerKey.h"
#include "shortcuts/GlobalShortcutRegistry.h"
#include "shortcuts/ShortcutText.h"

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
    return launchArgumentValue(QCoreApplication::arguments(), name);
}

std::optional<QString> demoTrialState(const QStringList &arguments)
{
    return launchArgumentValue(arguments, QStringLiteral("--demo-trial"));
}

} // namespace OnboardingTrials

QString onboardingDictationSample()
{
    return QStringLiteral("Hey Sam, Thursday at three works for me, umm, no, make it four. And remind me to send "
                          "the deck before then.");
}

QString trialElapsedText(int seconds)
{
    // Negative input counts as zero. Minutes are not split into hours: 75 gives 1:15, 5 gives 0:05
    // and 3600 gives 60:00.
    const int whole = std::max(0, seconds);
    return QString::number(whole / 60) + u':' + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

bool dictationUsesSingleKeyTrigger(const Preferences &preferences)
{
    const DictationTriggerKey key = DictationTriggerKeys::current(preferences);
    // For none and globe the label comes from the startDictation shortcut instead.
    return key != DictationTriggerKey::none && key != DictationTriggerKey::globe;
}

QString dictationTriggerLabel(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts)
{
    if (dictationUsesSingleKeyTrigger(preferences))
        return DictationTriggerKeys::label(DictationTriggerKeys::current(preferences));
    const QString shortcut = ShortcutText::displayText(shortcuts.shortcut(GlobalShortcutName::startDictation));
    // A dash stands in when no shortcut text exists, so the label is never empty on this path.
    return shortcut.isEmpty() ? QStringLiteral("—") : shortcut;
}

} // namespace quorvel
