/*
 * Runs guest notes through GuestOnboardingImporter::save against an in-memory store and checks
 * both the rows left behind and the exact sequence of store calls. GoogleTest builds a new fixture
 * for each test, so clock, ids, signed-in account and stored rows start fresh. Tests script
 * trouble through failNextCallOf, onCall or userId, call import() or failure(), then read
 * store.entries, store.tasks and store.calls. Several tests import the same note again to show
 * that an interrupted run can be completed without duplicates.
 */
#include "onboarding/GuestOnboardingImporter.h"

#include "backend/BackendError.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

// Written in upper case with letters in it, so the lower-case user id and audio path expected
// further down really test the conversion.
const QUuid owner = QUuid::fromString(u"AB000000-0000-4000-8000-0000000000AB"_s);
const QUuid stranger = QUuid::fromString(u"CD000000-0000-4000-8000-0000000000CD"_s);

// A store that switches the signed-in account right after one named requirement.
class GuestImportTest : public ::testing::Test
{
protected:
    GuestImportTest()
        : store(clock, uuids)
    {
        store.userId = owner;
    }

    // The id is fixed, so repeated calls describe the same note and a second import meets the rows
    // of the first.
    static GuestOnboardingNote guestNote(QStringList tasks = {u"Call the printer"_s, u"Order paper"_s})
    {
        return GuestOnboardingNote{QUuid::fromString(u"5F0E0C1A-0000-4000-8000-000000000001"_s),
                                   QDateTime(QDate(2026, 1, 4), QTime(18, 0), Qt::UTC),
                                   u"I need to call the printer."_s,
                                   u"Call the printer"_s,
                                   u"Printer call."_s,
                                   std::move(tasks),
                                   u"Who?"_s,
                                   u"The printer."_s,
                                   8.5};
    }

    void import(const GuestOnboardingNote &note = guestNote())
    {
        // The owner passed here is the expected account; store.userId is who is signed in. Tests
        // change the latter to make the two disagree.
        test::runTask(GuestOnboardingImporter::save(note, QUrl::fromLocalFile(u"/tmp/guest.m4a"_s), owner, store, clock,
                                                    uuids));
    }

    template<typename Error>
    std::optional<Error> failure(const GuestOnboardingNote &note = guestNote())
    {
        try {
            import(note);
        } catch (const Error &error) {
            return error;
        } catch (...) {
        }
        // Reached both when the import succeeds and when it throws another type, so a test that
        // needs Error fails in either case.
        return std::nullopt;
    }

    static std::exception_ptr backendError(const char *code)
    {
        // Kind and status are the same for every scripted failure, so the importer can tell them
        // apart by the code alone.
        return std::make_exception_ptr(BackendError(
            BackendErrorKind::http, BackendError::Reply{.status = 500, .code = QString::fromLatin1(code), .message = u"x"_s}));
    }

    // Members are constructed in declaration order, so clock and uuids must stay above store,
    // whose constructor receives them.
    test::ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store;
};

TEST_F(GuestImportTest, ImportsTheNoteItsAudioAndItsTasks)
{
    clock.advance(1h);
    import();
    const GuestOnboardingNote guest = guestNote();
    ASSERT_TRUE(store.entries.contains(guest.id));
    const JournalEntry note = store.entries.value(guest.id);
    EXPECT_EQ(note.userId, lowerText(owner));
    EXPECT_EQ(note.title, guest.title);
    // The note keeps the time the guest recorded it, while createdAt below is the time of the
    // import.
    EXPECT_EQ(note.timestamp, guest.createdAt);
    EXPECT_EQ(note.rawContent, guest.transcript);
    EXPECT_EQ(note.allRawContent, QStringList{guest.transcript});
    EXPECT_EQ(note.aiSummary, guest.summary);
    EXPECT_EQ(note.processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(note.sourceType, EntrySourceType::voice);
    // The path is the owner id, a slash, the note id and a fixed suffix; the local name guest.m4a
    // plays no part.
    EXPECT_EQ(note.audioURL, u"ab000000-0000-4000-8000-0000000000ab/5f0e0c1a-0000-4000-8000-000000000001-onboarding.m4a"_s);
    EXPECT_EQ(note.audioDuration, 8.5);
    EXPECT_EQ(note.createdAt, clock.now());
    EXPECT_TRUE(note.tags.isEmpty());
    EXPECT_FALSE(note.mood);

    ASSERT_EQ(note.generatedTasks.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const JournalTask &task = note.generatedTasks.at(i);
        EXPECT_EQ(task.title, guest.tasks.at(i));
        // Order counts from 1: the task at index 0 gets 1, the next gets 2.
        EXPECT_EQ(task.order, i + 1);
        EXPECT_EQ(task.priority, TaskPriority::medium);
        EXPECT_FALSE(task.addedToTodoList);
        EXPECT_FALSE(task.isCompleted);
        EXPECT_FALSE(task.description);
        EXPECT_EQ(task.scheduledDate, clock.now());
        EXPECT_EQ(task.entryId, guest.id);
        ASSERT_TRUE(store.tasks.contains(task.id));
        EXPECT_EQ(store.tasks.value(task.id).ownerUserId, owner);
    }
    // The look-up comes first, and the note is inserted before the task rows that refer to it.
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"uploadEntryAudio"_s, u"insertEntry"_s, u"insertEntryTask"_s,
                                        u"insertEntryTask"_s}));
}

