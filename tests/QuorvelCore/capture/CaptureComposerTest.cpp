/*
 * Checks the composer's rules against the fixture's doubles: what may be held together, which
 * result each mode gives, and what stays in the box after a refusal. A typical test sets the mode,
 * text or attachments, submits, and then compares the result, the error line and the stored rows.
 * An empty result means the submit did not go through. Steps within one test build on each other,
 * since the composer keeps its mode, text, attachments and message between calls.
 */
#include "CaptureComposerFixture.h"

#include "backend/BackendError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The limits and refusals are compared word for word, so a change of wording in the composer has
// to be made here too.
const QString photoLimit = u"Up to 5 photos per note."_s;
const QString fileLimit = u"Up to 3 files per note."_s;
const QString linkHeld = u"A link is saved on its own. Send it or remove it first."_s;
const QString filesHeld = u"A link is saved on its own. Send the files first, or remove them."_s;

// A 409 reply carrying Postgres code 23505, a unique violation. Notes and tasks both get this same
// error and word it differently, so the constraint named here only shows up in the task's line.
BackendError duplicateKey()
{
    return BackendError::fromHttpReply(
        409, R"({"code":"23505","details":null,"hint":null,"message":"duplicate key value violates unique constraint \"journal_tasks_pkey\""})");
}

TEST(CaptureModeTest, TextsAndExactRawValues)
{
    EXPECT_EQ(CaptureModes::allCases(), (QList<CaptureMode>{CaptureMode::note, CaptureMode::task, CaptureMode::ask}));
    EXPECT_EQ(CaptureModes::placeholder(CaptureMode::ask), u"Ask your dodor anything…"_s);
    EXPECT_EQ(CaptureModes::label(CaptureMode::task), u"Task"_s);
    EXPECT_EQ(CaptureModes::symbol(CaptureMode::note), u"square.and.pencil"_s);
    EXPECT_EQ(CaptureModes::parse(u"task"), CaptureMode::task);
    // Parsing is exact: a capital letter or a leading space already gives an empty optional.
    EXPECT_FALSE(CaptureModes::parse(u"Note"));
    EXPECT_FALSE(CaptureModes::parse(u" note"));
}

TEST(CaptureAttachmentTest, EqualityCoversIdAndPayload)
{
    const QUuid first = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
    const QUuid second = QUuid::fromString(u"00000000-0000-4000-8000-000000000002"_s);
    EXPECT_EQ(CaptureAttachment::image(first, u"a.jpg"_s, "x"), CaptureAttachment::image(first, u"a.jpg"_s, "x"));
    EXPECT_NE(CaptureAttachment::image(first, u"a.jpg"_s, "x"), CaptureAttachment::image(second, u"a.jpg"_s, "x"));
    // Id, name and empty payload agree here, so only the kind of attachment can make the two
    // differ.
    EXPECT_NE(CaptureAttachment::image(first, u"a"_s, {}), CaptureAttachment::document(first, u"a"_s, {}));
}

// Photos and files are counted apart: with all five photos held, three files still go in, which
// makes eight attachments. A refused one is not added.
TEST_F(CaptureComposerTest, PhotosAndDocumentsHaveTheirOwnLimits)
{
    for (int index = 1; index <= 5; ++index)
        ASSERT_TRUE(composer.addPhoto(jpeg(index), u"IMG_%1.jpg"_s.arg(index)));
    EXPECT_FALSE(composer.addPhoto(jpeg(6), u"IMG_6.jpg"_s));
    EXPECT_EQ(error(), photoLimit);
    // An empty photo is unreadable before it counts against the limit.
    EXPECT_FALSE(composer.addPhoto({}, u"blank.jpg"_s));
    EXPECT_EQ(error(), u"Couldn't open blank.jpg as an image."_s);

    for (int index = 1; index <= 3; ++index)
        ASSERT_TRUE(addDocument(file(u"plan-%1.md"_s.arg(index))));
    // The message about blank.jpg is gone: a successful add clears the earlier error.
    EXPECT_EQ(composer.errorMessage(), std::nullopt);
    EXPECT_FALSE(addDocument(file(u"plan-4.md"_s)));
    EXPECT_EQ(error(), fileLimit);
    ASSERT_EQ(composer.attachments().size(), 8);
    // The fake reader returned "  text of plan-3.md" with a newline after it; the attachment keeps
    // the trimmed text.
    EXPECT_EQ(composer.attachments().last().documentText, u"text of plan-3.md"_s);
    EXPECT_EQ(composer.attachments().last().name, u"plan-3.md"_s);

    // Removing the first photo clears the file limit message and frees a photo slot, so IMG_7 goes
    // in as the fifth photo held.
    composer.removeAttachment(composer.attachments().first().id);
    EXPECT_EQ(composer.attachments().size(), 7);
    EXPECT_EQ(composer.errorMessage(), std::nullopt);
    EXPECT_TRUE(composer.addPhoto(jpeg(7), u"IMG_7.jpg"_s));
}

