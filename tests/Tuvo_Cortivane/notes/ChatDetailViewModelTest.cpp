/*
 * Drives the view model of one note page through typing, delayed saving, incoming server copies
 * and closing, with a clock the tests advance by hand and a store in memory. open() puts a note
 * into the store and builds a model over the fixture's edit services; typed text then waits out a
 * delay, passes through those services and ends as a recorded update that writtenTitles() and
 * writtenTexts() read back. To catch a write halfway, a test takes a gate before the edit, lets
 * the delay run out, and releases the gate after the overlapping steps. Writes are queued, so
 * moving the clock is not enough: advance() also turns the event loop.
 */
#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "EventWait.h"
#include "Gate.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid pageOwner = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
// An account other than the owner's. Notes built here belong to the owner, so a test acts as a
// reader by assigning this id to signedIn.
const QUuid pageReader = QUuid::fromString(u"7777AAAA-0000-4000-8000-000000000077"_s);
const QUuid pageNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1"_s);

// A held write that fails when released with `fails` set. A named coroutine: its gate lives in its frame.
QCoro::Task<> holdPageWrite(Gate gate, std::shared_ptr<bool> fails)
{
    co_await gate;
    // Read only after the gate has opened and through a shared pointer, so the value at the moment
    // of release decides whether the write fails.
    if (*fails)
        throw std::runtime_error("connection reset");
}

JournalEntry pageNote(EntrySourceType source = EntrySourceType::text,
                       ProcessingStatus status = ProcessingStatus::completed)
{
    JournalEntry entry;
    entry.id = pageNoteId;
    // The owner is kept as lower-case text although the constant is written with capitals, so
    // ownership must not depend on the case of the id.
    entry.userId = lowerText(pageOwner);
    entry.title = u"Planning"_s;
    entry.rawContent = u"First words"_s;
    // The first block repeats rawContent and the others are later additions. Saving or adopting a
    // text has to keep the first block and rawContent the same.
    entry.allRawContent = {u"First words"_s, u"Added later"_s, u"And more"_s};
    entry.sourceType = source;
    entry.processingStatus = status;
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return JournalEntry::make(entry);
}

// Models built here keep plain pointers to the fixture's services, and callbacks that use the
// fixture itself, so a model must not outlive its test.
class ChatDetailViewModelTest : public ::testing::Test
{
protected:
    // The store's user stays the owner even when a test changes signedIn, which only the model's
    // callback reads.
    ChatDetailViewModelTest() { store.userId = pageOwner; }

    std::shared_ptr<ChatDetailViewModel> open(const JournalEntry &entry)
    {
        // Replaces a note stored earlier under the same id, so a test can open the same note again
        // in a loop and start from fresh content.
        store.entries.insert(entry.id, entry);
        ChatDetailViewModel::Collaborators collaborators;
        collaborators.manualEdits = &manualEdits;
        collaborators.edits = &edits;
        collaborators.clock = &clock;
        collaborators.notifications = &notifications;
        collaborators.extrasInFlight = &extras;
        // This callback and the next read the members when they are called, so a test can change
        // the user or the shares by plain assignment.
        collaborators.currentUserId = [this] { return signedIn; };
        collaborators.sharedWithMe = [this] { return shares; };
        return ChatDetailViewModel::create(entry, std::move(collaborators));
    }

    // Holds the next write of a note column until the returned gate is released.
    Gate holdNextWrite(bool fails = false)
    {
        // Copies of a gate share one state: releasing the returned copy lets the write waiting on
        // the captured one go on. Call this before the delay of the edit runs out, or the write
        // will already have passed.
        Gate gate;
        auto failing = std::make_shared<bool>(fails);
        store.holdNextUpdate = [gate, failing] { return holdPageWrite(gate, failing); };
        return gate;
    }

    // The titles in the order they were written. Updates of other columns are skipped, and a held
    // write that failed leaves no entry.
    QStringList writtenTitles() const
    {
        QStringList titles;
        for (const auto &update : store.entryUpdates) {
            if (update.second.contains("title"))
                titles.append(QString::fromStdString(update.second["title"].get<std::string>()));
        }
        return titles;
    }

    QStringList writtenTexts() const
    {
        QStringList texts;
        for (const auto &update : store.entryUpdates) {
            if (update.second.contains("raw_content"))
                texts.append(QString::fromStdString(update.second["raw_content"].get<std::string>()));
        }
        return texts;
    }

