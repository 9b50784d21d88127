/*
 * Declares the flags and the free functions over them; the state lives in the Preferences passed
 * in, so calls agree only when given the same store and user.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Clock;
class Preferences;

// Per-user one-shot flags: armed once (the first arming time is kept), consumed once, never re-armed.
namespace OnceFlags {

enum class Flag { recordFirst, firstNotePayoff, activationReminder };
QString name(Flag flag);
// Accepts exactly the texts that name returns and gives nullopt for others.
std::optional<Flag> parseFlag(const QString &name);

void arm(Flag flag, const std::optional<QUuid> &userID, Preferences &preferences, const Clock &clock);
std::optional<QDateTime> armedAt(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences);
bool isPending(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences);
// Turns false again once the flag is consumed; armedAt still returns the time after that.
inline bool isArmed(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences)
{
    return isPending(flag, userID, preferences);
}
bool isDone(Flag flag, const std::optional<QUuid> &userID, const Preferences &preferences);
void consume(Flag flag, const std::optional<QUuid> &userID, Preferences &preferences);

} // namespace OnceFlags

} // namespace quorvel
