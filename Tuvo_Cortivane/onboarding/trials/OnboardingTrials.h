#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;
class Preferences;

// What the try-outs and the screens that teach dictation share: launch switches and the trigger's label.
namespace OnboardingTrials {

// The argument after the first one equal to `name`; none when it is absent or last.
std::optional<QString> launchArgumentValue(const QStringList &arguments, const QString &name);
std::optional<QString> launchArgumentValue(const QString &name);

// The try-out state a screenshot run asks for: "--demo-trial <state>" unchanged, else the phase a
// "--demo-island-card <beat:state>" stands for; `hasTriggerKey`: a dictation trigger key is configured.
std::optional<QString> demoTrialState(const QStringList &arguments, bool hasTriggerKey);

} // namespace OnboardingTrials

// The sentence the dictation try-outs ask the user to say: spoken-style, with a filler word and a
// correction, so that the cleaned-up words visibly differ from what was said.
QString onboardingDictationSample();
// Whole minutes, ":" and two-digit seconds ("0:07", "1:15", "60:00") of a running try-out.
QString trialElapsedText(int seconds);

// A held key's name ("Right Super"), else the dictation shortcut's text, else "—".
QString dictationTriggerLabel(const Preferences &preferences, const GlobalShortcutRegistry &shortcuts);
// Dictation starts by holding a key, not by pressing a shortcut. The Fn key never reaches programs here, so
// a stored Fn counts as no key.
bool dictationUsesSingleKeyTrigger(const Preferences &preferences);

} // namespace quorvel
