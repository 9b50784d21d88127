/*
 * These tests cover saving a shared link as a note. The saver inserts an entry marked as
 * processing, then updates it with metadata and the status pending for the backend to pick up. It
 * remembers the saved link per account for sixty seconds and answers a repeat with the first
 * note's id. If the update fails, the entry is deleted again and nothing is remembered. An
 * in-memory store records the calls and can be told to fail, while the manual clock moves the
 * window.
 */
#include "capture/SharedLinkSaver.h"

#include "backend/BackendError.h"
#include "capture/CaptureComposerError.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidSource.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

class SharedLinkSaverTest : public ::testing::Test
{
protected:
    // The saver gets a function that reads the clock on each call, so advancing the clock in a
    // test takes effect without building a new saver.
    SharedLinkSaverTest()
        : store(clock, uuids)
        , saver(store, [this] { return clock.now(); }, uuids)
    {
        // Given in upper case; the saved entries are expected to carry the id in lower case.
        store.userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    }

    SharedLinkSaveOutcome save(const char *link, const QString &note = {})
    {
        return test::runTask(saver.save(QUrl(QString::fromLatin1(link)), note));
    }

    // Turns the expected exception into a value to inspect. Exceptions of other types pass through
    // and fail the test, and an empty result means that the save went through.
    std::optional<CaptureComposerError> failure(const char *link)
    {
        try {
            save(link);
        } catch (const CaptureComposerError &error) {
            return error;
        }
        return std::nullopt;
    }

    // Counts calls, not stored entries, so an insert that was made to fail is included.
    qsizetype inserts() const { return store.calls.count(u"insertEntry"_s); }

    // Members are initialised in declaration order: the clock and the id source must come before
    // the store, and the store before the saver.
    test::ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store;
    SharedLinkSaver saver;
};

TEST_F(SharedLinkSaverTest, WritesAProcessingNoteThenHandsItToTheBackend)
{
    const SharedLinkSaveOutcome outcome = save("https://example.com/post?id=7", u"  Summarize the pricing part \n"_s);
    ASSERT_EQ(outcome.kind, SharedLinkSaveOutcome::Kind::summarizing);
    const JournalEntry note = store.entries.value(outcome.entryId);
    EXPECT_EQ(note.userId, u"2b5a1c9e-0000-4000-8000-0000000000ab"_s);
    // The user's text is trimmed at both ends and separated from the link line by a blank line.
    EXPECT_EQ(note.rawContent, u"Summarize the pricing part\n\n🔗 **Link:** https://example.com/post?id=7"_s);
    EXPECT_EQ(note.allRawContent, QStringList{note.rawContent});
    EXPECT_EQ(note.processingStatus, ProcessingStatus::processing);
    EXPECT_EQ(note.sourceType, EntrySourceType::share);
    EXPECT_EQ(note.sourceURL, u"https://example.com/post?id=7"_s);
    EXPECT_FALSE(note.title);
    EXPECT_FALSE(note.metadataSource);
    EXPECT_EQ(note.timestamp, clock.now());
    EXPECT_EQ(note.sharedURL(), QUrl(u"https://example.com/post?id=7"_s));

    ASSERT_EQ(store.entryUpdates.size(), 1);
    EXPECT_EQ(store.entryUpdates.first().first, outcome.entryId);
    // The comparison is on the serialised text, so an extra or missing field fails it too. The
    // update sends pending, while the entry was inserted as processing.
    EXPECT_EQ(store.entryUpdates.first().second.dump(),
              R"({"metadata":{"user_id":"2b5a1c9e-0000-4000-8000-0000000000ab","source":"mac",)"
              R"("shared_url":"https://example.com/post?id=7","user_instructions":"Summarize the pricing part"},)"
              R"("processing_status":"pending","updated_at":"2026-01-05T09:00:00Z"})");
}

TEST_F(SharedLinkSaverTest, ABlankNoteLeavesOnlyTheLinkLine)
{
    const SharedLinkSaveOutcome outcome = save("https://example.com/a", u" \n \t"_s);
    EXPECT_EQ(store.entries.value(outcome.entryId).rawContent, u"🔗 **Link:** https://example.com/a"_s);
    // A note of nothing but white space leaves the key out altogether instead of sending an empty
    // string.
    EXPECT_FALSE(store.entryUpdates.first().second["metadata"].contains("user_instructions"));
}

