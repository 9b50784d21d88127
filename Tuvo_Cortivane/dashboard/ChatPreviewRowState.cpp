/*
 * Builds what a recent note's row shows as a plain value and turns it into a map for QML. forEntry
 * tests its cases in a fixed order: a failure wins over work in progress, and a note in neither
 * state keeps the default done form. Timestamp and source symbol are set before the branches, so
 * they hold for each form unless a branch replaces them.
 */
#include "ChatPreviewRowState.h"

#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/PlainPreviewText.h"
#include "notes/ProcessingStall.h"
#include "onboarding/QuickNoteResult.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString sourceSymbol(EntrySourceType type)
{
    switch (type) {
    case EntrySourceType::voice:
        return u"waveform"_s;
    case EntrySourceType::text:
        return u"keyboard"_s;
    case EntrySourceType::share:
        return u"square.and.arrow.up"_s;
    case EntrySourceType::ixa:
        return u"sparkles"_s;
    case EntrySourceType::meeting:
        return u"video.fill"_s;
    case EntrySourceType::claude:
        return u"bubble.left.and.text.bubble.right"_s;
    }
    // Reached only by a value no case names; with no default in the switch, a compiler can warn
    // about a missing enumerator.
    return u"waveform"_s;
}

} // namespace

ChatPreviewRowState ChatPreviewRowState::forEntry(const JournalEntry &entry, const Clock &clock, const QString &zoneId)
{
    ChatPreviewRowState row;
    row.timestamp = timestampLabel(entry, clock, QLocale(), zoneId);
    row.symbol = sourceSymbol(entry.sourceType);
    if (const std::optional<EntryFailure> failure = EntryFailure::forEntry(entry)) {
        row.form = Form::failed;
        row.symbol = failure->symbolName;
        row.failedBadge = true;
        row.headline = displayTitle(entry);
        row.failureLabel = failure->label + u". "_s;
        row.detail = failure->reason;
        return row;
    }
    if (isInProgress(entry.processingStatus)) {
        if (entry.sourceType == EntrySourceType::text) {
            row.form = Form::reading;
            row.headline = u"Reading your note…"_s;
            row.detail = plainPreviewText(entry.rawContent);
        } else {
            row.form = Form::processing;
            // The raw content decides which of two steps the row names: the transcript is there
            // and the summary is due, or transcription itself is still running.
            const bool hasTranscript = QuickNoteResult::isFinalTitle(entry.rawContent);
            row.headline = hasTranscript ? u"Transcribed, writing the summary…"_s
                : entry.sourceType == EntrySourceType::meeting ? u"Processing meeting"_s
                                                               : u"Processing voice note"_s;
            row.detail = hasTranscript ? entry.rawContent : u"Transcribing. Usually under a minute."_s;
        }
        // Comes after both forms have set their texts, because it replaces the detail while the
        // form and headline stay.
        if (ProcessingStall::isStalled(entry, clock.now())) {
            row.stalled = true;
            row.detail = ProcessingStall::headline() + u' ' + ProcessingStall::remedyOnTheNotesPage(entry);
        }
        return row;
    }
    row.headline = displayTitle(entry);
    // A summary that is present but empty counts as none, so the row falls back to the raw
    // content.
    row.detail = plainPreviewText(entry.aiSummary && !entry.aiSummary->isEmpty() ? *entry.aiSummary : entry.rawContent);
    return row;
}

QVariantMap ChatPreviewRowState::toMap() const
{
    // Indexed by the enum's value, so the order must stay that of Form: reading is 1 and gives
    // "reading".
    static const char *const forms[] = {"failed", "reading", "processing", "done"};
    return {{u"form"_s, QString::fromLatin1(forms[int(form)])},
            {u"symbol"_s, symbol},
            {u"failedBadge"_s, failedBadge},
            {u"stalled"_s, stalled},
            {u"stillSymbol"_s, ProcessingStall::symbolName()},
            {u"headline"_s, headline},
            {u"failureLabel"_s, failureLabel},
            {u"detail"_s, detail},
            {u"timestamp"_s, timestamp}};
}

} // namespace quorvel