TEST_F(GuestImportTest, ANoteWithoutTasksWritesNoTaskRow)
{
    import(guestNote({}));
    EXPECT_TRUE(store.tasks.isEmpty());
    EXPECT_FALSE(store.calls.contains(u"insertEntryTask"_s));
}

TEST_F(GuestImportTest, ARepeatedRunFinishesWhatAFailedOneLeft)
{
    store.failNextCallOf.insert(u"insertEntryTask"_s, backendError("08006"));
    EXPECT_TRUE(failure<BackendError>());
    EXPECT_EQ(store.entries.size(), 1);
    // The first task insert fails and ends the run, so the second task is not stored either, yet
    // the note itself stays.
    EXPECT_TRUE(store.tasks.isEmpty());

    // The log keeps growing across imports, so it is cleared to see this run alone.
    store.calls.clear();
    import();
    EXPECT_FALSE(store.calls.contains(u"uploadEntryAudio"_s));
    EXPECT_FALSE(store.calls.contains(u"insertEntry"_s));
    EXPECT_EQ(store.tasks.size(), 2);

    // A third run finds every row and writes nothing new.
    store.calls.clear();
    import();
    EXPECT_EQ(store.tasks.size(), 2);
    // Both inserts are attempted again, but the ids come from the stored note, so the table stays
    // at two rows.
    EXPECT_EQ(store.calls.count(u"insertEntryTask"_s), 2);
}

TEST_F(GuestImportTest, AConcurrentInsertIsReadBackAndContinued)
{
    // The look-up misses, then another run's insert lands first.
    const GuestOnboardingNote guest = guestNote();
    JournalEntry earlier;
    earlier.id = guest.id;
    earlier.userId = lowerText(owner);
    JournalTask stored;
    // The stored note has one task where the guest note has two, which shows whose tasks the
    // importer goes on with.
    stored.id = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-000000000001"_s);
    stored.entryId = guest.id;
    stored.title = u"Call the printer"_s;
    earlier.generatedTasks = {stored};
    // The failure applies to the first look-up; the second one, after the insert collides, returns
    // the earlier note.
    store.failNextCallOf.insert(u"fetchEntry"_s, backendError("PGRST116"));
    store.entries.insert(guest.id, earlier);
    import();
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"uploadEntryAudio"_s, u"insertEntry"_s, u"fetchEntry"_s,
                                        u"insertEntryTask"_s}));
    EXPECT_EQ(store.tasks.keys(), QList<QUuid>{stored.id});
}

TEST_F(GuestImportTest, RefusesOtherAccountsAndBadNotes)
{
    GuestOnboardingNote invalid = guestNote();
    invalid.duration = 45;
    std::optional<GuestOnboardingError> error = failure<GuestOnboardingError>(invalid);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), GuestOnboardingErrorKind::invalidResult);
    // The note is checked before the store is touched. The log is still empty here and after the
    // next refusal, so the last check in this test needs no clearing.
    EXPECT_TRUE(store.calls.isEmpty());

    store.userId = stranger;
    error = failure<GuestOnboardingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), GuestOnboardingErrorKind::differentAccount);
    EXPECT_TRUE(store.calls.isEmpty());

    // Someone else's note under the same id.
    store.userId = owner;
    JournalEntry foreign;
    foreign.id = guestNote().id;
    foreign.userId = lowerText(stranger);
    store.entries.insert(foreign.id, foreign);
    error = failure<GuestOnboardingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), GuestOnboardingErrorKind::differentAccount);
    // The owner is compared as soon as the note is fetched, before any upload.
    EXPECT_EQ(store.calls, QStringList{u"fetchEntry"_s});
}

TEST_F(GuestImportTest, ALookUpFailureOtherThanNoRowStopsBeforeTheUpload)
{
    store.failNextCallOf.insert(u"fetchEntry"_s, backendError(""));
    const std::optional<BackendError> error = failure<BackendError>();
    ASSERT_TRUE(error);
    // The error reaches the caller unchanged instead of being read as a missing note, which would
    // have led on to the upload.
    EXPECT_EQ(store.calls, QStringList{u"fetchEntry"_s});
}

TEST_F(GuestImportTest, AnAccountSwitchAfterTheNoteStopsBeforeTheTaskRows)
{
    // The account changes during the note's insert, so the check made at the start has already
    // passed and a later one must catch it.
    store.onCall = [this](const QString &requirement) {
        if (requirement == u"insertEntry")
            store.userId = stranger;
    };
    const std::optional<GuestOnboardingError> error = failure<GuestOnboardingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), GuestOnboardingErrorKind::differentAccount);
    EXPECT_EQ(store.entries.size(), 1);
    EXPECT_FALSE(store.calls.contains(u"insertEntryTask"_s));

    // Back as the owner, the import completes from the stored note.
    store.onCall = nullptr;
    store.userId = owner;
    import();
    EXPECT_EQ(store.tasks.size(), 2);
}

TEST_F(GuestImportTest, ExistingTaskRowsAreSkipped)
{
    // 23505 is PostgreSQL's unique violation. The importer takes it as a row already present and
    // moves on, so of two tasks just the second is stored here.
    store.failNextCallOf.insert(u"insertEntryTask"_s, backendError("23505"));
    import();
    EXPECT_EQ(store.tasks.size(), 1);
}

} // namespace
} // namespace quorvel
