/*
 * Keeps each flag as a small state machine in the preferences: no value, then pending, then done.
 * One key per flag and user holds the state and a second holds the arming time. Arming writes
 * both, consuming moves only the state on, and without a user id nothing is read or written.
 */
#include "onboarding/OnceFlags.h"

#include "preferences/Preferences.h"
#include "support/UuidText.h"
#include "support/Clock.h"

namespace quorvel::OnceFlags {

namespace {

// These texts are what is stored. If they changed, existing flags would read as neither pending
// nor done, yet arm would still refuse them because a value is present.
const QString pending = QStringLiteral("pending");
const QString done = QStringLiteral("done");

// For recordFirst the key is "tuvo_once_record_first_v1_" followed by the user's id text, so users
// sharing the same preferences do not share flags.
QString keyFor(Flag flag, const QUuid &userID)
{
    return QStringLiteral("tuvo_once_") + name(flag) + QStringLiteral("_v1_") + lowerText(userID);
}

QString armedAtKey(Flag flag, const QUuid &userID)
{
    return keyFor(flag, userID) + QStringLiteral("_armed_at");
}

} // namespace

QString name(Flag flag)
{
    switch (flag) {
    case Flag::recordFirst: return QStringLiteral("record_first");
    case Flag::firstNotePayoff: return QStringLiteral("first_note_payoff");
    case Flag::activationReminder: return QStringLiteral("activation_reminder");
    }
    return {};
}

std::optional<Flag> parseFlag(const QString &text)
{
    for (Flag flag : {Flag::recordFirst, Flag::firstNotePayoff, Flag::activationReminder}) {
        if (name(flag) == text)
            return flag;
    }
    return std::nullopt;
}

void arm(Flag flag, const std::optional<QUuid> &userID, Preferences &preferences, const Clock &clock)
{
    if (!userID)
        return;
    const QString key = keyFor(flag, *userID);
    // Any stored state blocks arming, done as well as pending, which keeps both the first time and
    // the consumed state.
    if (preferences.stringValue(key))
        return;
    preferences.setString(key, pending);
    // Stored as seconds with a fraction: 1500 ms becomes 1.5, and armedAt multiplies by 1000 to
    // get back.
    preferences.setDouble(armedAtKey(flag, *userID), double(clock.now().toMSecsSinceEpoch()) / 1000.0);
}

std::optional<QDateTime> armedAt(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences)
{
    if (!userID)
        return std::nullopt;
    const std::optional<double> seconds = preferences.doubleValue(armedAtKey(flag, *userID));
    if (!seconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), Qt::UTC);
}

bool isPending(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences)
{
    return userID && preferences.stringValue(keyFor(flag, *userID)) == pending;
}

bool isDone(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences)
{
    return userID && preferences.stringValue(keyFor(flag, *userID)) == done;
}

void consume(Flag flag, const std::optional<QUuid> &userID, Preferences &preferences)
{
    // A flag that was never armed stays without a value instead of becoming done, so it can still
    // be armed later. Passing this check also means userID is set, which the dereference below
    // needs.
    if (!isPending(flag, userID, preferences))
        return;
    preferences.setString(keyFor(flag, *userID), done);
}

} // namespace quorvel::OnceFlags