TEST_F(CaptureComposerTest, DocumentsAreCheckedByExtensionAndText)
{
    composer.setMode(CaptureMode::ask);
    // The upper-case extension still matches "pdf", and accepting the file moves the composer from
    // ask to note.
    EXPECT_TRUE(addDocument(file(u"Notes.PDF"_s)));
    EXPECT_EQ(composer.mode(), CaptureMode::note);

    EXPECT_FALSE(addDocument(file(u"Notes.PAGES"_s)));
    // The supported extensions come as an unordered QSet, so the composer has to sort them for
    // this line to be stable. The file name keeps the case it was given.
    EXPECT_EQ(error(), u"Can't read Notes.PAGES. Supported files: csv, docx, md, pdf, rtf, txt."_s);

    // Text made only of whitespace counts as no text, so a file that was read without an error can
    // still be refused.
    documents.texts.insert(u"scan.pdf"_s, u" \n\t"_s);
    EXPECT_FALSE(addDocument(file(u"scan.pdf"_s)));
    EXPECT_EQ(error(), u"scan.pdf has no text to pull out \u2014 a scanned PDF needs OCR first."_s);

    // The reader's exception does not escape addDocument: it turns into false, and its own text
    // becomes the error line.
    documents.failures.insert(u"broken.docx"_s, std::make_exception_ptr(DocumentTextError(u"Couldn't read broken.docx."_s)));
    EXPECT_FALSE(addDocument(file(u"broken.docx"_s)));
    EXPECT_EQ(error(), u"Couldn't read broken.docx."_s);
    // Only Notes.PDF is held; none of the three refusals left an attachment behind.
    EXPECT_EQ(composer.attachments().size(), 1);
}

TEST_F(CaptureComposerTest, ALinkAndFilesAreNeverHeldTogether)
{
    ASSERT_TRUE(composer.addPhoto(jpeg(1), u"IMG_1.jpg"_s));
    // What is already held wins: the link is refused and the photo stays.
    EXPECT_FALSE(composer.holdLink(QUrl(u"https://example.com/read"_s)));
    EXPECT_EQ(error(), filesHeld);
    // Needed for the steps below: with the photo still held, the web link would be refused as
    // well.
    composer.removeAttachment(composer.attachments().first().id);

    composer.setErrorMessage(u"earlier"_s);
    EXPECT_FALSE(composer.holdLink(QUrl(u"mailto:ada@example.com"_s)));
    EXPECT_EQ(error(), u"earlier"_s); // not a web link: ignored without a message

    // Like a file, a held link brings the composer back to note, here from task.
    composer.setMode(CaptureMode::task);
    EXPECT_TRUE(composer.holdLink(QUrl(u"https://example.com/read"_s)));
    EXPECT_EQ(composer.mode(), CaptureMode::note);
    EXPECT_FALSE(composer.addPhoto(jpeg(1), u"IMG_1.jpg"_s));
    EXPECT_EQ(error(), linkHeld);
    EXPECT_FALSE(addDocument(file(u"plan.md"_s)));
    EXPECT_EQ(error(), linkHeld);
}

