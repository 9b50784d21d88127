/*
 * Exercises the draft of notes, images, links and documents collected around a meeting, and the
 * metadata seed built from it. Images and documents are added under an id first and later marked
 * uploaded or failed by that id; links are complete as soon as they are added. Removal hands back
 * stored paths, and the seed takes in just the items whose upload finished.
 */
#include "meetings/MeetingCompanionDraft.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// One fixed timestamp for the whole suite, so seeds can be compared by exact value.
const QString kDraftAt = QStringLiteral("2026-03-01T10:00:00.000Z");

TEST(MeetingCompanionDraftTest, ImageLimitCountsEveryStateAndRemovalReturnsOnlyStoredPaths)
{
    MeetingCompanionDraft draft;
    QList<QUuid> ids;
    for (int i = 0; i < 5; ++i) {
        ids.append(QUuid::createUuid());
        ASSERT_TRUE(draft.addImage(ids.last()));
    }
    // The five images are now one failed, one uploaded and three pending. A sixth is refused, so
    // failed and pending images take up slots too.
    draft.markImageFailed(ids[0]);
    draft.markImageUploaded(ids[2], QStringLiteral("u/img2.jpg"), kDraftAt);
    // Comparing with a full copy shows that a refused add leaves the draft untouched, not merely
    // the same size.
    const auto full = draft;
    EXPECT_FALSE(draft.addImage(QUuid::createUuid()));
    EXPECT_EQ(draft, full);

    // A failed image later uploaded ends uploaded; unknown ids change nothing.
    draft.markImageUploaded(ids[0], QStringLiteral("u/img0.jpg"), kDraftAt);
    draft.markImageFailed(QUuid::createUuid());
    EXPECT_EQ(draft.firstImagePath(), QStringLiteral("u/img0.jpg"));

    EXPECT_EQ(draft.removeImage(ids[1]), std::nullopt); // pending: nothing stored
    EXPECT_EQ(draft.images.size(), 4);
    EXPECT_EQ(draft.removeImage(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(draft.images.size(), 4);
    // An uploaded image gives back its path, so the caller learns which stored file is left
    // behind. Two removals bring the count from five to three, which makes room for the add below.
    EXPECT_EQ(draft.removeImage(ids[2]), QStringLiteral("u/img2.jpg"));
    EXPECT_TRUE(draft.addImage(QUuid::createUuid()));
}

TEST(MeetingCompanionDraftTest, FirstImagePathSkipsUnstoredImagesAndNeedsNoUploadTime)
{
    MeetingCompanionDraft draft;
    const QUuid pending = QUuid::createUuid(), failed = QUuid::createUuid(), stored = QUuid::createUuid();
    draft.addImage(pending);
    draft.addImage(failed);
    draft.addImage(stored);
    EXPECT_EQ(draft.firstImagePath(), std::nullopt);
    draft.markImageFailed(failed);
    // The state is set directly because markImageUploaded() takes a time. The path must be found
    // without one, and past a pending and a failed image that come earlier in the list.
    draft.images[2].state = MeetingCompanionDraft::Uploaded{QStringLiteral("u/third.jpg")};
    EXPECT_EQ(draft.firstImagePath(), QStringLiteral("u/third.jpg"));
}

TEST(MeetingCompanionDraftTest, LinkRule)
{
    const struct
    {
        const char *text;
        bool accepted;
        const char *stored;
    } cases[] = {
        {"  https://example.com/a \n", true, "https://example.com/a"},
        {"HTTPS://Example.com/Path", true, "HTTPS://Example.com/Path"},
        {"http://example.com", true, "http://example.com"},
        {"ftp://example.com/file", false, ""},
        {"example.com/page", false, ""},
        {"https://", false, ""},
        {"not a link", false, ""},
    };
    for (const auto &c : cases) {
        MeetingCompanionDraft draft;
        EXPECT_EQ(draft.addLink(QString::fromUtf8(c.text), std::nullopt, kDraftAt), c.accepted) << c.text;
        // value(0) gives a default link when the list is empty, so a wrongly refused case fails
        // the comparison instead of reading out of range.
        if (c.accepted)
            EXPECT_EQ(draft.links.value(0).url, QString::fromUtf8(c.stored));
        else
            EXPECT_TRUE(draft.links.isEmpty());
    }
}

TEST(MeetingCompanionDraftTest, LinksAreUniqueByExactTextAndLimitedBeforeTheTextIsRead)
{
    MeetingCompanionDraft draft;
    EXPECT_TRUE(draft.addLink(QStringLiteral("https://example.com/a"), QStringLiteral("  "), kDraftAt));
    EXPECT_EQ(draft.links[0].title, std::nullopt);
    // Trimming happens before the duplicate check, so the leading space does not make this a new
    // link. The capital A in the next one does, because the comparison is by exact text.
    EXPECT_FALSE(draft.addLink(QStringLiteral(" https://example.com/a"), std::nullopt, kDraftAt));
    EXPECT_TRUE(draft.addLink(QStringLiteral("https://example.com/A"), QStringLiteral(" Agenda "), kDraftAt));
    EXPECT_EQ(draft.links[1].title, QStringLiteral("Agenda"));
    EXPECT_TRUE(draft.addLink(QStringLiteral("https://example.com/b"), std::nullopt, kDraftAt));
    // a, A and b fill the three slots, so even a valid new link is refused.
    EXPECT_FALSE(draft.addLink(QStringLiteral("https://example.com/c"), std::nullopt, kDraftAt));
    EXPECT_FALSE(draft.addLink(QStringLiteral("ftp://x"), std::nullopt, kDraftAt));

    draft.removeLink(draft.links[0].id);
    EXPECT_EQ(draft.links.size(), 2);
}

TEST(MeetingCompanionDraftTest, DocumentsHoldThreeAndRemovalReturnsBothStoredPaths)
{
    MeetingCompanionDraft draft;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    // The three documents share a name and type and are all accepted, since only their ids tell
    // them apart.
    for (const QUuid &id : {a, b, c})
        ASSERT_TRUE(draft.addDocument(id, QStringLiteral("Report.PDF"), QStringLiteral("application/pdf"), 10, 4,
                                      kDraftAt));
    EXPECT_FALSE(draft.addDocument(QUuid::createUuid(), QStringLiteral("x.txt"), QStringLiteral("text/plain"), 1, 1,
                                   kDraftAt));

    draft.markDocumentUploaded(a, QStringLiteral("u/a.pdf"), QStringLiteral("u/a.txt"));
    // Marking again replaces both paths rather than merging them, so a missing text path erases
    // the earlier one.
    draft.markDocumentUploaded(a, QStringLiteral("u/a.pdf"), std::nullopt); // clears the text path
    EXPECT_EQ(draft.documents[0].textPath, std::nullopt);
    draft.markDocumentUploaded(b, QStringLiteral("u/b.pdf"), QStringLiteral("u/b.txt"));
    draft.markDocumentFailed(c);

    EXPECT_EQ(draft.removeDocument(c), std::nullopt);
    // The pair holds the document path first and the text path second; a caller that cleans up
    // storage needs both. The failed document above had neither, so its removal returned nothing.
    const auto removed = draft.removeDocument(b);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->first, QStringLiteral("u/b.pdf"));
    EXPECT_EQ(removed->second, QStringLiteral("u/b.txt"));
    EXPECT_EQ(draft.documents.size(), 1);
}

TEST(MeetingCompanionDraftTest, SeedHoldsOnlyStoredItemsAndLeavesEmptyListsOut)
{
    const MeetingCaptureContext context{QStringLiteral("Standup"), QStringLiteral("https://meet.example/x"),
                                        std::nullopt, std::nullopt};
    MeetingCompanionDraft draft;
    draft.noteText = QStringLiteral("  \n ");
    // A note of nothing but whitespace counts as no note. With no attachments either, the seed
    // must equal the one the context builds by itself, which holds only if empty lists are left
    // unset.
    EXPECT_EQ(draft.metadataSeed(context, 60), context.metadataSeed(60));

    draft.noteText = QStringLiteral("  decisions \n");
    draft.addLink(QStringLiteral("https://example.com"), std::nullopt, kDraftAt);
    const QUuid timed = QUuid::createUuid(), untimed = QUuid::createUuid(), pending = QUuid::createUuid();
    draft.addImage(pending);
    draft.addImage(untimed);
    // Index 1 is the untimed image, as pending was added first. It has a path but no upload time,
    // so the seed drops it, although firstImagePath() would accept it.
    draft.images[1].state = MeetingCompanionDraft::Uploaded{QStringLiteral("u/untimed.jpg")};
    draft.addImage(timed);
    draft.markImageUploaded(timed, QStringLiteral("u/timed.jpg"), kDraftAt);
    const QUuid doc = QUuid::createUuid(), failedDoc = QUuid::createUuid();
    draft.addDocument(doc, QStringLiteral("a.md"), QStringLiteral("text/markdown"), 20, 7, kDraftAt);
    draft.markDocumentUploaded(doc, QStringLiteral("u/a.md"), QStringLiteral("u/a.txt"));
    draft.addDocument(failedDoc, QStringLiteral("b.md"), QStringLiteral("text/markdown"), 20, 7, kDraftAt);
    draft.markDocumentFailed(failedDoc);

    // Of three images only the timed one remains, and of two documents only the uploaded one. The
    // note is trimmed to "decisions", and the meeting part must match what the context gives for
    // the same 90.5.
    const EntryMetadataSeed seed = draft.metadataSeed(context, 90.5);
    EXPECT_EQ(seed.meeting, context.metadataSeed(90.5).meeting);
    EXPECT_EQ(seed.captureNote, QStringLiteral("decisions"));
    EXPECT_EQ(seed.imageAttachments,
              (QList<EntryMetadataSeed::ImageAttachmentSeed>{{QStringLiteral("u/timed.jpg"), kDraftAt}}));
    EXPECT_EQ(seed.linkAttachments,
              (QList<EntryMetadataSeed::LinkAttachmentSeed>{{QStringLiteral("https://example.com"), std::nullopt, kDraftAt}}));
    EXPECT_EQ(seed.documentAttachments,
              (QList<EntryMetadataSeed::DocumentAttachmentSeed>{{QStringLiteral("u/a.md"), QStringLiteral("u/a.txt"),
                                                                QStringLiteral("a.md"), QStringLiteral("text/markdown"),
                                                                20, 7, kDraftAt}}));
}

} // namespace
} // namespace quorvel::test
