/*
 * Submits notes with photos and documents attached and checks the exact order of work against
 * scripted readers and a store that records its calls. Photos are read first, then uploaded, then
 * the note is inserted, and a last update adds the metadata and hands the note on as pending. The
 * failure tests break one step each and check what is undone: a failed reading leaves the store
 * untouched, a failed insert or update takes back what was already written, and a failed upload is
 * skipped. After a failure the composer keeps its attachments, so the user can submit again.
 */
#include "CaptureComposerFixture.h"

#include "ai/OpenAIError.h"
#include "backend/BackendError.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The JSON body carries a code and a message, and both reach the user: the insert test expects
// "23505" followed by the message text.
BackendError refusedWrite()
{
    return BackendError::fromHttpReply(
        409, R"({"code":"23505","details":null,"hint":null,"message":"duplicate key value violates unique constraint \"journal_entries_pkey\""})");
}

// The body is HTML, so there is no message to take from it and the error text falls back to the
// status number.
BackendError unavailable()
{
    return BackendError::fromHttpReply(503, "<html><body><h1>503 Service Temporarily Unavailable</h1></body></html>");
}

class AttachmentNoteSaveTest : public CaptureComposerTest
{
protected:
    AttachmentNoteSaveTest()
    {
        QObject::connect(&composer, &CaptureComposer::progressLabelChanged, &composer,
                         [this] { progress.append(composer.progressLabel().value_or(u"<none>"_s)); });
        entries.onCall = [this](const QString &requirement) {
            // Only these two calls are checked for the label. The user lookup, for one, comes
            // before any label is shown, so checking each call would fail on a correct submission.
            if (requirement != u"uploadImageAttachment" && requirement != u"insertEntry")
                return;
            EXPECT_TRUE(composer.isSubmitting()) << requirement.toStdString();
            EXPECT_EQ(composer.progressLabel(), std::optional(u"Saving…"_s)) << requirement.toStdString();
        };
    }

    void addPhotos(int count)
    {
        for (int index = 1; index <= count; ++index)
            ASSERT_TRUE(composer.addPhoto(jpeg(index), u"IMG_%1.jpg"_s.arg(index)));
    }

    // Leaves out the user lookups, so the expected lists hold just the calls that touch files and
    // entries and don't depend on how often the user is asked for.
    QStringList storeCalls() const
    {
        QStringList calls = entries.calls;
        calls.removeAll(u"currentUserId"_s);
        return calls;
    }

    Json onlyUpdate() const
    {
        // ASSERT macros return without a value and can't be used in a function that returns one.
        // The check therefore doesn't stop here, and the line below must guard against taking the
        // first item of an empty list.
        EXPECT_EQ(entries.entryUpdates.size(), 1);
        return entries.entryUpdates.isEmpty() ? Json() : entries.entryUpdates.first().second;
    }

    QStringList progress;
};