TEST_F(CaptureComposerTest, APastedLinkIsPulledOutOfTheText)
{
    // A link pasted with other words is text; so is any link in task mode.
    EXPECT_FALSE(composer.textDidChange(QString(), u"see https://example.com/other"_s));
    composer.setMode(CaptureMode::task);
    EXPECT_FALSE(composer.textDidChange(QString(), u"https://example.com/other"_s));
    EXPECT_EQ(composer.link(), std::nullopt);

    composer.setMode(CaptureMode::note);
    composer.setText(u"Read later"_s);
    const QString pasted = u"Read https://example.com/post later"_s;
    composer.setText(pasted);
    EXPECT_TRUE(composer.textDidChange(u"Read later"_s, pasted));
    EXPECT_EQ(composer.link(), QUrl(u"https://example.com/post"_s));
    EXPECT_EQ(composer.text(), u"Read later"_s);
}

// Releasing puts the link back into the text, which then reaches textDidChange like a paste.
// Unless the composer remembers the link it has just released, the link would be held again at
// once and could never stay in the text.
TEST_F(CaptureComposerTest, AReleasedLinkIsNotPulledBackByTheReleaseItself)
{
    ASSERT_TRUE(composer.holdLink(QUrl(u"https://example.com/post"_s)));
    // The text already ends in a space, and the release adds no second one: the result has a
    // single space before the link.
    composer.setText(u"Read later "_s);
    composer.releaseLink();
    EXPECT_EQ(composer.link(), std::nullopt);
    EXPECT_EQ(composer.text(), u"Read later https://example.com/post"_s);
    EXPECT_FALSE(composer.textDidChange(u"Read later"_s, composer.text()));
    EXPECT_EQ(composer.link(), std::nullopt);

    // The released link is consumed by that change: a later paste is pulled out again.
    EXPECT_TRUE(composer.textDidChange(u"Read later"_s, u"Read later https://example.com/post"_s));
    EXPECT_EQ(composer.link(), QUrl(u"https://example.com/post"_s));
}

TEST_F(CaptureComposerTest, AskHandsTheQuestionOnWithoutSaving)
{
    // The spy counts changes of the submitting state. A question is answered without entering that
    // state, so the count stays at zero.
    QSignalSpy submitting(&composer, &CaptureComposer::isSubmittingChanged);
    composer.setMode(CaptureMode::ask);
    composer.setText(u"  What did I promise Ada?\n"_s);
    EXPECT_EQ(submit(), CaptureResult::ask(u"What did I promise Ada?"_s));
    // The box is emptied although nothing was stored, because the trimmed question travels on in
    // the result.
    EXPECT_EQ(composer.text(), QString());
    EXPECT_EQ(submitting.count(), 0);
    EXPECT_TRUE(entries.calls.isEmpty());

    // Still in ask mode: whitespace alone is refused there too, with the same line about saving.
    composer.setText(u" \n\t"_s);
    EXPECT_EQ(submit(), std::nullopt);
    EXPECT_EQ(error(), u"Nothing to save yet."_s);
}

TEST_F(CaptureComposerTest, ATypedNoteIsSavedFinishedWithItsFirstLineAsTitle)
{
    // Only the outer spaces go. The inner line break stays in the content, and the part before it,
    // "Buy milk", becomes the title.
    composer.setText(u"  Buy milk\nand bread  "_s);
    const std::optional<CaptureResult> result = submit();
    ASSERT_TRUE(result);
    ASSERT_EQ(entries.entries.size(), 1);
    const JournalEntry saved = entries.entries.begin().value();
    EXPECT_EQ(*result, CaptureResult::note(saved.id, u"Buy milk"_s));
    EXPECT_EQ(saved.title, u"Buy milk"_s);
    EXPECT_EQ(saved.rawContent, u"Buy milk\nand bread"_s);
    EXPECT_EQ(saved.allRawContent, QStringList{u"Buy milk\nand bread"_s});
    // A typed note is written as completed at once; a note with a photo comes back as
    // processingNote instead.
    EXPECT_EQ(saved.processingStatus, ProcessingStatus::completed);
    EXPECT_EQ(saved.sourceType, EntrySourceType::text);
    // The row holds the user id as lower-case text, although the fixture's constant is written
    // with capitals.
    EXPECT_EQ(saved.userId, lowerText(userId));
    EXPECT_EQ(composer.text(), QString());
    EXPECT_FALSE(composer.isSubmitting());
}

