#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;
class Preferences;
struct BackendUser;

// Whether the first-run wizard is due for the signed-in user, and the record that it was completed.
struct FirstRunWizard
{
    static inline const QString forceSwitch = QStringLiteral("--force-first-run");

    // True with "--force-first-run"; otherwise the per-user gate, which may adopt an older account as
    // completed (stored at once, replacing the list).
    static bool shouldShow(const std::optional<BackendUser> &user, Preferences &defaults, const QStringList &arguments,
                           const QDateTime &now);
    // The device-wide flag, and the user's lower-cased id added to the list when there is a user.
    static void recordCompletion(const std::optional<BackendUser> &user, Preferences &defaults);
    // The skip notice's sentence: with both shortcuts set it names them first; with nothing missing it says so.
    static QString skipNoticeMessage(const GlobalShortcutRegistry &shortcuts, bool anythingMissing = true);
    // The notice's headline, which agrees with its message: nothing missing, Tuvo can hear the user.
    static QString skipNoticeTitle(bool anythingMissing);
};

} // namespace quorvel
