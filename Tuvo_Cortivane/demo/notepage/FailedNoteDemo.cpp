/*
 * Turns a fixed table of four fictional failures into failed notes, names their kinds for report
 * lines, and finds words in a text that a failure's reason must not show. The notes are built
 * afresh on each call from the constant table, so a caller may change its copies without touching
 * a later run. Only the owner, the ids and the dates differ from one call to the next.
 */
#include "FailedNoteDemo.h"

#include "support/Clock.h"

namespace quorvel::FailedNoteDemo {

namespace {

// Text is held as pointers to literals so the whole table can be constexpr; makeFixtures makes the
// QStrings.
struct FixturePlan
{
    Kind kind;
    EntrySourceType sourceType;
    const char16_t *rawContent;
    const char16_t *audioURL; // null for none
    double audioDuration;     // 0 for none
    const char16_t *stage;
    const char16_t *message;
    // Subtracted from the clock's reading: 4200 dates the note 70 minutes back.
    qint64 ageSeconds;
};

// The transcription provider's own reply, as the backend passes it on.
constexpr const char16_t *quotaReply =
    u"ElevenLabs Scribe error 401: {\"detail\":{\"type\":\"invalid_request\",\"code\":\"quota_exceeded\",\"message\":"
    u"\"This request exceeds your quota of 90000. You have 655 credits remaining, while 2716 credits are required for "
    u"this request.\",\"status\":\"quota_exceeded\",\"request_id\":\"0000demo0000\"}}";

// The order matters: `run` takes the first fixture as the quota note when it compares the old
// reason with the new one.
constexpr std::array<FixturePlan, 4> plans{{
    {Kind::quota, EntrySourceType::meeting, u"🎙️ Processing meeting recording…", u"demo/quota-meeting.m4a", 4073.58,
     u"scribe", quotaReply, 4200},
    {Kind::noaudio, EntrySourceType::voice, u"🎤 Processing voice note...", u"demo/noaudio.m4a", 1620, u"audio_unusable",
     u"audio_unusable: the file holds 62000 bytes for a 1620s recording (0.31 kbps) — the microphone stalled during "
     u"capture, so the audio was never written and cannot be transcribed.",
     24000},
    {Kind::notetaker, EntrySourceType::meeting, u"Waiting for notetaker to join the meeting…", nullptr, 0, u"notetaker",
     u"The notetaker waited in the meeting's waiting room but was never let in. Admit it when it knocks, or turn off "
     u"the waiting room for meetings you want recorded.",
     90000},
    {Kind::summary, EntrySourceType::voice,
     u"Call Greta about the three page offer. She wants it by Friday, and the photographer needs booking for the "
     u"pricing page.",
     u"demo/summary.m4a", 38, u"process", u"Internal server error", 174000},
}};

} // namespace

QString toString(Kind kind)
{
    switch (kind) {
    case Kind::quota: return QStringLiteral("quota");
    case Kind::noaudio: return QStringLiteral("noaudio");
    case Kind::notetaker: return QStringLiteral("notetaker");
    case Kind::summary: return QStringLiteral("summary");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a kind that was added but not named.
    return {};
}

QStringList jargonIn(const QString &text)
{
    QStringList found;
    // A plain substring search, with each word reported at most once. The raw quota reply above
    // would give five: ElevenLabs, Scribe, {, 401 and quota_exceeded.
    for (const char16_t *word : jargonWords)
        if (text.contains(QString::fromUtf16(word), Qt::CaseSensitive))
            found.append(QString::fromUtf16(word));
    return found;
}

QList<Fixture> makeFixtures(const QString &ownerId, const Clock &clock)
{
    const QDateTime now = clock.now();
    QList<Fixture> fixtures;
    for (const FixturePlan &plan : plans) {
        JournalEntry entry;
        entry.id = QUuid::createUuid();
        entry.userId = ownerId;
        entry.processingStatus = ProcessingStatus::failed;
        entry.timestamp = entry.createdAt = now.addSecs(-plan.ageSeconds);
        entry.updatedAt = now;
        entry.sourceType = plan.sourceType;
        entry.rawContent = QString::fromUtf16(plan.rawContent);
        // A null path or a zero duration leaves the field unset, as for the notetaker note, which
        // has no recording.
        if (plan.audioURL)
            entry.audioURL = QString::fromUtf16(plan.audioURL);
        if (plan.audioDuration > 0)
            entry.audioDuration = plan.audioDuration;
        entry.lastError = EntryProcessingError{QString::fromUtf16(plan.stage), QString::fromUtf16(plan.message), std::nullopt};
        if (plan.kind == Kind::quota)
            entry.captureNote = QStringLiteral("Pricing page, launch date, who owns the demo video.");
        fixtures.append({plan.kind, JournalEntry::make(entry)});
    }
    return fixtures;
}

} // namespace quorvel::FailedNoteDemo
