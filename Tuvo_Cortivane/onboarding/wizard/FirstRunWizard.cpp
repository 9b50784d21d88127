/*
 * Answers whether the first-run wizard is due, records that it was gone through, and words the
 * notice shown when setup is skipped. shouldShow and recordCompletion work on the same two stored
 * preferences, a device-wide flag and a list of user ids, and both read the user's id through
 * userIdOf. The due-or-not rule itself is left to FirstRunSetupGate. Nothing is kept in memory
 * between calls.
 */
#include "FirstRunWizard.h"

#include "backend/AuthSession.h"
#include "onboarding/FirstRunSetupGate.h"
#include "preferences/Preferences.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"

#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

std::optional<QUuid> userIdOf(const std::optional<BackendUser> &user)
{
    if (!user)
        return std::nullopt;
    // Text that is not a UUID parses to the null id, which counts here as having no user.
    const QUuid id = QUuid::fromString(user->id);
    return id.isNull() ? std::nullopt : std::optional(id);
}

} // namespace

bool FirstRunWizard::shouldShow(const std::optional<BackendUser> &user, Preferences &defaults, const QStringList &arguments,
                                const QDateTime &now)
{
    // The switch wins before the gate is asked, so a forced run adopts no account and writes
    // nothing.
    if (arguments.contains(forceSwitch))
        return true;
    const std::optional<QDateTime> createdAt =
        user && user->createdAt.isValid() ? std::optional(user->createdAt) : std::nullopt;
    // Preferences that were not written yet count as "not completed" and as an empty list.
    const FirstRunSetupGate::Decision decision = FirstRunSetupGate::decide(
        userIdOf(user), createdAt, now, defaults.boolValue(FirstRunSetupGate::completedKey).value_or(false),
        defaults.stringListValue(FirstRunSetupGate::completedUserIDsKey).value_or(QStringList()));
    if (decision.adoptUserID)
        defaults.setStringList(FirstRunSetupGate::completedUserIDsKey, {*decision.adoptUserID});
    return decision.showWizard;
}

void FirstRunWizard::recordCompletion(const std::optional<BackendUser> &user, Preferences &defaults)
{
    // Set even when nobody is signed in, so such a close still leaves a record.
    defaults.setBool(FirstRunSetupGate::completedKey, true);
    if (const std::optional<QUuid> id = userIdOf(user))
        defaults.setStringList(FirstRunSetupGate::completedUserIDsKey,
                               FirstRunSetupGate::addingCompletion(
                                   *id, defaults.stringListValue(FirstRunSetupGate::completedUserIDsKey).value_or(QStringList())));
}

QString FirstRunWizard::skipNoticeTitle(bool anythingMissing)
{
    return anythingMissing ? u"Tuvo won't be able to hear you yet"_s : u"Tuvo can hear you now"_s;
}

QString FirstRunWizard::skipNoticeMessage(const GlobalShortcutRegistry &shortcuts, bool anythingMissing)
{
    // The notice lists what is missing below its words; with nothing left to list (a permission given while it
    // showed), it says so instead of pointing at an empty list.
    const QString missing = anythingMissing ? u"What's missing is a permission on this computer, and only you can give it:"_s
                                            : u"Nothing is missing: every permission is given."_s;
    const std::optional<QKeySequence> dictation = shortcuts.shortcut(GlobalShortcutName::startDictation);
    const std::optional<QKeySequence> recording = shortcuts.shortcut(GlobalShortcutName::startRecording);
    // A shortcut may be absent or present but empty, and both count as unset. One unset shortcut
    // drops the whole sentence, so the notice does not name only half of the pair.
    if (!dictation || dictation->isEmpty() || !recording || recording->isEmpty())
        return missing;
    return u"The shortcuts are already set — "_s + ShortcutText::displayText(dictation) + u" to dictate, "_s
        + ShortcutText::displayText(recording) + u" for a quick note. "_s + missing;
}

} // namespace quorvel
