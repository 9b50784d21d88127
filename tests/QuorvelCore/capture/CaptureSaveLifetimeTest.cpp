/*
 * Checks that a save already under way completes after its composer is destroyed. A gate holds the
 * store's next insert, so a test can submit, destroy the card while the save is suspended, then
 * open the gate and run the task to its end. The task must return no result, while the entry, its
 * single update and the uploaded photos must all be in place. The collaborators come from the
 * fixture, which outlives the card.
 */
#include "CaptureComposerFixture.h"

#include "support/Json.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A named coroutine, not a capturing lambda: its gate stays valid while it waits.
QCoro::Task<> waitAt(Gate gate)
{
    co_await gate;
}

// A save the user started finishes when the card that started it is closed meanwhile (run these under
// the sanitizer preset: a save working on a freed composer or saver shows there).
class CaptureSaveLifetimeTest : public CaptureComposerTest
{
protected:
    // The hook holds a copy of the gate while the tests ask and release the member, so copies of a
    // Gate have to share one state.
    CaptureSaveLifetimeTest() { entries.holdNextInsert = [gate = insert] { return waitAt(gate); }; }

    // The caller owns the card alone, so reset() really destroys it in the middle of a save.
    std::unique_ptr<CaptureComposer> openCard()
    {
        return std::make_unique<CaptureComposer>(CaptureComposer::Collaborators{
            .entryStore = entries, .taskStore = tasks, .imageTextExtractor = &images, .documentReader = documents,
            .clock = clock, .uuids = uuids});
    }

    Json onlyUpdateOf(const QUuid &entryId) const
    {
        EXPECT_EQ(entries.entryUpdates.size(), 1);
        // A failed EXPECT does not stop the function, so the empty list is caught here before
        // first() is called on it.
        if (entries.entryUpdates.isEmpty())
            return Json();
        EXPECT_EQ(entries.entryUpdates.first().first, entryId);
        return entries.entryUpdates.first().second;
    }

    Gate insert;
};

TEST_F(CaptureSaveLifetimeTest, ALinkSaveFinishesAfterTheCardIsClosed)
{
    std::unique_ptr<CaptureComposer> card = openCard();
    ASSERT_TRUE(card->holdLink(QUrl(u"https://example.com/long-read"_s)));
    card->setText(u"for the weekend"_s);
    // A QCoro task starts running at the call, so the save has already reached the held insert
    // when the next line asks.
    QCoro::Task<std::optional<CaptureResult>> running = card->submit();
    ASSERT_TRUE(insert.isWaiting());

    card.reset(); // closed while "Saving…" shows
    insert.release();

    EXPECT_EQ(runTask(std::move(running)), std::nullopt) << "no card is left to show a result";
    ASSERT_EQ(entries.entries.size(), 1);
    Json columns = onlyUpdateOf(entries.entries.begin().key());
    EXPECT_EQ(columns["processing_status"], "pending");
    EXPECT_EQ(columns["metadata"]["shared_url"], "https://example.com/long-read");
    EXPECT_EQ(columns["metadata"]["user_instructions"], "for the weekend");
    EXPECT_FALSE(entries.calls.contains(u"deleteEntry"_s));
}

TEST_F(CaptureSaveLifetimeTest, AnAttachmentNoteIsFinishedAfterTheCardIsClosed)
{
    std::unique_ptr<CaptureComposer> card = openCard();
    ASSERT_TRUE(card->addPhoto(jpeg(1), u"IMG_1.jpg"_s));
    ASSERT_TRUE(card->addPhoto(jpeg(2), u"IMG_2.jpg"_s));
    card->setText(u"receipts"_s);
    QCoro::Task<std::optional<CaptureResult>> running = card->submit();
    ASSERT_TRUE(insert.isWaiting()) << "photos read and uploaded, the note's insert on its way";

    // Has to come before the release; the other way round the save could finish with the card
    // still alive and the test would show nothing.
    card.reset();
    insert.release();

    EXPECT_EQ(runTask(std::move(running)), std::nullopt);
    ASSERT_EQ(entries.entries.size(), 1);
    const JournalEntry saved = entries.entries.begin().value();
    // The content is built from the photos' texts in the order they were added; the typed text
    // goes to capture_note instead.
    EXPECT_EQ(saved.rawContent, u"📸 From IMG_1.jpg:\ntext\n\n📸 From IMG_2.jpg:\ntext"_s);
    Json columns = onlyUpdateOf(saved.id);
    EXPECT_EQ(columns["processing_status"], "pending") << "handed to the backend, not left processing";
    EXPECT_EQ(columns["metadata"]["user_id"], lowerText(userId).toStdString());
    EXPECT_EQ(columns["metadata"]["capture_note"], "receipts");

    const QStringList uploaded = entries.files.keys();
    ASSERT_EQ(uploaded.size(), 2);
    Json images = columns["metadata"]["image_attachments"];
    ASSERT_EQ(images.size(), 2u);
    QStringList referenced;
    for (const Json &image : images)
        referenced.append(QString::fromStdString(image["path"].get<std::string>()));
    // The order of the attachments need not be that of the storage paths, so the list is sorted
    // before it is compared with the store's keys.
    std::sort(referenced.begin(), referenced.end());
    EXPECT_EQ(referenced, uploaded) << "every uploaded photo belongs to the note";
    EXPECT_TRUE(uploaded.contains(QString::fromStdString(columns["source_image_url"].get<std::string>())));
    EXPECT_FALSE(entries.calls.contains(u"deleteEntry"_s));
    // Removing a file or the entry would mean that the save took the closed card for a failure.
    EXPECT_FALSE(entries.calls.contains(u"removeStorageFile"_s));
}

} // namespace
} // namespace quorvel::test
