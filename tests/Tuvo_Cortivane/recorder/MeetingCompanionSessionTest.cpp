/*
 * Exercises a meeting companion session end to end against a scripted backend: adding pictures,
 * documents and links, removing them, then finishing or discarding. A typical test scripts replies
 * for the exact paths it expects, runs an add, waits until the uploads settle, and compares the
 * draft with the recorded requests. Expected paths rest on numbered storage ids drawn in order,
 * one per upload attempt, so the numbers in a test follow the order of its adds and retries. Held
 * replies freeze an upload midway, and a clock moved by hand fixes the timestamps.
 */
#include "MeetingCompanionSession.h"

#include "SignedInGatewayFixture.h"

#include "gateway/RecordingsBucket.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid companionEntryId = QUuid::fromString(u"E1E2E3E4-0000-4000-8000-0000000000EF");
const QByteArray companionObjects = "/storage/v1/object/journal-recordings/";

// Storage id number n, so that a test can name the id an upload will draw.
QUuid companionStorageId(int n)
{
    // Padding to 12 digits keeps the text a valid UUID: n = 3 ends in 000000000003.
    // QUuid::fromString answers malformed text with a null id, which would make the numbers
    // indistinguishable.
    return QUuid::fromString(u"A0B0C0D0-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

// One flat, opaque colour in a format that has an alpha channel, so the shrinking test can check
// that the channel is gone afterwards.
QImage companionPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 90));
    return picture;
}

// Turns finish(), which yields a value, into a task without one, the form trackOutcome is given
// when a test must watch a finish that is still waiting. The coroutine keeps both raw pointers
// across its suspension, so the session and the target have to outlive it.
QCoro::Task<> finishCompanionInto(MeetingCompanionSession *companion, MeetingCompanionFinish *into)
{
    QCoro::Task<MeetingCompanionFinish> finishing = companion->finish(MeetingCaptureContext{}, 60);
    *into = co_await std::move(finishing);
}