TEST_F(AttachmentNoteSaveTest, PhotosAreReadInTurnThenTheNoteIsSavedForProcessing)
{
    // Answers are handed out in reading order. The blanks around Milk are there to show that each
    // text is trimmed before it goes into the note.
    images.answers = {{u"  Milk\n"_s, nullptr, {}}, {u"Bread"_s, nullptr, {}}, {u"Eggs"_s, nullptr, {}}};
    addPhotos(1);
    // The document is added between photo 1 and photo 2 on purpose: it must keep that place in the
    // note's text, yet it doesn't count in "photo 1 of 3".
    documents.texts.insert(u"list.txt"_s, u"Butter"_s);
    ASSERT_TRUE(addDocument(file(u"list.txt"_s)));
    ASSERT_TRUE(composer.addPhoto(jpeg(2), u"IMG_2.jpg"_s));
    ASSERT_TRUE(composer.addPhoto(jpeg(3), u"IMG_3.jpg"_s));
    composer.setText(u"  shopping  "_s);

    const std::optional<CaptureResult> result = submit();

    EXPECT_EQ(progress, (QStringList{u"Reading photo 1 of 3…"_s, u"Reading photo 2 of 3…"_s,
                                     u"Reading photo 3 of 3…"_s, u"Saving…"_s, u"<none>"_s}));
    EXPECT_EQ(images.read, (QList<QByteArray>{jpeg(1), jpeg(2), jpeg(3)}));
    ASSERT_EQ(entries.entries.size(), 1);
    const JournalEntry saved = entries.entries.begin().value();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, CaptureResult::processingNote(saved.id, 4));
    // The typed text is absent here. It goes into the metadata as capture_note, trimmed to
    // "shopping", so the content holds nothing but what came from the attachments.
    EXPECT_EQ(saved.rawContent, u"📸 From IMG_1.jpg:\nMilk\n\n📄 From list.txt:\nButter\n\n"
                                u"📸 From IMG_2.jpg:\nBread\n\n📸 From IMG_3.jpg:\nEggs"_s);
    // The insert stores the note as processing, and the later update sets it to pending. Between
    // the two calls the photo paths aren't on the note yet.
    EXPECT_EQ(saved.processingStatus, ProcessingStatus::processing);
    EXPECT_EQ(saved.sourceType, EntrySourceType::text);
    EXPECT_EQ(saved.title, std::nullopt);
    EXPECT_EQ(saved.userId, lowerText(userId));
    EXPECT_EQ(storeCalls(), (QStringList{u"uploadImageAttachment"_s, u"uploadImageAttachment"_s,
                                         u"uploadImageAttachment"_s, u"insertEntry"_s, u"updateEntry"_s}));

    const QStringList paths = entries.files.keys();
    ASSERT_EQ(paths.size(), 3);
    // Uploads are listed in upload order, which the store's sorted keys do not keep: read them from the write.
    const Json update = onlyUpdate();
    const Json listed = update["metadata"]["image_attachments"];
    ASSERT_EQ(listed.size(), 3u);
    Json expected = Json::object();
    Json metadata = Json::object();
    metadata["user_id"] = lowerText(userId).toStdString();
    metadata["capture_note"] = "shopping";
    metadata["image_attachments"] = Json::array();
    // The paths are copied from the write itself, so this comparison fixes the shape and the
    // times. That the first path names a file really stored is checked separately below.
    for (const Json &image : listed)
        metadata["image_attachments"].push_back(Json{{"path", image["path"]}, {"uploaded_at", "2026-01-05T09:00:07Z"}});
    expected["metadata"] = metadata;
    expected["processing_status"] = "pending";
    expected["updated_at"] = "2026-01-05T09:00:07Z";
    expected["source_image_url"] = listed[0]["path"];
    // Comparing the whole object also catches a key that should not be there, which checks of
    // single keys would miss.
    EXPECT_EQ(update.dump(), expected.dump());
    EXPECT_TRUE(paths.contains(QString::fromStdString(listed[0]["path"].get<std::string>())));
    EXPECT_EQ(entries.entryUpdates.first().first, saved.id);

    EXPECT_EQ(composer.text(), QString());
    EXPECT_TRUE(composer.attachments().isEmpty());
    EXPECT_EQ(composer.mode(), CaptureMode::note);
    EXPECT_FALSE(composer.isSubmitting());
}

TEST_F(AttachmentNoteSaveTest, OnePhotoReadsWithoutACount)
{
    addPhotos(1);
    ASSERT_TRUE(submit());
    EXPECT_EQ(progress, (QStringList{u"Reading photo…"_s, u"Saving…"_s, u"<none>"_s}));
}

