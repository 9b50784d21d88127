/*
 * Keeps one preference string per user, which goes from absent to pending and from there to one of
 * two final values.
 */
#include "onboarding/FirstVoiceNoteGuideProgress.h"

#include "preferences/Preferences.h"
#include "support/UuidText.h"

namespace quorvel::FirstVoiceNoteGuideProgress {

namespace {

const QString pending = QStringLiteral("pending");

QString keyFor(const QUuid &userID)
{
    return QStringLiteral("tuvo_first_voice_note_guide_v1_") + lowerText(userID);
}

} // namespace

void arm(Preferences &preferences, const std::optional<QUuid> &userID, bool eligible)
{
    if (!eligible || !userID)
        return;
    const QString key = keyFor(*userID);
    // Any stored value blocks arming, final ones included; overwriting them would bring a resolved
    // guide back.
    if (!preferences.stringValue(key))
        preferences.setString(key, pending);
}

bool isPending(const Preferences &preferences, const std::optional<QUuid> &userID)
{
    // The user is tested first because the key needs an id. An absent value does not equal
    // pending.
    return userID && preferences.stringValue(keyFor(*userID)) == pending;
}

void resolve(Preferences &preferences, Resolution resolution, const std::optional<QUuid> &userID)
{
    // Also guarantees a present `userID` for the dereference below, and lets the first resolution
    // stand.
    if (!isPending(preferences, userID))
        return;
    preferences.setString(keyFor(*userID), resolution == Resolution::dismissed ? QStringLiteral("dismissed")
                                                                               : QStringLiteral("recordSelected"));
}

} // namespace quorvel::FirstVoiceNoteGuideProgress