// Shared setup: a signed-in account, a temporary folder for input files, known ids and one
// session. Helpers either script the backend, read back what it recorded, or wait for asynchronous
// work to settle.
class MeetingCompanionSessionTest : public SignedInGatewayTest
{
protected:
    MeetingCompanionSessionTest()
    {
        // The members below are already built when this body runs, so the bucket and the session
        // come into being before the sign-in. The account in the expected paths is therefore one
        // they pick up later, not at construction.
        signIn();
        // Gives deletions a successful answer by default; the discard test scripts a failure
        // instead.
        backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::json(200, Json::array()));
        // A fraction other than zero shows that timestamps keep their milliseconds: the expected
        // times end in .123Z.
        clock.advance(123ms);
    }

    // Path without its extension: account id, folder, then entry id and storage id joined by a
    // dash. The entry id is the same for the whole session, so two uploads to one folder differ
    // only in the storage id.
    QByteArray stem(const char *folderName, int n) const
    {
        return lowerId + '/' + folderName + '/' + lowerText(companionEntryId).toLatin1() + '-'
               + lowerText(companionStorageId(n)).toLatin1();
    }
    // The extension is fixed because pictures are stored as JPEG whatever they were before;
    // Whiteboard.PNG also ends up under such a path.
    QByteArray imagePath(int n) const { return stem("images", n) + ".jpg"; }
    QByteArray documentPath(int n, const char *extension) const { return stem("documents", n) + '.' + extension; }
    QByteArray textPath(int n) const { return stem("documents", n) + ".txt"; }

    // Storage answers an upload as the backend does; a held answer waits for releaseHeldReplies().
    void store(const QByteArray &path, bool hold = false)
    {
        ScriptedReply reply = ScriptedReply::json(
            200, Json{{"Key", "journal-recordings/" + path.toStdString()}, {"Id", "8f0c3c52-3a5e-4c49-9d36-7c1f6b0f0a11"}});
        reply.hold = hold;
        backend.on("POST", companionObjects + path, reply);
    }
    // Fails this one path. A retry draws the next storage id and so needs a script of its own: a
    // test that refuses picture 1 may have to store picture 3.
    void refuse(const QByteArray &path) { backend.on("POST", companionObjects + path, ScriptedReply::nginxUnavailable()); }

    // Upload attempts in the order they were recorded, refused ones included, so a size of 2 can
    // mean one failure and one success.
    QList<RecordedRequest> uploads() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : backend.requests())
            if (request.method == "POST" && request.path.startsWith(companionObjects))
                found.append(request);
        return found;
    }
    QStringList uploadedPaths() const
    {
        QStringList paths;
        // Cuts the common prefix off, which leaves the form the draft keeps in uploadedPath() and
        // the path helpers return.
        for (const RecordedRequest &request : uploads())
            paths.append(QString::fromLatin1(request.path.mid(companionObjects.size())));
        return paths;
    }
    // Paths whose deletion was requested, whatever the backend answered. Prefixes are flattened
    // across requests, so one request with two paths reads the same as two requests with one each.
    QStringList deleted() const
    {
        QStringList paths;
        for (const RecordedRequest &request : backend.requestsTo("DELETE", "/storage/v1/object/journal-recordings")) {
            // Kept in a variable because the loop walks a reference into it; a temporary here
            // would be gone before the first step.
            const Json body = request.json();
            for (const auto &prefix : body["prefixes"])
                paths.append(QString::fromStdString(prefix.get<std::string>()));
        }
        return paths;
    }

    // Covers only uploads the session counts as in flight. It returns at once if none has started
    // yet, and it says nothing about deletions, which have their own wait.
    void waitForUploads()
    {
        ASSERT_TRUE(test::waitUntil([&] { return session->uploadsInFlight() == 0; }));
    }
    // Once the reply is held, the request has reached the backend and the upload is truly midway,
    // so what a test does next happens during the transfer.
    void waitForHeld(qsizetype count)
    {
        ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == count; }));
    }
    // Waits for at least this many, so a surplus deletion does not stall it; the exact comparison
    // that follows in the tests is what catches one.
    void waitForDeletions(qsizetype count)
    {
        ASSERT_TRUE(test::waitUntil([&] { return deleted().size() >= count; }));
    }

    QUrl writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder.filePath(name));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that has one to return.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as it goes out of scope, which flushes the bytes, so the file is
        // complete by the time the caller passes the URL on.
        return QUrl::fromLocalFile(file.fileName());
    }
    // A sparse file of exactly `size` bytes, so the size limit is tested without writing megabytes.
    QUrl sizedFile(const QString &name, qint64 size) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return QUrl::fromLocalFile(file.fileName());
    }

    // Gives "no error" a printable form, so a failed comparison shows it and an empty optional is
    // not dereferenced.
    QString error() const { return session->lastActionError().value_or(u"<none>"_s); }

    // Another account signs in on this device: the client's token and the published user both change.
    void signInOtherAccount()
    {
        const Json other{{"access_token", "access-secret-2"},
                         {"token_type", "bearer"},
                         {"expires_in", 3600},
                         {"expires_at", clock.now().toSecsSinceEpoch() + 3600},
                         {"refresh_token", "refresh-secret-2"},
                         {"user", {{"id", otherLowerId.toStdString()}, {"email", "grace@example.com"},
                                   {"created_at", "2026-01-01T00:00:00Z"}}}};
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, other));
        // Both steps are needed. This one changes the token that requests carry, the next one the
        // user that is published; the tests check the first in the Authorization header and the
        // second in the account part of the path.
        runTask(client.auth().signInWithPassword(u"grace@example.com"_s, u"pw-grace"_s));
        service.publishSignedIn(BackendUser::fromJson(other["user"]));
    }
    QByteArray otherImagePath(int n) const
    {
        return otherLowerId + "/images/" + lowerText(companionEntryId).toLatin1() + '-'
               + lowerText(companionStorageId(n)).toLatin1() + ".jpg";
    }

    static inline const QByteArray otherLowerId = "7c3d2e1f-0000-4000-8000-0000000000cd";

    QTemporaryDir folder;
    // Declared in order of dependence: members are built from top to bottom and destroyed in
    // reverse, so the id sources exist before the bucket and the session that are given them, and
    // the session goes first.
    SequentialUuidSource sessionIds{{companionEntryId}};
    // Drawn one per upload attempt, by pictures and documents alike, and a failed attempt uses its
    // id up. A document's file and its extracted text share one.
    SequentialUuidSource storageIds{{companionStorageId(1), companionStorageId(2), companionStorageId(3),
                                     companionStorageId(4), companionStorageId(5), companionStorageId(6),
                                     companionStorageId(7), companionStorageId(8)}};
    RecordingsBucket bucket{service, storageIds};
    std::unique_ptr<MeetingCompanionSession> session =
        std::make_unique<MeetingCompanionSession>(bucket, clock, sessionIds);
};

// ---- images ------------------------------------------------------------------------------------

struct CompanionShrinkCase
{
    QSize source;
    QSize prepared;
};

class CompanionImageShrinking : public ::testing::TestWithParam<CompanionShrinkCase>
{
};

TEST_P(CompanionImageShrinking, KeepsTheLongestSideWithinTheLimitWithoutEnlarging)
{
    const CompanionShrinkCase shrink = GetParam();
    const std::optional<QByteArray> jpeg = MeetingCompanionSession::downscaledJPEG(
        companionPicture(shrink.source.width(), shrink.source.height()), 2048, 70);
    ASSERT_TRUE(jpeg);
    // Decoding the bytes again checks the size that was really encoded, not one that was merely
    // reported.
    const QImage decoded = QImage::fromData(*jpeg, "JPEG");
    EXPECT_EQ(decoded.size(), shrink.prepared);
    EXPECT_FALSE(decoded.hasAlphaChannel());
}

