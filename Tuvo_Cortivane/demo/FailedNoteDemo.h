#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

namespace quorvel {

class Clock;

namespace FailedNoteDemo {

// The failures the failed-notes demonstration shows, one fictional note each, in this order.
enum class Kind { quota, noaudio, notetaker, summary };
QString toString(Kind kind);

struct Fixture
{
    Kind kind;
    JournalEntry entry;
};

// Texts a failure's reason never shows the user (compared case-sensitively, as parts of the reason).
inline constexpr std::array<const char16_t *, 8> jargonWords{u"ElevenLabs", u"Scribe",         u"{",    u"401",
                                                             u"quota_exceeded", u"audio_unusable", u"kbps",
                                                             u"Internal server error"};
// The jargon words the text contains, in the list's order.
QStringList jargonIn(const QString &text);

// The four failed notes, owned by `ownerId`, all dated from one reading of the clock.
QList<Fixture> makeFixtures(const QString &ownerId, const Clock &clock);

} // namespace FailedNoteDemo

} // namespace quorvel