TEST_F(SharedLinkSaverTest, TheSameLinkWithinSixtySecondsAnswersWithTheFirstNote)
{
    const QUuid first = save("https://example.com/a", u"one"_s).entryId;
    clock.advance(10s);
    // The second note's text is not saved: the answer is the first entry's id, and no insert takes
    // place.
    EXPECT_EQ(save("https://example.com/a", u"another note"_s), SharedLinkSaveOutcome::alreadySaved(first));
    EXPECT_EQ(inserts(), 1);

    // Other links: a trailing slash, another path.
    EXPECT_EQ(save("https://example.com/a/").kind, SharedLinkSaveOutcome::Kind::summarizing);
    EXPECT_EQ(inserts(), 2);

    // The window counts from the first save: 59.9 s still answers alreadySaved, 60 s saves anew.
    clock.advance(49900ms);
    // 10 s + 49.9 s = 59.9 s since the first save. The repeat at 10 s did not restart the window,
    // or the save at 60 s would still be answered with the old note.
    EXPECT_EQ(save("https://example.com/a").kind, SharedLinkSaveOutcome::Kind::alreadySaved);
    clock.advance(100ms);
    const SharedLinkSaveOutcome again = save("https://example.com/a");
    EXPECT_EQ(again.kind, SharedLinkSaveOutcome::Kind::summarizing);
    EXPECT_NE(again.entryId, first);
    EXPECT_EQ(inserts(), 3);
}

// The window belongs to the account: after an account change the same link is the new account's own note.
TEST_F(SharedLinkSaverTest, AnotherAccountSavingTheSameLinkGetsItsOwnNote)
{
    const QUuid first = save("https://example.com/a").entryId;
    // The same saver stays in use, so what it remembers of the first account is still there when
    // the second one saves.
    store.userId = QUuid::fromString(u"7C1D0000-0000-4000-8000-0000000000CD"_s);
    clock.advance(5s);
    const SharedLinkSaveOutcome second = save("https://example.com/a");
    EXPECT_EQ(second.kind, SharedLinkSaveOutcome::Kind::summarizing);
    EXPECT_NE(second.entryId, first);
    EXPECT_EQ(store.entries.value(second.entryId).userId, u"7c1d0000-0000-4000-8000-0000000000cd"_s);
    EXPECT_EQ(inserts(), 2);
    // Each account still meets its own window.
    EXPECT_EQ(save("https://example.com/a"), SharedLinkSaveOutcome::alreadySaved(second.entryId));
}

TEST_F(SharedLinkSaverTest, SignedOutIsRefusedEvenForARecentLink)
{
    save("https://example.com/a");
    // The link is still within its window, so this shows that the sign-in check comes before the
    // lookup of recent links.
    store.userId.reset();
    const std::optional<CaptureComposerError> error = failure("https://example.com/a");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CaptureComposerErrorKind::notAuthenticated);
    EXPECT_EQ(inserts(), 1);
}

TEST_F(SharedLinkSaverTest, AFailedInsertOrUpdateRecordsNothing)
{
    // The failure applies to the next call of that name and is then used up, so later saves in
    // this test can insert normally.
    store.failNextCallOf.insert(u"insertEntry"_s, std::make_exception_ptr(BackendError(
        BackendErrorKind::http, BackendError::Reply{.status = 403, .code = u"42501"_s, .message = u"permission denied"_s})));
    std::optional<CaptureComposerError> error = failure("https://example.com/a");
    ASSERT_TRUE(error);
    // For a server reply the reason is made of its code and message, put after a fixed opening.
    EXPECT_EQ(error->sentence(), u"Couldn't save the note: 42501 permission denied"_s);
    EXPECT_TRUE(store.entries.isEmpty());

    // Now the insert succeeds and the update after it fails, which leaves an entry to clean up.
    store.failNextCallOf.insert(u"updateEntry"_s, std::make_exception_ptr(BackendError(
        BackendErrorKind::timeout, u"The request timed out."_s)));
    error = failure("https://example.com/a");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CaptureComposerErrorKind::saveFailed);
    EXPECT_EQ(error->reason(), u"The request timed out."_s);
    EXPECT_TRUE(store.entries.isEmpty()) << "the half-made note is deleted";
    EXPECT_EQ(store.calls.last(), u"deleteEntry"_s);

    // A failed delete does not hide the update's failure.
    store.failNextCallOf.insert(u"updateEntry"_s, std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"late"_s)));
    store.failNextCallOf.insert(u"deleteEntry"_s, std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"gone"_s)));
    error = failure("https://example.com/a");
    ASSERT_TRUE(error);
    // Both calls failed, and the reason reported is the update's "late", not the delete's "gone".
    EXPECT_EQ(error->reason(), u"late"_s);

    // Nothing was recorded, so the next save starts afresh.
    EXPECT_EQ(save("https://example.com/a").kind, SharedLinkSaveOutcome::Kind::summarizing);
    // One insert that failed, two whose update failed, and the final one that succeeded.
    EXPECT_EQ(inserts(), 4);
}

} // namespace
} // namespace quorvel