// The longer side becomes 2048 and the other follows in proportion: 3001 x 2049 gives 2049 * 2048
// / 3001 = 1398.3, so 1398. A side that would round to nothing stays at 1, as 1 * 2048 / 5000 =
// 0.4 does for the one-pixel strips. A picture within the limit, or exactly on it, keeps its size.
INSTANTIATE_TEST_SUITE_P(Sizes, CompanionImageShrinking,
                         ::testing::Values(CompanionShrinkCase{{4000, 3000}, {2048, 1536}}, CompanionShrinkCase{{1000, 500}, {1000, 500}},
                                           CompanionShrinkCase{{1, 5000}, {1, 2048}}, CompanionShrinkCase{{5000, 1}, {2048, 1}},
                                           CompanionShrinkCase{{2048, 2048}, {2048, 2048}}, CompanionShrinkCase{{3001, 2049}, {2048, 1398}}));

TEST(CompanionImageShrinkingFailures, AnEmptyImageGivesNothing)
{
    EXPECT_FALSE(MeetingCompanionSession::downscaledJPEG(QImage(), 2048, 70));
    // Zero width alone makes a QImage null, so this is refused although a height and a format were
    // given.
    EXPECT_FALSE(MeetingCompanionSession::downscaledJPEG(QImage(0, 10, QImage::Format_RGB32), 2048, 70));
}

