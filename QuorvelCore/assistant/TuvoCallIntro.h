#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Preferences;

// The texts around voice calls with the assistant, and the per-user flag that the first-call greeting
// has been heard (the standard preferences, one key per user).
namespace TuvoCallIntro {

// Followed by the user id in lower case.
inline const QString heardKeyPrefix = QStringLiteral("tuvo_first_call_intro_heard_v1_");

QString heardKey(const QUuid &userId);

// The agent's first message at the user's first call.
QString greeting(bool hasBridge);
// The line under a running call.
QString hint(bool hasBridge);
// A call that did not start for a reason the voice service does not name.
extern const QString callFailedText;

// False without a user; otherwise true until markHeard for that user.
bool needsGreeting(const std::optional<QUuid> &userId, const Preferences &preferences);
void markHeard(const std::optional<QUuid> &userId, Preferences &preferences);

// Followed by the user id in lower case: the id of the note made during the user's first run.
inline const QString firstRunNoteKeyPrefix = QStringLiteral("tuvo_intro_first_run_note_v1_");
// None when nothing, or no valid id, is stored for the user.
std::optional<QUuid> firstRunNoteId(const QUuid &userId, const Preferences &preferences);
// Remembers the user's first-run note; a note already remembered for the user stays.
void recordFirstRunNote(const QUuid &noteId, const QUuid &userId, Preferences &preferences);

// "m:ss" of a running call; a negative count reads as 0, minutes do not wrap into hours.
QString clockText(qint64 seconds);

} // namespace TuvoCallIntro

} // namespace quorvel