// Runs each mode through two failures, signed out and refused by the store. Every time the typed
// text must survive, so that it can be sent again, and the submitting state must end.
TEST_F(CaptureComposerTest, TypedSavesKeepTheTextWhenTheyFail)
{
    struct Case
    {
        const char *name;
        CaptureMode mode;
        bool signedIn;
        std::exception_ptr insertFailure;
        QString line;
    };
    const QList<Case> cases = {
        {"note signed out", CaptureMode::note, false, nullptr, u"Couldn't save the note: not signed in"_s},
        {"note refused", CaptureMode::note, true, std::make_exception_ptr(duplicateKey()),
         u"Couldn't save the note: the database refused the write"_s},
        {"task signed out", CaptureMode::task, false, nullptr, u"Sign in to capture."_s},
        {"task refused", CaptureMode::task, true, std::make_exception_ptr(duplicateKey()),
         u"Couldn't save the note: 23505 duplicate key value violates unique constraint \"journal_tasks_pkey\""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entries.userId = c.signedIn ? std::optional(userId) : std::nullopt;
        tasks.userId = entries.userId;
        // Only the store that this mode writes to is armed, and the other is reset, so a failure
        // cannot carry over into a later case.
        entries.failNext = c.mode == CaptureMode::note ? c.insertFailure : nullptr;
        tasks.failNext = c.mode == CaptureMode::task ? c.insertFailure : nullptr;
        composer.setMode(c.mode);
        composer.setText(u"Call the printer"_s);
        EXPECT_EQ(submit(), std::nullopt);
        EXPECT_EQ(error(), c.line);
        EXPECT_EQ(composer.text(), u"Call the printer"_s);
        EXPECT_FALSE(composer.isSubmitting());
    }
}

// The limit counts characters as a reader sees them, not code units. Each "e" with its accent
// takes two units, so 200 characters are 400 units; cutting at 200 units would keep only 100
// characters.
TEST_F(CaptureComposerTest, ATaskKeepsTwoHundredCharactersAndLandsOnTodaysList)
{
    QString text;
    for (int index = 0; index < 250; ++index)
        text += u"e\u0301"_s; // one character of two code units
    composer.setMode(CaptureMode::task);
    composer.setText(text);
    const std::optional<CaptureResult> result = submit();
    ASSERT_TRUE(result);
    ASSERT_EQ(tasks.tasks.size(), 1);
    const JournalTask task = tasks.tasks.first();
    EXPECT_EQ(graphemeCount(task.title), 200);
    // Comparing with the first 400 units also shows that the cut does not part a letter from its
    // accent.
    EXPECT_EQ(task.title, text.left(400));
    EXPECT_EQ(*result, CaptureResult::task(task.id, task.title));
    EXPECT_TRUE(task.addedToTodoList);
    EXPECT_FALSE(task.isCompleted);
    EXPECT_EQ(task.priority, TaskPriority::medium);
    EXPECT_EQ(task.entryId, std::nullopt);
    // A saved task leaves the mode alone, so the next line typed is a task again.
    EXPECT_EQ(composer.mode(), CaptureMode::task);
}

TEST_F(CaptureComposerTest, ATaskIsDueOnTheUsersOwnDay)
{
    struct Case
    {
        const char *zone;
        QDateTime now;
        QDate day;
    };
    // 08:00 in Sydney is still the previous day in UTC; 20:00 in Los Angeles is already the next.
    const QList<Case> cases = {
        {"Australia/Sydney", QDateTime(QDate(2026, 1, 5), QTime(21, 0), Qt::UTC), QDate(2026, 1, 6)},
        {"America/Los_Angeles", QDateTime(QDate(2026, 1, 6), QTime(4, 0), Qt::UTC), QDate(2026, 1, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        // The cases run forward in time, starting from the fixture's 09:00 on 5 January.
        clock.advanceTo(c.now);
        // The zone is handed over at construction, so each case builds its own composer over the
        // shared stores.
        CaptureComposer local({.entryStore = entries, .taskStore = tasks, .imageTextExtractor = &images,
                               .documentReader = documents, .clock = clock, .uuids = uuids,
                               .zone = QTimeZone(c.zone)});
        local.setMode(CaptureMode::task);
        local.setText(u"Water the plants"_s);
        ASSERT_TRUE(runTask(local.submit()));
        // The due date is the user's calendar day written as midnight UTC, not the moment of local
        // midnight. For Sydney, 21:00 UTC on 5 January is 08:00 on the 6th, so the task is stored
        // as 6 January 00:00 UTC.
        EXPECT_EQ(tasks.tasks.last().scheduledDate, QDateTime(c.day, QTime(0, 0), Qt::UTC));
    }
}

TEST_F(CaptureComposerTest, AHeldLinkIsSavedWhateverTheMode)
{
    ASSERT_TRUE(composer.holdLink(QUrl(u"https://example.com/post"_s)));
    // The mode is changed after the link is held, yet submit saves the link and does not treat the
    // words as a question.
    composer.setMode(CaptureMode::ask);
    composer.setText(u"why it matters"_s);
    const std::optional<CaptureResult> result = submit();
    ASSERT_TRUE(result);
    ASSERT_EQ(entries.entries.size(), 1);
    EXPECT_EQ(*result, CaptureResult::savedLink(entries.entries.begin().key(), QUrl(u"https://example.com/post"_s)));
    // The typed words come first, then a blank line, then the link on its own line.
    EXPECT_EQ(entries.entries.begin()->rawContent, u"why it matters\n\n🔗 **Link:** https://example.com/post"_s);
    EXPECT_EQ(composer.link(), std::nullopt);
    EXPECT_EQ(composer.text(), QString());

    // Signs out for the second half: the failed save must keep both the link and the words.
    entries.userId.reset();
    ASSERT_TRUE(composer.holdLink(QUrl(u"https://example.com/next"_s)));
    composer.setText(u"later"_s);
    EXPECT_EQ(submit(), std::nullopt);
    EXPECT_EQ(error(), u"Sign in to capture."_s);
    EXPECT_EQ(composer.link(), QUrl(u"https://example.com/next"_s));
    EXPECT_EQ(composer.text(), u"later"_s);
}

TEST_F(CaptureComposerTest, EditingIsRefusedSilentlyWhileASaveRuns)
{
    Gate reading;
    // The answer takes a copy of the gate, while the test watches and opens it through its own
    // one, so the copies have to share their state.
    images.answers = {{u"receipt"_s, nullptr, reading}};
    ASSERT_TRUE(composer.addPhoto(jpeg(1), u"IMG_1.jpg"_s));
    // Not wrapped in runTask, which would wait for a result that the closed gate holds back. The
    // call runs as far as the photo's read and returns with the save under way.
    QCoro::Task<std::optional<CaptureResult>> running = composer.submit();
    ASSERT_TRUE(reading.isWaiting());
    EXPECT_TRUE(composer.isSubmitting());
    EXPECT_FALSE(composer.canSubmit());

    // Cleared first, so that the empty message further down proves the refused calls set none.
    composer.setErrorMessage(std::nullopt);
    EXPECT_FALSE(composer.addPhoto(jpeg(2), u"IMG_2.jpg"_s));
    EXPECT_FALSE(addDocument(file(u"plan.md"_s)));
    EXPECT_FALSE(composer.holdLink(QUrl(u"https://example.com/post"_s)));
    composer.removeAttachment(composer.attachments().first().id);
    EXPECT_EQ(composer.attachments().size(), 1);
    EXPECT_EQ(composer.errorMessage(), std::nullopt);
    // A second submit during the save returns empty straight away and starts nothing of its own.
    EXPECT_EQ(runTask(composer.submit()), std::nullopt);

    // The gate has to open before the wait on the first submit, or that wait would not end.
    reading.release();
    const std::optional<CaptureResult> result = runTask(std::move(running));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, CaptureResult::Kind::processingNote);
    EXPECT_FALSE(composer.isSubmitting());
}

} // namespace
} // namespace quorvel::test
