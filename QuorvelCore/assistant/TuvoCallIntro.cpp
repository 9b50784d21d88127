/*
 * Supplies the wording for voice calls and keeps two facts per user in Preferences: whether the
 * greeting was heard, and which note came from the first run. Both keys are a fixed prefix plus
 * the lower-case user id, so users sharing one store stay apart. Callers ask needsGreeting first
 * and call markHeard once the greeting has been heard.
 */
#include "assistant/TuvoCallIntro.h"

#include "preferences/Preferences.h"
#include "support/UuidText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoCallIntro {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to this file.
const QString callFailedText = u"Tuvo couldn't take the call. Check your connection, or try again in a minute."_s;

QString heardKey(const QUuid &userId)
{
    return heardKeyPrefix + lowerText(userId);
}

// Only the bridge text offers work on Claude Code chats, so the flag must match what the call can
// really do.
QString greeting(bool hasBridge)
{
    if (hasBridge) {
        return u"Hey, this is Tuvo. Since it's your first time, here's the short version. I can catch you up on "
               u"your Claude Code chats, start new ones, and reply to them for you. I can also check your notes, "
               u"meetings and tasks. I'll always ask before any code work runs. What can I do for you?"_s;
    }
    return u"Hey, this is Tuvo. Since it's your first time, here's the short version. I can find things in your "
           u"notes and meetings, tell you what's on your list, and add tasks and notes for you. What can I do for "
           u"you?"_s;
}

QString hint(bool hasBridge)
{
    if (hasBridge)
        return u"Ask where a project stands, check your notes, or hand off new work. Nothing changes code without your yes."_s;
    return u"Ask about your notes and meetings, check what's on your list, or add a task."_s;
}

bool needsGreeting(const std::optional<QUuid> &userId, const Preferences &preferences)
{
    if (!userId)
        return false;
    return preferences.boolValue(heardKey(*userId)) != true;
}

void markHeard(const std::optional<QUuid> &userId, Preferences &preferences)
{
    if (userId)
        preferences.setBool(heardKey(*userId), true);
}

std::optional<QUuid> firstRunNoteId(const QUuid &userId, const Preferences &preferences)
{
    const std::optional<QString> stored = preferences.stringValue(firstRunNoteKeyPrefix + lowerText(userId));
    if (!stored)
        return std::nullopt;
    return parseUuidText(*stored);
}

void recordFirstRunNote(const QUuid &noteId, const QUuid &userId, Preferences &preferences)
{
    const QString key = firstRunNoteKeyPrefix + lowerText(userId);
    // The key's presence alone decides; the stored text isn't parsed here.
    if (!preferences.contains(key))
        preferences.setString(key, lowerText(noteId));
}

QString clockText(qint64 seconds)
{
    const qint64 total = std::max<qint64>(seconds, 0);
    // Seconds are padded to two digits, minutes are not: 75 gives "1:15", 3725 gives "62:05" and
    // -4 gives "0:00".
    return u"%1:%2"_s.arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quorvel::TuvoCallIntro
