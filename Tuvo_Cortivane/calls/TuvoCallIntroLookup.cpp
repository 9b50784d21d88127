/*
 * Gathers a name and a first note from the backend for a call's opening context, with a time limit
 * on the whole lookup. The cached name is read before the limit starts, so it is still at hand
 * when the lookup times out or throws. Inside the lookup, the profile is fetched only when the
 * cache gave no name, and the note is searched for after that.
 */
#include "TuvoCallIntroLookup.h"

#include "account/ProfileGateway.h"
#include "assistant/TuvoCallIntro.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntry.h"
#include "notes/NoteRowGateway.h"
#include "support/TextRules.h"
#include "support/WithTimeout.h"

namespace quorvel {

namespace {

QCoro::Task<std::optional<JournalEntry>> introFirstNote(SupabaseService *gateway)
{
    NoteRowGateway notes(*gateway);
    if (const std::optional<QUuid> userId = gateway->currentUserId()) {
        if (const std::optional<QUuid> noteId = TuvoCallIntro::firstRunNoteId(*userId, gateway->standardPreferences())) {
            std::optional<JournalEntry> note;
            // A failed fetch counts as no note, so the search for the latest voice note below
            // still runs.
            try {
                note = co_await notes.fetchEntryIfPresent(*noteId);
            } catch (...) {
            }
            // A note that is not completed, or whose title is missing or only whitespace, is
            // passed over for the latest voice note.
            if (note && note->processingStatus == ProcessingStatus::completed
                && !trimmedWhitespaceAndNewlines(note->title.value_or(QString())).isEmpty())
                co_return note;
        }
    }
    try {
        co_return co_await notes.fetchLatestCompletedVoiceNote();
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<TuvoCallIntroContext> introLookUp(SupabaseService *gateway, std::optional<QString> name)
{
    if (!name) {
        ProfileGateway profiles(*gateway);
        // An exception here leaves this coroutine, so the note is then not looked for.
        const std::optional<UserProfile> profile = co_await profiles.fetchUserProfile();
        if (profile)
            name = profile->fullName;
    }
    const std::optional<JournalEntry> note = co_await introFirstNote(gateway);
    co_return TuvoCallIntroContext::make(name, note);
}

} // namespace

QCoro::Task<TuvoCallIntroContext> lookUpTuvoCallIntro(SupabaseService *gateway, Clock *clock)
{
    std::optional<QString> name;
    if (const std::optional<UserProfile> &profile = gateway->userProfile())
        name = profile->fullName;
    try {
        co_return co_await withTimeout(clock, 2.0, introLookUp(gateway, name));
    } catch (...) {
        co_return TuvoCallIntroContext::make(name, std::nullopt);
    }
}

} // namespace quorvel