// The limit is 100000 characters per document: 100001 are cut to 100000 and followed by the
// truncation mark, while exactly 100000 pass unmarked. With no photo and no typed text, the update
// has no image keys and no capture_note.
TEST_F(AttachmentNoteSaveTest, DocumentsAloneWriteNoImagesAndTheNoteOnlyWhenTyped)
{
    documents.texts.insert(u"long.md"_s, QString(100001, u'a'));
    documents.texts.insert(u"exact.md"_s, QString(100000, u'b'));
    ASSERT_TRUE(addDocument(file(u"long.md"_s)));
    ASSERT_TRUE(addDocument(file(u"exact.md"_s)));
    const std::optional<CaptureResult> result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->attachmentCount, 2);
    EXPECT_EQ(progress, (QStringList{u"Saving…"_s, u"<none>"_s}));
    EXPECT_TRUE(images.read.isEmpty());
    EXPECT_EQ(entries.entries.begin()->rawContent,
              u"📄 From long.md:\n"_s + QString(100000, u'a') + u"\n\n[document truncated]\n\n📄 From exact.md:\n"_s
                  + QString(100000, u'b'));
    const Json update = onlyUpdate();
    EXPECT_EQ(update.dump(), (Json{{"metadata", Json{{"user_id", lowerText(userId).toStdString()}}},
                                   {"processing_status", "pending"},
                                   {"updated_at", "2026-01-05T09:00:07Z"}})
                                 .dump());
}

TEST_F(AttachmentNoteSaveTest, AFailedReadingStoresNothing)
{
    struct Case
    {
        const char *name;
        // What the reader gives for the second photo: either a text or an exception. The first
        // photo succeeds each time, so the failure comes when one text is already in hand.
        ScriptedImageReader::Answer second;
        QString line;
    };
    const QList<Case> cases = {
        {"rate limit", {{}, std::make_exception_ptr(OpenAIError::rateLimitExceeded()), {}},
         u"Couldn't read IMG_2.jpg: the AI service is busy, try again in a minute"_s},
        {"blank text", {u" \n "_s, nullptr, {}}, u"Couldn't read IMG_2.jpg: the model returned nothing"_s},
        {"proxy error", {{}, std::make_exception_ptr(OpenAIError::apiError(uR"({"error":{"message":"Model overloaded"}})"_s)), {}},
         u"Couldn't read IMG_2.jpg: Model overloaded"_s},
    };
    addPhotos(3);
    composer.setText(u"receipts"_s);
    const QList<CaptureAttachment> held = composer.attachments();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers are set anew in each round because a new submission starts again from the
        // first photo and keeps no text from the failed one.
        images.answers = {{u"first"_s, nullptr, {}}, c.second};
        EXPECT_EQ(submit(), std::nullopt);
        EXPECT_EQ(error(), c.line);
        // An upload here would mean that storing had begun before all the photos were read, and
        // the files would be left without a note.
        EXPECT_TRUE(storeCalls().isEmpty());
        EXPECT_EQ(composer.attachments(), held);
        EXPECT_EQ(composer.text(), u"receipts"_s);
        EXPECT_EQ(composer.progressLabel(), std::nullopt);
        EXPECT_FALSE(composer.isSubmitting());
    }
}

TEST_F(AttachmentNoteSaveTest, AFailedInsertRemovesTheUploadedPhotos)
{
    addPhotos(2);
    // Uploads come before the insert, so both files already exist when it is refused and have to
    // be removed one by one.
    entries.failNextCallOf.insert(u"insertEntry"_s, std::make_exception_ptr(refusedWrite()));
    EXPECT_EQ(submit(), std::nullopt);
    EXPECT_EQ(storeCalls(), (QStringList{u"uploadImageAttachment"_s, u"uploadImageAttachment"_s, u"insertEntry"_s,
                                         u"removeStorageFile"_s, u"removeStorageFile"_s}));
    EXPECT_TRUE(entries.files.isEmpty());
    EXPECT_EQ(error(), u"Couldn't save the note: 23505 duplicate key value violates unique constraint "
                       u"\"journal_entries_pkey\""_s);
    EXPECT_EQ(composer.attachments().size(), 2);
}