TEST_F(MeetingCompanionSessionTest, AnImageIsShrunkAndStoredUnderTheNotesIdAtOnce)
{
    store(imagePath(1), true);
    QList<int> inFlight;
    // Notes the count at each change; the expected {1, 0} means one rise and one fall, without
    // repeated signals in between.
    QObject::connect(session.get(), &MeetingCompanionSession::uploadsInFlightChanged,
                     [&] { inFlight.append(session->uploadsInFlight()); });

    // The add ends once the picture is prepared and in the draft. The upload carries on by itself,
    // which is why the item is still Pending below while its reply is held.
    runTask(session->addImage(companionPicture(4000, 3000)));
    ASSERT_EQ(session->draft().images.size(), 1);
    const QUuid imageId = session->draft().images[0].id;
    EXPECT_EQ(session->draft().images[0].state, MeetingCompanionDraft::UploadState(MeetingCompanionDraft::Pending{}));
    EXPECT_EQ(session->imagePreview(imageId)->size(), QSize(2048, 1536));
    EXPECT_FALSE(session->imagePreview(QUuid::createUuid()));
    waitForHeld(1);
    // Moved while the reply is held, so start and completion differ: 09:00:00.123 plus 2 s gives
    // the 09:00:02.123 expected below. A time taken at the start of the upload would end in
    // 00.123.
    clock.advance(2s);
    backend.releaseHeldReplies();
    waitForUploads();

    EXPECT_EQ(inFlight, (QList<int>{1, 0}));
    ASSERT_EQ(uploads().size(), 1);
    EXPECT_EQ(uploadedPaths(), QStringList{QString::fromLatin1(imagePath(1))});
    EXPECT_EQ(uploads()[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(QImage::fromData(uploads()[0].body, "JPEG").size(), QSize(2048, 1536));
    const MeetingCompanionDraft::ImageDraft &image = session->draft().images[0];
    EXPECT_EQ(image.uploadedPath(), QString::fromLatin1(imagePath(1)));
    // The time the upload completed, from the one formatter: milliseconds and "Z".
    EXPECT_EQ(image.uploadedAtISO, u"2026-01-05T09:00:02.123Z"_s);
    EXPECT_FALSE(session->lastActionError());
}

TEST_F(MeetingCompanionSessionTest, ASixthImageIsPreparedButRefusedAndNeverUploaded)
{
    // No reply is scripted for a sixth path, as the refused picture must not reach the backend.
    for (int n = 1; n <= 5; ++n)
        store(imagePath(n));
    for (int n = 0; n < 5; ++n)
        runTask(session->addImage(companionPicture(40, 30)));
    runTask(session->addImage(companionPicture(40, 30)));
    waitForUploads();
    EXPECT_EQ(error(), u"Up to 5 images per meeting."_s);
    EXPECT_EQ(session->draft().images.size(), 5);
    EXPECT_EQ(uploads().size(), 5);

    // The draft is still full, yet the sentence is about reading: a picture is prepared before the
    // limit is looked at, so an unreadable one fails first.
    runTask(session->addImage(QImage()));
    EXPECT_EQ(error(), u"Couldn't read that image."_s);
}

// ---- files and documents -----------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, DocumentsAreRefusedWithTheSentenceOfTheirFirstFault)
{
    struct Refusal
    {
        QString name;
        QUrl file;
        QString sentence;
    };
    // Each file gets past the checks before the one it is meant to fail: gone.pdf has a supported
    // extension but cannot be opened, and minutes.txt is readable but one byte over 20,000,000.
    // The pictures differ in the same way, as a missing file is named in the sentence while one
    // that opens but does not decode is not.
    const Refusal refusals[] = {
        {u"archive.zip"_s, writeFile(u"archive.zip"_s, "PK\x03\x04"), u"Supported files: csv, docx, md, pdf, rtf, txt."_s},
        {u"no extension"_s, writeFile(u"README"_s, "words"), u"Supported files: csv, docx, md, pdf, rtf, txt."_s},
        {u"missing"_s, QUrl::fromLocalFile(folder.filePath(u"gone.pdf"_s)), u"Couldn't read gone.pdf."_s},
        {u"over the size"_s, sizedFile(u"minutes.txt"_s, 20'000'001), u"Documents up to 20 MB."_s},
        {u"missing picture"_s, QUrl::fromLocalFile(folder.filePath(u"gone.png"_s)), u"Couldn't read gone.png."_s},
        {u"damaged picture"_s, writeFile(u"broken.jpg"_s, "not a jpeg at all"), u"Couldn't read that image."_s},
    };
    for (const Refusal &refusal : refusals) {
        // Without this, a case that set no error could pass on the sentence left by the one
        // before; the first two expect the same text.
        session->clearLastActionError();
        runTask(session->addFile(refusal.file));
        EXPECT_EQ(error(), refusal.sentence) << refusal.name.toStdString();
    }
    EXPECT_TRUE(session->draft().documents.isEmpty());
    EXPECT_TRUE(session->draft().images.isEmpty());
    EXPECT_EQ(session->uploadsInFlight(), 0);
    EXPECT_TRUE(uploads().isEmpty());
}

TEST_F(MeetingCompanionSessionTest, ADocumentOfExactlyTheLimitIsAccepted)
{
    // Signed out, the upload fails before any byte is sent: this is about the limit, not the transfer.
    service.publishSignedOut();
    // The byte limit and the text limit are separate: all 20,000,000 bytes count as the document's
    // size, while the text kept from them stops at 200,000 characters.
    runTask(session->addDocument(writeFile(u"minutes.txt"_s, QByteArray(20'000'000, 'a'))));
    waitForUploads();
    // A failed upload shows only in the item's state. lastActionError is for an add that was
    // refused, and this one was accepted.
    EXPECT_FALSE(session->lastActionError());
    ASSERT_EQ(session->draft().documents.size(), 1);
    const MeetingCompanionDraft::DocumentDraft &document = session->draft().documents[0];
    EXPECT_EQ(document.name, u"minutes.txt"_s);
    EXPECT_EQ(document.mime, u"text/plain"_s);
    EXPECT_EQ(document.byteSize, 20'000'000);
    EXPECT_EQ(document.charCount, 200'000);
    EXPECT_EQ(document.addedAtISO, u"2026-01-05T09:00:00.123Z"_s);
    EXPECT_EQ(document.state, MeetingCompanionDraft::UploadState(MeetingCompanionDraft::Failed{}));
    EXPECT_TRUE(uploads().isEmpty());
}

TEST_F(MeetingCompanionSessionTest, ExtensionsAreComparedInLowerCaseAndAnUnreadableTextIsNoText)
{
    // Not a real PDF: its text cannot be extracted, so it is attached without any.
    store(documentPath(1, "pdf"));
    runTask(session->addFile(writeFile(u"Report.PDF"_s, "%PDF-1.7 damaged")));
    waitForUploads();
    EXPECT_FALSE(session->lastActionError());
    ASSERT_EQ(session->draft().documents.size(), 1);
    const MeetingCompanionDraft::DocumentDraft &document = session->draft().documents[0];
    // The name keeps its capitals, while the type and the stored extension come from the
    // lower-case form, hence "pdf" in the path.
    EXPECT_EQ(document.name, u"Report.PDF"_s);
    EXPECT_EQ(document.mime, u"application/pdf"_s);
    EXPECT_EQ(document.charCount, 0);
    EXPECT_EQ(document.uploadedPath(), QString::fromLatin1(documentPath(1, "pdf")));
    // With no characters extracted there is no text file to store, so the one upload is the
    // document itself.
    EXPECT_FALSE(document.textPath);
    EXPECT_EQ(uploadedPaths(), QStringList{QString::fromLatin1(documentPath(1, "pdf"))});
    EXPECT_EQ(uploads()[0].header("Content-Type"), "application/pdf");
}

TEST_F(MeetingCompanionSessionTest, TextIsKeptToTwoHundredThousandUserPerceivedCharacters)
{
    // Each character is two code points: an "e" and a combining acute accent.
    const QString accented = u"e\u0301"_s;
    store(documentPath(1, "md"));
    store(textPath(1));
    // One character over the limit, which is 400,002 code points. Counting code points would keep
    // only 100,000 of these pairs, and a careless cut could part an accent from its letter; the
    // last check compares the whole kept text.
    runTask(session->addDocument(writeFile(u"notes.md"_s, accented.repeated(200'001).toUtf8())));
    waitForUploads();
    ASSERT_EQ(session->draft().documents.size(), 1);
    EXPECT_EQ(session->draft().documents[0].charCount, 200'000);
    EXPECT_EQ(session->draft().documents[0].textPath, QString::fromLatin1(textPath(1)));
    ASSERT_EQ(uploads().size(), 2);
    // The text goes up second, after the file it belongs to.
    EXPECT_EQ(uploads()[1].header("Content-Type"), "text/plain");
    EXPECT_EQ(QString::fromUtf8(uploads()[1].body), accented.repeated(200'000));
}

TEST_F(MeetingCompanionSessionTest, ADroppedFileGoesTheImageOrTheDocumentWayByItsKind)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        companionPicture(3000, 100).save(&buffer, "PNG");
    }
    store(imagePath(1));
    // Number 2, because the picture before it took the first storage id.
    store(documentPath(2, "md"));
    store(textPath(2));
    runTask(session->addFile(writeFile(u"Whiteboard.PNG"_s, png)));
    runTask(session->addFile(writeFile(u"notes.md"_s, "# Agenda")));
    waitForUploads();
    EXPECT_FALSE(session->lastActionError());
    EXPECT_EQ(session->draft().images.size(), 1);
    ASSERT_EQ(session->draft().documents.size(), 1);
    EXPECT_EQ(session->draft().documents[0].mime, u"text/markdown"_s);
    EXPECT_EQ(uploadedPaths(), (QStringList{QString::fromLatin1(imagePath(1)), QString::fromLatin1(documentPath(2, "md")),
                                            QString::fromLatin1(textPath(2))}));
    // The stored picture is 3000 x 100 scaled to the limit: 100 * 2048 / 3000 = 68.3, so 68.
    EXPECT_EQ(QImage::fromData(uploads()[0].body, "JPEG").size(), QSize(2048, 68));
}

TEST_F(MeetingCompanionSessionTest, ThePanelStartsAddsThroughItsInvokableForms)
{
    store(documentPath(1, "rtf"));
    store(textPath(1));
    store(imagePath(2));
    // The method is looked up by name at run time, so renaming it or changing its parameter type
    // would still compile; the returned false is what reveals it here.
    ASSERT_TRUE(QMetaObject::invokeMethod(session.get(), "startAddingDocument",
                                          Q_ARG(QUrl, writeFile(u"memo.rtf"_s, "{\\rtf1\\ansi Budget}"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(session.get(), "startAddingImage", Q_ARG(QImage, companionPicture(5, 5))));
    // The invokable forms hand back no task to run, and no upload may have started yet, so waiting
    // for uploads alone could end too early. Adds are applied in order, so once the picture is in
    // the draft the document before it has been dealt with too.
    ASSERT_TRUE(test::waitUntil([&] { return session->draft().images.size() == 1; }));
    waitForUploads();
    ASSERT_EQ(session->draft().documents.size(), 1);
    EXPECT_EQ(session->draft().documents[0].mime, u"application/rtf"_s);
    EXPECT_EQ(uploads().size(), 3);
}

TEST_F(MeetingCompanionSessionTest, AFourthDocumentIsRefusedAndNothingOfItIsKept)
{
    for (int n = 1; n <= 3; ++n) {
        store(documentPath(n, "csv"));
        store(textPath(n));
    }
    for (int n = 0; n < 4; ++n)
        runTask(session->addDocument(writeFile(u"table%1.csv"_s.arg(n), "a,b\n1,2\n")));
    waitForUploads();
    EXPECT_EQ(error(), u"Up to 3 documents per meeting."_s);
    EXPECT_EQ(session->draft().documents.size(), 3);
    // Two uploads, file and text, for each of the three accepted documents, and none for the
    // fourth.
    EXPECT_EQ(uploads().size(), 6);
}

TEST_F(MeetingCompanionSessionTest, AddsAreAppliedInTheOrderTheyWereAskedFor)
{
    store(imagePath(1));
    store(documentPath(2, "txt"));
    store(textPath(2));
    // Shrinking the large picture takes its worker longer than reading the small file; the picture still
    // comes first.
    QCoro::Task<> image = session->addImage(companionPicture(6000, 4000));
    QCoro::Task<> document = session->addDocument(writeFile(u"short.txt"_s, "Agenda"));
    runTask(std::move(document));
    // Only the document's task has been awaited so far, yet the picture is in the draft: the
    // document's add had to wait its turn.
    EXPECT_EQ(session->draft().images.size(), 1);
    runTask(std::move(image));
    waitForUploads();
    ASSERT_EQ(session->draft().images.size(), 1);
    ASSERT_EQ(session->draft().documents.size(), 1);
    // Item ids count up in the order the adds were applied, so the picture has 1 and the document
    // 2.
    EXPECT_EQ(session->draft().images[0].id, QUuid::fromString(u"00000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(session->draft().documents[0].id, QUuid::fromString(u"00000000-0000-4000-8000-000000000002"));
    EXPECT_EQ(uploadedPaths().size(), 3);
}

TEST_F(MeetingCompanionSessionTest, ASessionDestroyedWhileItsWorkIsOutIgnoresTheResults)
{
    store(imagePath(1), true);
    runTask(session->addImage(companionPicture(10, 10)));
    waitForHeld(1);
    // Both inputs are large, so their preparation is likely still out when the session goes away
    // on the next lines. The first picture covers the other case, an upload whose reply is yet to
    // come.
    QCoro::Task<> image = session->addImage(companionPicture(4000, 3000));
    QCoro::Task<> document = session->addDocument(writeFile(u"long.txt"_s, QByteArray(5'000'000, 'w')));
    session.reset();
    // The tasks must still run to an end without the session they began in. From here on session
    // is null, so the helpers that read it cannot be used.
    runTask(std::move(image));
    runTask(std::move(document));
    backend.releaseHeldReplies();
    QCoreApplication::processEvents();
    // The single upload is the one sent before the reset; neither of the later adds went on to
    // send anything.
    EXPECT_EQ(uploads().size(), 1);
}

// ---- links -------------------------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, LinksAreRefusedWithTheirSentence)
{
    // Surrounding white space is trimmed from the address, and a title of nothing but spaces
    // counts as no title.
    session->addLink(u"  https://example.com/agenda \n"_s, u"  "_s);
    EXPECT_FALSE(session->lastActionError());
    ASSERT_EQ(session->draft().links.size(), 1);
    EXPECT_EQ(session->draft().links[0].url, u"https://example.com/agenda"_s);
    EXPECT_FALSE(session->draft().links[0].title);
    EXPECT_EQ(session->draft().links[0].addedAtISO, u"2026-01-05T09:00:00.123Z"_s);

    // The faults differ but share one sentence: another scheme, no host, no address at all, and a
    // link the draft already holds.
    for (const QString &bad : {u"ftp://example.com/file"_s, u"http://"_s, u"not a link"_s, u"https://example.com/agenda"_s}) {
        session->clearLastActionError();
        session->addLink(bad);
        EXPECT_EQ(error(), u"That doesn't look like a web link."_s) << bad.toStdString();
    }
    // The scheme is compared without regard to case. This must be accepted as the second link,
    // otherwise example.edu would be only the third and the limit would not be reached.
    session->addLink(u"HTTPS://example.org"_s, u"Slides"_s);
    session->addLink(u"http://example.net"_s);
    session->addLink(u"https://example.edu"_s);
    EXPECT_EQ(error(), u"Up to 3 links per meeting."_s);
    EXPECT_EQ(session->draft().links.size(), 3);
    EXPECT_EQ(session->draft().links[1].title, u"Slides"_s);
    EXPECT_TRUE(uploads().isEmpty());
}

// ---- removals ----------------------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, RemovingDeletesWhatWasStoredAndNothingElse)
{
    store(documentPath(1, "txt"));
    store(textPath(1));
    refuse(imagePath(2));
    runTask(session->addDocument(writeFile(u"minutes.txt"_s, "Decisions")));
    runTask(session->addImage(companionPicture(10, 10)));
    waitForUploads();
    const QUuid documentId = session->draft().documents[0].id;
    const QUuid imageId = session->draft().images[0].id;
    EXPECT_EQ(session->draft().images[0].state, MeetingCompanionDraft::UploadState(MeetingCompanionDraft::Failed{}));

    // The upload failed, so there is nothing in storage to delete. Removing the picture first
    // means a deletion wrongly sent for it would show up in the list compared below.
    session->removeImage(imageId);
    EXPECT_FALSE(session->imagePreview(imageId));
    session->removeDocument(documentId);
    waitForDeletions(2);
    EXPECT_EQ(deleted(), (QStringList{QString::fromLatin1(documentPath(1, "txt")), QString::fromLatin1(textPath(1))}));
    EXPECT_TRUE(session->draft().images.isEmpty());
    EXPECT_TRUE(session->draft().documents.isEmpty());
}

TEST_F(MeetingCompanionSessionTest, AnImageRemovedWhileItUploadsIsDeletedOnceStored)
{
    store(imagePath(1), true);
    runTask(session->addImage(companionPicture(10, 10)));
    waitForHeld(1);
    session->removeImage(session->draft().images[0].id);
    // Nothing can be deleted yet, as the file is not known to be stored; the removal is remembered
    // until the upload is answered.
    EXPECT_TRUE(deleted().isEmpty());
    backend.releaseHeldReplies();
    waitForUploads();
    waitForDeletions(1);
    EXPECT_EQ(deleted(), QStringList{QString::fromLatin1(imagePath(1))});
}

// ---- finish ------------------------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, FinishWithNothingAddedUploadsNothing)
{
    const MeetingCompanionFinish finished = runTask(session->finish(MeetingCaptureContext{}, 42.5));
    // With an empty draft the seed is exactly what the capture context gives by itself.
    EXPECT_EQ(finished.seed, MeetingCaptureContext{}.metadataSeed(42.5));
    EXPECT_FALSE(finished.firstImagePath);
    // Looks at every request, not just uploads, so a needless deletion would fail this too.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(MeetingCompanionSessionTest, FinishUploadsWhatFailedDuringTheMeeting)
{
    refuse(imagePath(1));
    refuse(documentPath(2, "csv"));
    session->setNoteText(u"  Ship on Friday \n"_s);
    session->addLink(u"https://example.com/plan"_s, u"Plan"_s);
    runTask(session->addImage(companionPicture(10, 10)));
    runTask(session->addDocument(writeFile(u"budget.csv"_s, "item,cost\nrent,10\n")));
    waitForUploads();
    EXPECT_FALSE(session->draft().firstImagePath());
    session->setNoteText(u"  Ship on Friday \n"_s);

    // The failed attempts used up 1 and 2, so the retries draw 3 for the picture and 4 for the
    // table and its text. These replies have to be scripted before finish() starts to send.
    store(imagePath(3));
    store(documentPath(4, "csv"));
    store(textPath(4));
    int inFlightChanges = 0;
    QObject::connect(session.get(), &MeetingCompanionSession::uploadsInFlightChanged, [&] { ++inFlightChanges; });
    clock.advance(5s);
    const MeetingCaptureContext context{u"Weekly"_s, u"https://meet.example.com/abc"_s, MeetingPlatform::googleMeet,
                                        u"2026-01-05T09:00:00Z"_s};
    const MeetingCompanionFinish finished = runTask(session->finish(context, 1800));

    // Uploads that finish() makes itself are not counted in uploadsInFlight, so a view bound to
    // that count does not change while it runs.
    EXPECT_EQ(inFlightChanges, 0);
    EXPECT_FALSE(session->lastActionError());
    EXPECT_EQ(finished.firstImagePath, QString::fromLatin1(imagePath(3)));
    EXPECT_EQ(finished.seed, session->draft().metadataSeed(context, 1800));
    EXPECT_EQ(finished.seed.captureNote, u"Ship on Friday"_s);
    ASSERT_EQ(finished.seed.imageAttachments.value_or(QList<EntryMetadataSeed::ImageAttachmentSeed>{}).size(), 1);
    // The time of the successful retry, 00.123 plus 5 s, not that of the add.
    EXPECT_EQ((*finished.seed.imageAttachments)[0].uploadedAt, u"2026-01-05T09:00:05.123Z"_s);
    ASSERT_EQ(finished.seed.documentAttachments.value_or(QList<EntryMetadataSeed::DocumentAttachmentSeed>{}).size(), 1);
    EXPECT_EQ((*finished.seed.documentAttachments)[0].textPath, QString::fromLatin1(textPath(4)));
    EXPECT_EQ(finished.seed.linkAttachments.value_or(QList<EntryMetadataSeed::LinkAttachmentSeed>{}).size(), 1);
    // Skips the two refused attempts. That these three are all that follow also shows that the
    // table's text was not sent once its file had failed.
    EXPECT_EQ(uploadedPaths().mid(2), (QStringList{QString::fromLatin1(imagePath(3)),
                                                   QString::fromLatin1(documentPath(4, "csv")),
                                                   QString::fromLatin1(textPath(4))}));
}

TEST_F(MeetingCompanionSessionTest, AnItemThatFailsTwiceIsLeftOutOfTheNote)
{
    // Number 1 fails during the meeting and number 2 is the single retry finish() makes.
    refuse(imagePath(1));
    refuse(imagePath(2));
    runTask(session->addImage(companionPicture(10, 10)));
    waitForUploads();
    const MeetingCompanionFinish finished = runTask(session->finish(MeetingCaptureContext{}, 60));
    // The list is absent rather than empty when no picture was stored. The item itself stays in
    // the draft, marked as failed, and finish() still returns normally.
    EXPECT_FALSE(finished.seed.imageAttachments);
    EXPECT_FALSE(finished.firstImagePath);
    EXPECT_EQ(session->draft().images[0].state, MeetingCompanionDraft::UploadState(MeetingCompanionDraft::Failed{}));
}

TEST_F(MeetingCompanionSessionTest, FinishWaitsForARunningUploadInsteadOfSendingItAgain)
{
    store(imagePath(1), true);
    runTask(session->addImage(companionPicture(10, 10)));
    waitForHeld(1);
    auto outcome = std::make_shared<TaskOutcome>();
    MeetingCompanionFinish finished;
    QCoro::Task<> finishing = trackOutcome(finishCompanionInto(session.get(), &finished), outcome);
    // Gives finish() the chance to run on; it must still be unfinished, because the one upload it
    // waits for is held.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    // One upload in total: finish() took over the path of the running one instead of drawing a
    // second id.
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_EQ(finished.firstImagePath, QString::fromLatin1(imagePath(1)));
}

// ---- discard -----------------------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, DiscardDeletesEveryStoredFile)
{
    store(imagePath(1));
    store(imagePath(2));
    store(documentPath(3, "txt"));
    store(textPath(3));
    runTask(session->addImage(companionPicture(10, 10)));
    runTask(session->addImage(companionPicture(20, 10)));
    runTask(session->addDocument(writeFile(u"minutes.txt"_s, "Decisions")));
    waitForUploads();
    backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::nginxUnavailable());

    runTask(session->discard());
    // Failed deletions are tried one by one and ignored.
    EXPECT_EQ(deleted(), (QStringList{QString::fromLatin1(imagePath(1)), QString::fromLatin1(imagePath(2)),
                                      QString::fromLatin1(documentPath(3, "txt")), QString::fromLatin1(textPath(3))}));
    // Discarding clears storage only; the draft keeps its items.
    EXPECT_EQ(session->draft().images.size(), 2);
}

TEST_F(MeetingCompanionSessionTest, DiscardWaitsForRunningUploadsAndDeletesThemToo)
{
    store(imagePath(1), true);
    store(documentPath(2, "txt"), true);
    runTask(session->addImage(companionPicture(10, 10)));
    // An empty document has no text to store, so it brings a single upload, and two held replies
    // cover both items.
    runTask(session->addDocument(writeFile(u"minutes.txt"_s, "")));
    waitForHeld(2);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> discarding = trackOutcome(session->discard(), outcome);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    // Deleting before the replies arrive would miss files that are stored a moment later, so
    // discard() waits for the uploads first.
    EXPECT_TRUE(deleted().isEmpty());
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(deleted(), (QStringList{QString::fromLatin1(imagePath(1)), QString::fromLatin1(documentPath(2, "txt"))}));
}

// ---- a second account ---------------------------------------------------------------------------

TEST_F(MeetingCompanionSessionTest, AnotherAccountNeverDeletesWhatTheFirstStored)
{
    store(imagePath(1));
    store(imagePath(2), true);
    runTask(session->addImage(companionPicture(10, 10)));
    runTask(session->addImage(companionPicture(20, 10)));
    waitForHeld(1);
    // The second upload was sent with the first account's token and is answered after the switch.
    signInOtherAccount();
    backend.releaseHeldReplies();
    waitForUploads();
    // The path was settled when the upload was sent, so it still names the first account although
    // the answer came after the switch.
    ASSERT_EQ(session->draft().images[1].uploadedPath(), QString::fromLatin1(imagePath(2)));

    // Stored by the first account, so removing it from the draft sends no deletion under the
    // second.
    session->removeImage(session->draft().images[0].id);
    store(otherImagePath(3));
    runTask(session->addImage(companionPicture(30, 10)));
    waitForUploads();
    // The draft now holds one stored picture from each account; only the second account's may be
    // deleted.
    runTask(session->discard());
    QCoreApplication::processEvents();
    // Only the signed-in account's own file is deleted, with its own token.
    EXPECT_EQ(deleted(), QStringList{QString::fromLatin1(otherImagePath(3))});
    for (const RecordedRequest &request : backend.requestsTo("DELETE", "/storage/v1/object/journal-recordings"))
        EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-2");

    // Signed out, nothing is sent at all.
    service.publishSignedOut();
    // Drops the earlier deletion from the record, which deleted() would otherwise still report.
    // The draft keeps its stored paths after a discard, so an empty list here comes from being
    // signed out and not from having nothing to delete.
    backend.clearRequests();
    runTask(session->discard());
    EXPECT_TRUE(deleted().isEmpty());
}

TEST_F(MeetingCompanionSessionTest, FinishStoresAgainUnderTheSignedInAccountWhatAnotherStored)
{
    store(imagePath(1));
    runTask(session->addImage(companionPicture(10, 10)));
    waitForUploads();
    signInOtherAccount();
    // The picture is already uploaded, but under the first account's folder, so finish() treats it
    // as still to be sent and draws number 2.
    store(otherImagePath(2));

    const MeetingCompanionFinish finished = runTask(session->finish(MeetingCaptureContext{}, 60));
    EXPECT_EQ(finished.firstImagePath, QString::fromLatin1(otherImagePath(2)));
    ASSERT_EQ(finished.seed.imageAttachments.value_or(QList<EntryMetadataSeed::ImageAttachmentSeed>{}).size(), 1);
    // The note refers only to the copy its own account holds.
    EXPECT_EQ((*finished.seed.imageAttachments)[0].path, QString::fromLatin1(otherImagePath(2)));
    ASSERT_EQ(uploads().size(), 2);
    EXPECT_EQ(uploads()[1].header("Authorization"), "Bearer access-secret-2");
    EXPECT_TRUE(deleted().isEmpty()) << "the first account's copy cannot be deleted with this token";
}

// ---- a document whose text does not reach storage ----------------------------------------------

TEST_F(MeetingCompanionSessionTest, ADocumentWhoseTextFailsLeavesNoFileBehind)
{
    store(documentPath(1, "txt"));
    refuse(textPath(1));
    runTask(session->addDocument(writeFile(u"minutes.txt"_s, "Decisions")));
    waitForUploads();
    waitForDeletions(1);
    EXPECT_EQ(deleted(), QStringList{QString::fromLatin1(documentPath(1, "txt"))});
    EXPECT_EQ(session->draft().documents[0].state,
              MeetingCompanionDraft::UploadState(MeetingCompanionDraft::Failed{}));

    // Finish sends the whole document again under a new number, as the first attempt used up 1.
    store(documentPath(2, "txt"));
    store(textPath(2));
    const MeetingCompanionFinish finished = runTask(session->finish(MeetingCaptureContext{}, 60));
    ASSERT_EQ(finished.seed.documentAttachments.value_or(QList<EntryMetadataSeed::DocumentAttachmentSeed>{}).size(), 1);
    EXPECT_EQ((*finished.seed.documentAttachments)[0].path, QString::fromLatin1(documentPath(2, "txt")));
}

} // namespace
} // namespace quorvel::test