    // Virtual time, then whatever the writes queued for the event loop.
    void advance(Clock::Duration by)
    {
        // The clock goes first, because the timers that fall due are what put writes on the queue.
        clock.advance(by);
        // A text write takes its note's turn on the write queue, a few event-loop turns.
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    // Stands for one burst of typing. Scheduling again starts the title's delay afresh, so only a
    // pause in the typing leads to a write.
    void typeTitle(ChatDetailViewModel &model, const QString &title)
    {
        model.setTitleDraft(title);
        model.autosave().scheduleTitleSave();
    }

    // The share is always for pageNoteId, so it affects only notes that keep the id given by
    // pageNote().
    static SharedEntry share(SharePermission permission)
    {
        SharedEntry shared;
        shared.entryId = pageNoteId;
        shared.permissions = permission;
        return shared;
    }

    // The order of these members matters: they are built from top to bottom, and the store uses
    // the clock and the ids, while both edit services use the store.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock}};
    NotificationCenter notifications;
    MacExtrasInFlight extras;
    // No value means nobody is signed in.
    std::optional<QUuid> signedIn = pageOwner;
    QList<SharedEntry> shares;
};

TEST_F(ChatDetailViewModelTest, ownershipAndEditRightsFollowSourceStatusAndShare)
{
    using Status = ProcessingStatus;
    using Source = EntrySourceType;
    // Editing the text asks for more than editing the note: of these cases only typed and
    // Claude-made notes allow it, and not while pending or processing; a failed note does. With
    // nobody signed in the page counts as the owner's, yet nothing can be edited.
    const struct
    {
        const char *why;
        std::optional<QUuid> user;
        std::optional<SharePermission> shared;
        Source source;
        Status status;
        bool isOwner, canEdit, canEditBody;
    } cases[] = {
        {"the pageOwner's typed note", pageOwner, {}, Source::text, Status::completed, true, true, true},
        {"a Claude-made note", pageOwner, {}, Source::claude, Status::failed, true, true, true},
        {"a typed note still processing", pageOwner, {}, Source::text, Status::processing, true, true, false},
        {"a pending typed note", pageOwner, {}, Source::text, Status::pending, true, true, false},
        {"a voice note keeps its text", pageOwner, {}, Source::voice, Status::completed, true, true, false},
        {"a meeting keeps its text", pageOwner, {}, Source::meeting, Status::completed, true, true, false},
        {"nobody signed in", std::nullopt, {}, Source::text, Status::completed, true, false, false},
        {"shared to edit", pageReader, SharePermission::canEdit, Source::text, Status::completed, false, true, true},
        {"shared with full access", pageReader, SharePermission::fullAccess, Source::share, Status::completed, false,
         true, false},
        {"shared to comment", pageReader, SharePermission::canComment, Source::text, Status::completed, false, false,
         false},
        {"shared to read", pageReader, SharePermission::readOnly, Source::text, Status::completed, false, false, false},
        {"another user's note not shared", pageReader, {}, Source::text, Status::completed, false, false, false},
    };
    for (const auto &c : cases) {
        signedIn = c.user;
        shares = c.shared ? QList<SharedEntry>{share(*c.shared)} : QList<SharedEntry>{};
        const auto model = open(pageNote(c.source, c.status));
        EXPECT_EQ(model->isOwner(), c.isOwner) << c.why;
        EXPECT_EQ(model->canEdit(), c.canEdit) << c.why;
        EXPECT_EQ(model->canEditBody(), c.canEditBody) << c.why;
    }
}

TEST_F(ChatDetailViewModelTest, aServerCopyReplacesOnlyWhatThePageHasNotSavedOrIsEditing)
{
    auto model = open(pageNote());
    // The same copy is changed step by step below, so each part also carries over the fields set
    // by the parts before it.
    JournalEntry copy = model->entry();

    // News from elsewhere is taken.
    copy.title = u"Renamed on the phone"_s;
    copy.rawContent = u"Rewritten elsewhere"_s;
    copy.updatedAt = copy.updatedAt.addSecs(60);
    model->serverCopies().adoptServerEntry(copy);
    EXPECT_EQ(model->titleDraft(), u"Renamed on the phone"_s);
    EXPECT_EQ(model->bodyMarkdown(), u"Rewritten elsewhere"_s);

    // The page saves "Budget", then "Budget 2026"; the echo of the first save keeps the newer title.
    typeTitle(*model, u"Budget"_s);
    // A title is written 600 ms after the last edit, so each of these steps produces exactly one
    // write.
    advance(600ms);
    typeTitle(*model, u"Budget 2026"_s);
    advance(600ms);
    ASSERT_EQ(writtenTitles(), (QStringList{u"Budget"_s, u"Budget 2026"_s}));
    copy.title = u"Budget"_s;
    // "Budget" differs from the title on the page, just as "Renamed on the phone" did, but it is
    // one the page saved itself. It must be taken for a late echo and not for news.
    model->serverCopies().adoptServerEntry(copy);
    EXPECT_EQ(model->titleDraft(), u"Budget 2026"_s);
    EXPECT_EQ(model->entry().title, u"Budget 2026"_s);

    // An unsaved edit of the text stays; the copy carries the saved text in its first block.
    model->setBodyMarkdown(u"Typing…"_s);
    // No save was scheduled for the typed text, so it is protected because it differs from the
    // last saved text, not because a timer is running.
    copy.rawContent = u"Server text"_s;
    copy.allRawContent = {u"Server text"_s, u"Added later"_s};
    model->serverCopies().adoptServerEntry(copy);
    EXPECT_EQ(model->bodyMarkdown(), u"Typing…"_s);
    EXPECT_EQ(model->entry().rawContent, u"Rewritten elsewhere"_s);
    // Only the first block is replaced by the saved text; the rest comes from the copy. That is
    // why "And more", which the copy does not have, is gone.
    EXPECT_EQ(model->entry().allRawContent, (QStringList{u"Rewritten elsewhere"_s, u"Added later"_s}));

    // While a title write is in flight the local title stays.
    Gate write = holdNextWrite();
    typeTitle(*model, u"In flight"_s);
    advance(600ms);
    copy.title = u"Stale"_s;
    model->serverCopies().adoptServerEntry(copy);
    EXPECT_EQ(model->titleDraft(), u"In flight"_s);
    write.release();

    // A copy of another note replaces everything without touching the editors.
    JournalEntry other = pageNote();
    // With another id there is nothing to weigh against local edits: the note is replaced whole,
    // and the title editor keeps its text.
    other.id = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000B2"_s);
    other.title = u"Other note"_s;
    model->serverCopies().adoptServerEntry(other);
    EXPECT_EQ(model->entry().id, other.id);
    EXPECT_EQ(model->titleDraft(), u"In flight"_s);
}

TEST_F(ChatDetailViewModelTest, aVoiceNotesServerTextAlwaysWins)
{
    auto model = open(pageNote(EntrySourceType::voice));
    // Setting the text works even on a voice note; it is the scheduling that refuses it, so the
    // edit can never reach the store.
    model->setBodyMarkdown(u"local edit that is never saved"_s);
    model->autosave().scheduleBodySave();
    EXPECT_FALSE(model->autosave().hasPendingBodySave()) << "a voice note's text is never scheduled";
    JournalEntry copy = model->entry();
    copy.rawContent = u"Transcript, improved"_s;
    model->serverCopies().adoptServerEntry(copy);
    EXPECT_EQ(model->bodyMarkdown(), u"Transcript, improved"_s);
    // The remembered saved text moves along with the adopted one, so the page does not take the
    // new transcript for an unsaved edit.
    EXPECT_EQ(model->autosave().bodyAutosave().saved(), u"Transcript, improved"_s);
    advance(5s);
    EXPECT_TRUE(writtenTexts().isEmpty());
}

TEST_F(ChatDetailViewModelTest, fiveBurstsWriteTheTitleOnce)
{
    auto model = open(pageNote());
    int announcements = 0;
    notifications.addObserver(u"JournalEntriesRefreshed"_s, nullptr, [&](const Notification &) { ++announcements; });
    // The bursts fall at 0, 500, 1000, 1500 and 2000 ms, each within 600 ms of the one before. The
    // loop ends at 2500 ms, 99 ms more gives 2599 without a write, and the last millisecond
    // reaches 2600, which is 600 after the final burst. What is written is the trimmed title.
    for (const QString &burst : {u"B"_s, u"Bu"_s, u"Bud"_s, u"Budg"_s, u"  Budget \n"_s}) {
        typeTitle(*model, burst);
        advance(500ms);
    }
    EXPECT_TRUE(writtenTitles().isEmpty());
    advance(99ms);
    EXPECT_TRUE(writtenTitles().isEmpty());
    advance(1ms);
    EXPECT_EQ(writtenTitles(), QStringList{u"Budget"_s});
    EXPECT_EQ(model->entry().title, u"Budget"_s);
    EXPECT_EQ(model->titleDraft(), u"  Budget \n"_s) << "the editor keeps what was typed";
    EXPECT_EQ(announcements, 1);
    advance(5s);
    EXPECT_EQ(writtenTitles().size(), 1);
}

TEST_F(ChatDetailViewModelTest, typingDuringASlowWriteWritesOnceMoreOnlyAfterSuccess)
{
    for (const bool fails : {false, true}) {
        // Both rounds share one store, so the record is emptied for the counts of the second round
        // to start at zero.
        store.entryUpdates.clear();
        auto model = open(pageNote());
        Gate write = holdNextWrite(fails);
        typeTitle(*model, u"First"_s);
        advance(600ms);
        ASSERT_TRUE(write.isWaiting());
        EXPECT_TRUE(model->isSavingManualEntry());
        // The delays of "Second" and "Third" both run out while "First" is held. They do not queue
        // a write each: after a success only the newest title follows.
        typeTitle(*model, u"Second"_s);
        advance(600ms);
        typeTitle(*model, u"Third"_s);
        advance(600ms);
        // Has to start before the release, since the failure is logged while the released write
        // finishes.
        LogCapture log;
        write.release();
        // Title writes of a note take their turn on its title queue, a turn of the loop after they are asked for.
        ASSERT_TRUE(waitUntil([&] { return !model->isSavingManualEntry(); }));
        if (fails) {
            // After a failure the newer title is not tried by itself. It stays in the editor under
            // the error line until the next edit schedules a save.
            EXPECT_EQ(writtenTitles(), QStringList{}) << "the held write failed";
            EXPECT_EQ(model->autosave().manualEntryError().value_or(QString()),
                      u"Couldn't save the title. Check your connection. Your text is still here."_s);
            EXPECT_TRUE(log.contains(u"[ChatDetailVM] title save failed: "_s));
            EXPECT_EQ(model->titleDraft(), u"Third"_s);
        } else {
            EXPECT_EQ(writtenTitles(), (QStringList{u"First"_s, u"Third"_s}));
            EXPECT_FALSE(model->autosave().manualEntryError());
        }
        EXPECT_FALSE(model->isSavingManualEntry());
        advance(5s);
        EXPECT_EQ(writtenTitles().size(), fails ? 0 : 2) << "nothing more until the next edit";

        // The next edit saves again and clears the error line.
        typeTitle(*model, u"Fourth"_s);
        advance(600ms);
        EXPECT_EQ(writtenTitles().last(), u"Fourth"_s);
        EXPECT_FALSE(model->autosave().manualEntryError());
    }
}

TEST_F(ChatDetailViewModelTest, aBlankTitleIsNeverWritten)
{
    auto model = open(pageNote());
    // Each kind of blank title is tried both through the delay and through a direct save, since
    // either could reach the store.
    for (const QString &blank : {QString(), u"   "_s, u" \n\t "_s}) {
        typeTitle(*model, blank);
        advance(600ms);
        runTask(model->autosave().saveManualEntry());
    }
    EXPECT_TRUE(writtenTitles().isEmpty());
    // The last usable title is kept as the local one, so the note does not lose its name while the
    // editor is blank.
    EXPECT_EQ(model->autosave().localTitle(), u"Planning"_s);
    EXPECT_EQ(model->entry().title, u"Planning"_s);
}

TEST_F(ChatDetailViewModelTest, nothingIsSavedWhileTheNoteProcessesOrForAReader)
{
    auto processing = open(pageNote(EntrySourceType::text, ProcessingStatus::processing));
    typeTitle(*processing, u"Waiting"_s);
    processing->setBodyMarkdown(u"Waiting text"_s);
    processing->autosave().scheduleBodySave();
    // Refused already when scheduling: no timer is left that could write the waiting text once
    // processing has ended.
    EXPECT_FALSE(processing->autosave().hasPendingTitleSave());
    EXPECT_FALSE(processing->autosave().hasPendingBodySave());

    signedIn = pageReader;
    shares = {share(SharePermission::readOnly)};
    auto reader = open(pageNote());
    typeTitle(*reader, u"Not mine"_s);
    // A direct save skips the delay, so the right to edit has to be checked there as well. The
    // processing page is still open too, so the checks below cover both models.
    runTask(reader->autosave().saveManualEntry());
    advance(5s);
    EXPECT_TRUE(writtenTitles().isEmpty());
    EXPECT_TRUE(writtenTexts().isEmpty());
}

TEST_F(ChatDetailViewModelTest, theTextIsWrittenAsTypedIntoItsFirstBlock)
{
    auto model = open(pageNote());
    // Unlike a title, the text keeps its outer spaces and line breaks. Its delay is 700 ms:
    // nothing is written at 699, and the write comes one millisecond later.
    model->setBodyMarkdown(u"  New first words\n"_s);
    model->autosave().scheduleBodySave();
    advance(699ms);
    EXPECT_TRUE(writtenTexts().isEmpty());
    advance(1ms);
    EXPECT_EQ(writtenTexts(), QStringList{u"  New first words\n"_s});
    // The new text takes the place of the first block only; the later additions stay as they were.
    EXPECT_EQ(model->entry().allRawContent,
              (QStringList{u"  New first words\n"_s, u"Added later"_s, u"And more"_s}));

    model->setBodyMarkdown(QString());
    model->autosave().scheduleBodySave();
    advance(700ms);
    EXPECT_EQ(writtenTexts().last(), QString()) << "an emptied text is a text";

    // Saving the text also reads the note from the store, so a failing read is enough to make the
    // save fail. The typed text must survive that.
    store.failNextCallOf.insert(u"fetchEntry"_s, std::make_exception_ptr(std::runtime_error("offline")));
    model->setBodyMarkdown(u"Lost connection"_s);
    model->autosave().scheduleBodySave();
    advance(700ms);
    EXPECT_EQ(model->autosave().manualEntryError().value_or(QString()),
              u"Couldn't save your changes. Check your connection. Your text is still here."_s);
    EXPECT_EQ(model->bodyMarkdown(), u"Lost connection"_s);
}

TEST_F(ChatDetailViewModelTest, aNewComposerNoticeGetsItsOwnFiveSeconds)
{
    auto model = open(pageNote());
    model->composerState().showComposerNotice(u"Added to the note"_s);
    // The second notice comes at 3 s. At 5.5 s the first one's five seconds are over, yet the
    // second must still show; it goes at 8 s, five seconds after its own start. A timer left over
    // from the first would have cleared it at 5 s.
    advance(3s);
    model->composerState().showComposerNotice(u"Added again"_s);
    advance(2500ms);
    EXPECT_EQ(model->composerNoticeText(), u"Added again"_s);
    advance(2500ms);
    EXPECT_FALSE(model->composerState().composerNotice());
}

TEST_F(ChatDetailViewModelTest, aSummaryChangesTheNoteOnlyAfterTheBackendTookIt)
{
    auto model = open(pageNote());
    int announced = 0;
    notifications.addObserver(u"EntriesUpdated"_s, nullptr, [&](const Notification &) { ++announced; });
    store.failNextCallOf.insert(u"updateEntry"_s, std::make_exception_ptr(std::runtime_error("offline")));
    // The failure is thrown to the caller and not turned into an error line. The note is changed
    // only after the store call succeeds, so there is nothing to undo.
    EXPECT_THROW(runTask(model->updateSummary(u"Nope"_s)), std::exception);
    EXPECT_FALSE(model->entry().aiSummary);
    EXPECT_EQ(announced, 0);

    runTask(model->updateSummary(u"A fresh summary"_s));
    EXPECT_EQ(model->entry().aiSummary, u"A fresh summary"_s);
    // A saved summary leaves no live summary beside it on the note.
    EXPECT_FALSE(model->entry().liveSummary);
    EXPECT_EQ(announced, 1);
}

// A write that started finishes after its page let go of the model, and the edit made meanwhile is written
// right after it (run under the sanitizer preset: a write touching a freed model shows there).
TEST_F(ChatDetailViewModelTest, aClosedPageStillCompletesItsWrite)
{
    auto model = open(pageNote());
    // Watches the model without keeping it alive, so expired() tells when the last owner has let
    // go.
    std::weak_ptr<ChatDetailViewModel> watch = model;
    Gate write = holdNextWrite();
    typeTitle(*model, u"Started"_s);
    advance(600ms);
    ASSERT_TRUE(write.isWaiting());
    // Its delay runs out behind the held write, so the running save already owes this title and
    // writes it next. The text set below has not waited out its 700 ms when the page closes and is
    // dropped.
    typeTitle(*model, u"Typed meanwhile"_s);
    advance(600ms);
    model->setBodyMarkdown(u"Body typed meanwhile"_s);
    model->autosave().scheduleBodySave();
    model.reset();
    EXPECT_FALSE(watch.expired()) << "the write holds its model";

    write.release();
    // Waits for the loop and not for the clock: both title writes are already due, so no further
    // time has to pass.
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); })) << "released once its writes ended";
    EXPECT_EQ(writtenTitles(), (QStringList{u"Started"_s, u"Typed meanwhile"_s}));
    // Goes well past the moment when the text's delay would have ended, which would show a timer
    // that outlived its page.
    advance(5s);
    EXPECT_TRUE(writtenTexts().isEmpty()) << "a debounce that had not fired ends with its page";
}

} // namespace
} // namespace quorvel::test