// The note goes first and the files after it, so no stored note is left pointing at removed photos
// when the deletion works. If the deletion fails too, the files are still removed, and the user
// reads about the failed update, not about the clean-up.
TEST_F(AttachmentNoteSaveTest, AFailedUpdateDeletesTheNoteThenRemovesThePhotos)
{
    for (const bool deletionFails : {false, true}) {
        SCOPED_TRACE(deletionFails ? "deletion fails too" : "deletion works");
        entries.calls.clear();
        const QList<CaptureAttachment> earlier = composer.attachments();
        // The failed first round leaves its two photos in the composer; without this the second
        // round would submit four. The loop runs over a copy, since each removal changes the
        // composer's own list.
        for (const CaptureAttachment &attachment : earlier)
            composer.removeAttachment(attachment.id);
        addPhotos(2);
        entries.failNextCallOf.insert(u"updateEntry"_s, std::make_exception_ptr(unavailable()));
        if (deletionFails)
            entries.failNextCallOf.insert(u"deleteEntry"_s, std::make_exception_ptr(unavailable()));
        EXPECT_EQ(submit(), std::nullopt);
        EXPECT_EQ(storeCalls(), (QStringList{u"uploadImageAttachment"_s, u"uploadImageAttachment"_s,
                                             u"insertEntry"_s, u"updateEntry"_s, u"deleteEntry"_s,
                                             u"removeStorageFile"_s, u"removeStorageFile"_s}));
        EXPECT_TRUE(entries.files.isEmpty());
        EXPECT_EQ(error(), u"Couldn't save the note: The server answered with status 503"_s);
        EXPECT_EQ(composer.attachments().size(), 2);
    }
}

TEST_F(AttachmentNoteSaveTest, ASkippedUploadKeepsThePhotoTextOnly)
{
    addPhotos(2);
    ASSERT_TRUE(addDocument(file(u"plan.md"_s)));
    // Fails one call, which is the upload of the first photo. The second upload works, so its path
    // is both the sole entry in image_attachments and the source_image_url.
    entries.failNextCallOf.insert(u"uploadImageAttachment"_s, std::make_exception_ptr(unavailable()));
    const std::optional<CaptureResult> result = submit();
    ASSERT_TRUE(result);
    // Counts what was attached, two photos and one document, not what was stored: the skipped
    // photo still gave its text to the note.
    EXPECT_EQ(result->attachmentCount, 3);
    ASSERT_EQ(entries.files.size(), 1);
    const QString secondPath = entries.files.firstKey();
    const Json update = onlyUpdate();
    EXPECT_EQ(update["source_image_url"], secondPath.toStdString());
    ASSERT_EQ(update["metadata"]["image_attachments"].size(), 1u);
    EXPECT_EQ(update["metadata"]["image_attachments"][0]["path"], secondPath.toStdString());
    EXPECT_TRUE(entries.entries.begin()->rawContent.startsWith(u"📸 From IMG_1.jpg:\ntext\n\n📸 From IMG_2.jpg"_s));
    EXPECT_FALSE(update["metadata"].contains("capture_note"));
}

TEST_F(AttachmentNoteSaveTest, NothingStartsWithoutAUserOrAPhotoReader)
{
    addPhotos(1);
    entries.userId.reset();
    EXPECT_EQ(submit(), std::nullopt);
    EXPECT_EQ(error(), u"Sign in to capture."_s);
    // No label was ever shown, so the missing user is noticed before any photo is read.
    EXPECT_TRUE(progress.isEmpty());

    entries.userId = userId;
    CaptureComposer blind({.entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr,
                           .documentReader = documents, .clock = clock, .uuids = uuids});
    ASSERT_TRUE(blind.addPhoto(jpeg(1), u"IMG_1.jpg"_s));
    EXPECT_EQ(runTask(blind.submit()), std::nullopt);
    EXPECT_EQ(blind.errorMessage(), std::optional(u"Image reading isn't available right now."_s));
    // Both composers share this store, so the list covers the two refused submissions together.
    EXPECT_TRUE(storeCalls().isEmpty());
}

} // namespace
} // namespace quorvel::test
