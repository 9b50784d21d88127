/*
 * Turns a guest's note into rows of the signed-in account, in an order that lets a failed run be
 * repeated. save validates the note, looks up its id, and uploads audio and inserts the entry only
 * when no row was found. Whichever entry comes back then drives the task inserts, so a repeat
 * works from the stored task ids. The signed-in account is compared with the owner between the
 * backend calls, because it can change while the coroutine is suspended.
 */
#include "onboarding/GuestOnboardingImporter.h"

#include "backend/BackendError.h"
#include "notes/EntryDataStore.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel::GuestOnboardingImporter {

namespace {

// Rethrows the stored exception to reach its type; anything but a BackendError counts as no match.
// The pointer must not be null, as rethrowing a null one is undefined.
bool hasCode(const std::exception_ptr &error, QStringView code)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        return backend.code() == code;
    } catch (...) {
        return false;
    }
}

void checkOwner(const EntryDataStore &backend, const QUuid &owner)
{
    if (backend.currentUserId() != owner)
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
}

// The stored user id is text, so it is lower-cased before comparing; an upper-case form of the
// owner's id still matches.
void checkSameNote(const JournalEntry &existing, const QUuid &noteId, const QUuid &owner)
{
    if (existing.id != noteId || existing.userId.toLower() != lowerText(owner))
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
}

JournalEntry importedNote(const GuestOnboardingNote &note, const QUuid &owner, const QString &audioPath,
                          const Clock &clock, UuidSource &uuids)
{
    JournalEntry fields;
    fields.id = note.id;
    fields.userId = lowerText(owner);
    fields.title = note.title;
    fields.timestamp = note.createdAt;
    fields.rawContent = note.transcript;
    fields.allRawContent = {note.transcript};
    fields.aiSummary = note.summary;
    for (qsizetype i = 0; i < note.tasks.size(); ++i) {
        JournalTask task;
        // Ids are fresh on each call, which is why a repeated run must take its tasks from the
        // stored entry: new ids would not collide with rows already written.
        task.id = uuids.next();
        task.entryId = note.id;
        task.title = note.tasks.at(i);
        task.priority = TaskPriority::medium;
        // Order counts from 1, so three tasks get 1, 2 and 3.
        task.order = i + 1;
        task.scheduledDate = clock.now();
        fields.generatedTasks.append(task);
    }
    fields.audioURL = audioPath;
    fields.audioDuration = note.duration;
    fields.processingStatus = ProcessingStatus::completed;
    fields.sourceType = EntrySourceType::voice;
    // The entry's own dates are the time of import, while timestamp keeps when the guest made the
    // note.
    fields.createdAt = clock.now();
    fields.updatedAt = clock.now();
    return JournalEntry::make(std::move(fields));
}

// The stored note, or nothing when the look-up found no row (PGRST116); other failures are thrown.
QCoro::Task<std::optional<JournalEntry>> lookUp(EntryDataStore &backend, QUuid noteId)
{
    std::exception_ptr failure;
    try {
        JournalEntry found = co_await backend.fetchEntry(noteId);
        co_return std::optional<JournalEntry>(std::move(found));
    } catch (...) {
        failure = std::current_exception();
    }
    if (hasCode(failure, u"PGRST116"))
        co_return std::nullopt;
    std::rethrow_exception(failure);
}

} // namespace

// The note, URL and owner are taken by value and live in the coroutine frame; backend, clock and
// uuids are references and must outlive the task.
QCoro::Task<> save(GuestOnboardingNote note, QUrl audioURL, QUuid owner, EntryDataStore &backend, const Clock &clock,
                   UuidSource &uuids)
{
    note.validate();
    checkOwner(backend, owner);
    std::optional<JournalEntry> saved = co_await lookUp(backend, note.id);
    checkOwner(backend, owner);

    if (saved) {
        checkSameNote(*saved, note.id, owner);
    } else {
        const std::optional<QString> suffix = audioSuffix;
        const QString audioPath = co_await backend.uploadEntryAudio(audioURL, note.id, suffix);
        checkOwner(backend, owner);
        const JournalEntry record = importedNote(note, owner, audioPath, clock, uuids);
        // The error is carried out of the handler because C++ allows no co_await inside a catch
        // block, and the recovery below awaits a fetch.
        std::exception_ptr insertError;
        try {
            saved = co_await backend.insertEntry(record);
        } catch (...) {
            insertError = std::current_exception();
        }
        if (insertError) {
            // Another run inserted it first: continue with the stored note.
            if (!hasCode(insertError, u"23505"))
                std::rethrow_exception(insertError);
            saved = co_await backend.fetchEntry(note.id);
            checkSameNote(*saved, note.id, owner);
        }
    }
    checkOwner(backend, owner);

    for (const JournalTask &task : saved->generatedTasks) {
        checkOwner(backend, owner);
        std::exception_ptr taskError;
        try {
            co_await backend.insertEntryTask(task, owner);
        } catch (...) {
            taskError = std::current_exception();
        }
        // A unique violation (23505) means the row is already there, so the loop goes on: with two
        // of three rows written earlier, only the third is added.
        if (taskError && !hasCode(taskError, u"23505"))
            std::rethrow_exception(taskError);
    }
    checkOwner(backend, owner);
}

} // namespace quorvel::GuestOnboardingImporter
