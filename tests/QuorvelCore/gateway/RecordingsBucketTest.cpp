/*
 * Runs a RecordingsBucket against a scripted HTTP backend and checks the storage paths, headers,
 * bodies and errors it produces. A fixture writes a small recording to a temporary folder,
 * precomputes the expected object paths and builds the bucket over the inherited service and a
 * fixed id source. Tests script replies, run one coroutine at a time through runTask or errorOf,
 * then compare the requests the backend recorded. Parameterised cases share one body for plain
 * uploads; separate tests cover the bucket check and listing, companion text, clean-up, sign-in
 * changes and media addresses.
 */
#include "gateway/RecordingsBucket.h"

#include "SignedInGatewayFixture.h"

#include "gateway/VoiceEntryUploadError.h"
#include "support/CancellationError.h"
#include "support/FileReadError.h"
#include "support/UrlError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The ids contain hex letters, so their upper-case and lower-case texts differ and a path built
// with the wrong case fails its comparison.
const QUuid entryId = QUuid::fromString(u"E1E2E3E4-0000-4000-8000-0000000000EF");
const QUuid randomId = QUuid::fromString(u"ABCDEF01-0000-4000-8000-000000000099");
const QByteArray objectPrefix = "/storage/v1/object/journal-recordings/";
const QByteArray bucketListPath = "/storage/v1/object/list/journal-recordings";

class RecordingsBucketTest : public SignedInGatewayTest
{
protected:
    // The file is a local, so it is flushed and closed when the constructor returns, before a test
    // body uploads it. Its content is the body that the recording cases expect.
    RecordingsBucketTest()
    {
        QFile file(recording());
        file.open(QIODevice::WriteOnly);
        file.write("m4a-bytes");
    }

    QString recording() const { return folder.filePath(u"take.m4a"_s); }

    // Every upload is answered with its key; the listings are empty.
    void acceptUploads()
    {
        backend.on("POST", bucketListPath, ScriptedReply::json(200, Json::array()));
        // The Key in the reply deliberately matches none of the expected paths. Tests that compare
        // the returned path with uploadPaths therefore show that the bucket reports the path it
        // built, not the one the server sent back.
        for (const QByteArray &path : uploadPaths)
            backend.on("POST", objectPrefix + path, ScriptedReply::json(200, Json{{"Key", "journal-recordings/x"}}));
    }

    // Picks out object writes by prefix. The trailing slash in objectPrefix matters: the listing
    // address is also a POST below /storage/v1/object/ but continues with "list/", so bucket
    // checks and listings are not counted as uploads.
    QList<RecordedRequest> uploads() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : backend.requests())
            if (request.method == "POST" && request.path.startsWith(objectPrefix))
                found.append(request);
        return found;
    }

    // Members are initialised in declaration order, so these texts must stay above uploadPaths,
    // which concatenates them.
    const QByteArray upperUser = upperId;
    const QByteArray lowerUser = lowerId;
    const QByteArray upperEntry = upperText(entryId).toLatin1();
    const QByteArray lowerEntry = lowerText(entryId).toLatin1();
    const QByteArray lowerRandom = lowerText(randomId).toLatin1();
    // Tests refer to these entries by index, so add new forms at the end. Entries 0 and 3 use
    // upper-case user and entry ids, the rest lower-case ones. Entry 0, for example, is the
    // upper-case user id, a slash, then E1E2E3E4-0000-4000-8000-0000000000EF.m4a. Entries 5 and 6
    // differ only in extension.
    const QList<QByteArray> uploadPaths{
        upperUser + "/" + upperEntry + ".m4a",
        lowerUser + "/" + lowerEntry + "-followup-7.m4a",
        lowerUser + "/" + lowerEntry + ".m4a",
        upperUser + "/" + upperEntry + "-summary.mp3",
        lowerUser + "/images/" + lowerEntry + "-" + lowerRandom + ".jpg",
        lowerUser + "/documents/" + lowerEntry + "-" + lowerRandom + ".pdf",
        lowerUser + "/documents/" + lowerEntry + "-" + lowerRandom + ".txt",
    };

    QTemporaryDir folder;
    // Supplies randomId, which makes the image and document paths predictable. It is declared
    // before the bucket that is built from it, so it is also destroyed after it.
    SequentialUuidSource uuids{{randomId}};
    RecordingsBucket bucket{service, uuids};
};

// ---- the six path forms ---------------------------------------------------------------------------

struct UploadCase
{
    // Becomes part of the generated test name, so it must be unique and limited to characters
    // GoogleTest accepts there, such as letters and digits.
    const char *name;
    std::function<QCoro::Task<QString>(RecordingsBucket &, const QString &file)> upload;
    // An index rather than a path, because the expected paths are fixture members and do not exist
    // yet when the cases are listed.
    int pathIndex;
    QByteArray contentType;
    QByteArray body;
};

// Adds GetParam to the fixture, so each case gets a fresh folder, id source and bucket.
class RecordingsUploadTest : public RecordingsBucketTest, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(RecordingsUploadTest, WritesItsPathWithTheCommonOptions)
{
    signIn();
    acceptUploads();
    const UploadCase &upload = GetParam();

    // recording() returns a temporary that the upload receives by reference. It lives until the
    // end of this full expression, so the task has to be run here and not stored for later.
    const QString path = runTask(upload.upload(bucket, recording()));

    EXPECT_EQ(path.toLatin1(), uploadPaths[upload.pathIndex]);
    const QList<RecordedRequest> sent = uploads();
    // Stops the test before sent[0] is read if nothing was uploaded. It also proves that a
    // document without text writes one object only.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, objectPrefix + uploadPaths[upload.pathIndex]);
    EXPECT_EQ(sent[0].header("Content-Type"), upload.contentType);
    EXPECT_EQ(sent[0].header("x-upsert"), "true");
    EXPECT_EQ(sent[0].header("cache-control"), "max-age=3600");
    EXPECT_EQ(sent[0].body, upload.body);
}

// Reduces the document result to its main path so that the call fits UploadCase. Bytes and text
// are taken by value because a coroutine keeps its own copies of such parameters, while the bucket
// is a reference and must outlive the task.
QCoro::Task<QString> documentPath(RecordingsBucket &bucket, QByteArray bytes, std::optional<QString> text)
{
    const DocumentUploadPaths paths = co_await bucket.uploadDocumentAttachment(std::move(bytes), u"PDF"_s,
                                                                                u"application/pdf"_s, std::move(text),
                                                                                entryId);
    co_return paths.documentPath;
}

// Covers entries 1 to 5 of uploadPaths. Entry 0 has its own test because that upload also sends a
// check and a listing, and entry 6 appears only beside a document.
INSTANTIATE_TEST_SUITE_P(
    Forms, RecordingsUploadTest,
    ::testing::Values(
        UploadCase{"entryAudioWithSuffixLowerCase",
                   [](RecordingsBucket &b, const QString &file) {
                       return b.uploadEntryAudio(file, entryId, u"-followup-7"_s);
                   },
                   1, "audio/m4a", "m4a-bytes"},
        UploadCase{"entryAudioWithEmptySuffixLowerCase",
                   [](RecordingsBucket &b, const QString &file) { return b.uploadEntryAudio(file, entryId, QString()); },
                   2, "audio/m4a", "m4a-bytes"},
        UploadCase{"audioDataUpperCaseNoExtension",
                   [](RecordingsBucket &b, const QString &) {
                       // The name is joined to the entry id with a hyphen and already carries its
                       // extension: "summary.mp3" ends up as "-summary.mp3" with nothing added
                       // after it.
                       return b.uploadAudioData("mp3-bytes", entryId, u"summary.mp3"_s, u"audio/mpeg"_s);
                   },
                   3, "audio/mpeg", "mp3-bytes"},
        UploadCase{"imageWithAFreshId",
                   [](RecordingsBucket &b, const QString &) { return b.uploadImageAttachment("jpeg", entryId); },
                   4, "image/jpeg", "jpeg"},
        UploadCase{"documentExtensionLowerCased",
                   [](RecordingsBucket &b, const QString &) { return documentPath(b, "pdf", std::nullopt); },
                   5, "application/pdf", "pdf"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecordingsBucketTest, CaptureRecordingChecksTheBucketUploadsUnderUpperCaseIdsThenLists)
{
    signIn();
    acceptUploads();

    EXPECT_EQ(runTask(bucket.uploadAudioFile(recording(), entryId)).toLatin1(), uploadPaths[0]);
    // No suffix at all takes the same route as uploadAudioFile, with upper-case ids. An empty but
    // present suffix is a different case and goes to the lower-case path, entry 2.
    EXPECT_EQ(runTask(bucket.uploadEntryAudio(recording(), entryId, std::nullopt)).toLatin1(), uploadPaths[0]);

    const QList<RecordedRequest> &sent = backend.requests();
    // Two uploads of three requests each: check, write, listing. Indexes 0 to 2 belong to the
    // first call and 3 to 5 to the second, which is why its write is found at 4.
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0].path, bucketListPath);
    // An empty prefix marks the check of the bucket itself; the listing after the write asks for
    // the user's folder instead.
    EXPECT_EQ(sent[0].json()["prefix"], "");
    EXPECT_EQ(sent[1].path, objectPrefix + uploadPaths[0]);
    EXPECT_EQ(sent[1].header("Content-Type"), "audio/m4a");
    EXPECT_EQ(sent[1].header("x-upsert"), "true");
    EXPECT_EQ(sent[1].header("cache-control"), "max-age=3600");
    EXPECT_EQ(sent[1].body, "m4a-bytes");
    EXPECT_EQ(sent[2].json()["prefix"], upperId.toStdString());
    EXPECT_EQ(sent[4].path, sent[1].path); // the same entry again overwrites the same object
}

TEST_F(RecordingsBucketTest, CaptureRecordingReturnsThePathWhateverTheCheckAndListingSay)
{
    signIn();
    // Check and listing share this address, so both fail with 500. Neither is allowed to stop the
    // upload or change its result; they only leave log messages.
    backend.on("POST", bucketListPath, ScriptedReply::json(500, Json{{"message", "bucket missing"}}));
    backend.on("POST", objectPrefix + uploadPaths[0], ScriptedReply::json(200, Json::object()));
    LogCapture log;
    EXPECT_EQ(runTask(bucket.uploadAudioFile(recording(), entryId)).toLatin1(), uploadPaths[0]);
    EXPECT_TRUE(log.contains(u"Storage bucket verification failed - upload will likely fail"_s));
    EXPECT_TRUE(log.contains(u"Could not verify upload"_s));
}

TEST_F(RecordingsBucketTest, DocumentWithTextAddsACompanionWithTheSameStem)
{
    signIn();
    acceptUploads();
    // "Pdf" is lower-cased for the extension, and one random id serves both objects, giving the
    // pair ending in .pdf and .txt.
    const DocumentUploadPaths paths = runTask(
        bucket.uploadDocumentAttachment("pdf", u"Pdf"_s, u"application/pdf"_s, u"Extracted words"_s, entryId));
    EXPECT_EQ(paths.documentPath.toLatin1(), uploadPaths[5]);
    EXPECT_EQ(paths.textPath, std::optional<QString>(QString::fromLatin1(uploadPaths[6])));
    const QList<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Content-Type"), "text/plain");
    EXPECT_EQ(sent[1].body, "Extracted words");
    // A second source starts again at randomId, so the next document lands on the path that is
    // already scripted.
    SequentialUuidSource again{{randomId}};
    RecordingsBucket second{service, again};
    // Empty text counts as no text: no companion path is returned and the total rises from two
    // uploads to three, not four.
    EXPECT_FALSE(runTask(second.uploadDocumentAttachment("pdf", u"pdf"_s, u"application/pdf"_s, QString(), entryId)).textPath);
    EXPECT_EQ(uploads().size(), 3);
}

TEST_F(RecordingsBucketTest, ADocumentWhoseTextFailsIsRemovedAgain)
{
    signIn();
    backend.on("POST", objectPrefix + uploadPaths[5], ScriptedReply::json(200, Json{{"Key", "journal-recordings/x"}}));
    backend.on("POST", objectPrefix + uploadPaths[6], ScriptedReply::nginxUnavailable());
    backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::nginxUnavailable());
    const auto error = errorOf<BackendError>(
        bucket.uploadDocumentAttachment("pdf", u"pdf"_s, u"application/pdf"_s, u"Extracted words"_s, entryId));
    // The text's failure is what the caller sees, even when the clean-up fails as well.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::http);
    const QList<RecordedRequest> removals = backend.requestsTo("DELETE", "/storage/v1/object/journal-recordings");
    ASSERT_EQ(removals.size(), 1);
    // The inner braces form a one-element JSON array, so only the document is removed, not the
    // text that was never stored. The outer parentheses keep the commas from splitting the macro's
    // arguments.
    EXPECT_EQ(removals[0].json(), (Json{{"prefixes", {uploadPaths[5].toStdString()}}}));
}

TEST_F(RecordingsBucketTest, TwoImagesOfOneNoteLandAtTwoPaths)
{
    signIn();
    const QUuid otherRandom = QUuid::fromString(u"ABCDEF02-0000-4000-8000-000000000098");
    // Ids are handed out in order: randomId gives the first image the path in entry 4, otherRandom
    // gives the second its own, so neither overwrites the other.
    SequentialUuidSource fresh{{randomId, otherRandom}};
    RecordingsBucket images{service, fresh};
    const QByteArray first = uploadPaths[4];
    const QByteArray second = lowerUser + "/images/" + lowerEntry + "-" + lowerText(otherRandom).toLatin1() + ".jpg";
    backend.on("POST", objectPrefix + first, ScriptedReply::json(200, Json::object()));
    backend.on("POST", objectPrefix + second, ScriptedReply::json(200, Json::object()));
    EXPECT_EQ(runTask(images.uploadImageAttachment("a", entryId)).toLatin1(), first);
    EXPECT_EQ(runTask(images.uploadImageAttachment("b", entryId)).toLatin1(), second);
}

// ---- failures before and instead of uploads ----------------------------------------------------------

TEST_F(RecordingsBucketTest, SignedOutUploadsFailBeforeAnyRequest)
{
    const std::optional<SupabaseError> errors[] = {
        errorOf<SupabaseError>(bucket.uploadAudioFile(recording(), entryId)),
        errorOf<SupabaseError>(bucket.uploadAudioData("x", entryId, u"s"_s, u"a/b"_s)),
        errorOf<SupabaseError>(bucket.uploadImageAttachment("x", entryId)),
        errorOf<SupabaseError>(bucket.uploadDocumentAttachment("x", u"pdf"_s, u"a/b"_s, u"t"_s, entryId)),
    };
    for (const std::optional<SupabaseError> &error : errors) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SupabaseErrorKind::notAuthenticated);
    }
    // With a suffix, the signed-out failure has its own type and a message worded for the user,
    // unlike the four calls above.
    const auto voice = errorOf<VoiceEntryUploadError>(bucket.uploadEntryAudio(recording(), entryId, u"-x"_s));
    ASSERT_TRUE(voice);
    EXPECT_EQ(QString::fromUtf8(voice->what()), u"Sign in to save voice entries."_s);
    // A file that cannot be read wins over being signed out.
    EXPECT_TRUE(errorOf<FileReadError>(bucket.uploadEntryAudio(folder.filePath(u"gone.m4a"_s), entryId, u"-x"_s)));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(RecordingsBucketTest, AMissingRecordingFailsAfterTheBucketCheckWithoutUploading)
{
    signIn();
    // Uploads are scripted to succeed, so the single recorded request shows that the bucket
    // stopped by itself after the check.
    acceptUploads();
    const auto error = errorOf<SupabaseError>(bucket.uploadAudioFile(folder.filePath(u"gone.m4a"_s), entryId));
    ASSERT_TRUE(error);
    EXPECT_EQ(QString::fromUtf8(error->what()), u"File not found"_s);
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests()[0].path, bucketListPath);
}

TEST_F(RecordingsBucketTest, AnAccountChangeDuringTheBucketCheckUploadsNothing)
{
    signIn();
    backend.on("POST", objectPrefix + uploadPaths[0], ScriptedReply::json(200, Json{{"Key", "journal-recordings/x"}}));
    // The account switches while the check is still being answered. The upload must therefore
    // compare the user again after that wait and give up, even though someone is signed in.
    backend.on("POST", bucketListPath, [this](const RecordedRequest &) {
        service.publishSignedIn(BackendUser::fromJson(
            Json{{"id", "7c3d2e1f-0000-4000-8000-0000000000cd"}, {"email", "grace@example.com"},
                 {"created_at", "2026-01-01T00:00:00Z"}}));
        return ScriptedReply::json(200, Json::array());
    });
    const auto error = errorOf<SupabaseError>(bucket.uploadAudioFile(recording(), entryId));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SupabaseErrorKind::notAuthenticated);
    EXPECT_TRUE(uploads().isEmpty()) << "the first account's folder is never written after the switch";
}

TEST_F(RecordingsBucketTest, UploadErrorsReachTheCallerUnchanged)
{
    signIn();
    backend.on("POST", objectPrefix + uploadPaths[3], ScriptedReply::json(413, Json{{"statusCode", "413"}, {"message", "too big"}}));
    const auto error = errorOf<BackendError>(bucket.uploadAudioData("x", entryId, u"summary.mp3"_s, u"audio/mpeg"_s));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::http);
}

// ---- single removal, procedures, bucket check ---------------------------------------------------------

TEST_F(RecordingsBucketTest, RemovalProcedureAndBucketCheckSendTheirExactForms)
{
    backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::json(200, Json::array()));
    backend.on("POST", "/rest/v1/rpc/append_entry_image_attachment", ScriptedReply{204, {}});
    backend.on("POST", bucketListPath, ScriptedReply::json(200, Json::array()));

    runTask(bucket.removeStorageFile(u"u/images/a.jpg"_s));
    const Json parameters{{"p_entry_id", lowerText(entryId).toStdString()}, {"p_path", "u/images/a.jpg"}, {"p_reprocess", true}};
    runTask(bucket.callProcedure(u"append_entry_image_attachment"_s, parameters));
    EXPECT_TRUE(runTask(bucket.verifyStorageBucket()));
    // Scripting the same address again replaces the earlier reply, so the second check sees 404
    // and reports false instead of throwing.
    backend.on("POST", bucketListPath, ScriptedReply::json(404, Json{{"message", "Bucket not found"}}));
    EXPECT_FALSE(runTask(bucket.verifyStorageBucket()));

    const QList<RecordedRequest> &sent = backend.requests();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].json(), (Json{{"prefixes", {"u/images/a.jpg"}}}));
    EXPECT_EQ(sent[1].json(), parameters);
    EXPECT_FALSE(sent[1].header("Prefer").contains("count"));
    EXPECT_EQ(sent[2].json()["prefix"], "");
}

// ---- media addresses ----------------------------------------------------------------------------------

TEST_F(RecordingsBucketTest, OutsideAddressesPassUnchangedEvenSignedOut)
{
    const QString outside = u"https://cdn.example.org/a/b.mp3?x=1"_s;
    EXPECT_EQ(runTask(bucket.mediaSource(outside)), QUrl(outside));
    // Only mediaSource accepts an outside https address; downloadMedia refuses it, and plain http
    // is refused by mediaSource too.
    EXPECT_TRUE(errorOf<UrlError>(bucket.downloadMedia(outside)));
    EXPECT_TRUE(errorOf<UrlError>(bucket.mediaSource(u"http://cdn.example.org/a.mp3"_s)));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(RecordingsBucketTest, BucketObjectsBecomeSignedAddressesForTheSignedInUser)
{
    const auto signedOut = errorOf<SupabaseError>(bucket.mediaSource(u"u/a.m4a"_s));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), SupabaseErrorKind::notAuthenticated);
    signIn();
    backend.on("POST", "/storage/v1/object/sign/journal-recordings/u/a.m4a",
               ScriptedReply::json(200, Json{{"signedURL", "/object/sign/journal-recordings/u/a.m4a?token=t"}}));
    backend.on("GET", objectPrefix + "u/a.m4a", ScriptedReply{200, "audio", {{"Content-Type", "audio/mp4"}}});

    const QUrl address = runTask(bucket.mediaSource(u"u/a.m4a"_s));
    // The server's signedURL is relative to the storage root, so the backend address and
    // /storage/v1 are put in front while the token query is kept.
    EXPECT_EQ(address.toEncoded(), backend.url().toEncoded() + "/storage/v1/object/sign/journal-recordings/u/a.m4a?token=t");
    // The signed-out attempt sent nothing, so the first recorded request is the signing call.
    EXPECT_EQ(backend.requests().value(0).json(), (Json{{"expiresIn", 3600}}));
    EXPECT_EQ(runTask(bucket.downloadMedia(u"u/a.m4a"_s)), QByteArray("audio"));
}

TEST_F(RecordingsBucketTest, AnAccountChangeWhileSigningCancels)
{
    signIn();
    backend.on("POST", "/storage/v1/object/sign/journal-recordings/u/a.m4a", [this](const RecordedRequest &) {
        // The user signs out before a valid signed address arrives. That address is discarded and
        // the caller gets a cancellation, not the notAuthenticated error of a call that starts
        // signed out.
        service.publishSignedOut();
        return ScriptedReply::json(200, Json{{"signedURL", "/object/sign/journal-recordings/u/a.m4a?token=t"}});
    });
    EXPECT_TRUE(errorOf<CancellationError>(bucket.mediaSource(u"u/a.m4a"_s)));
}

} // namespace
} // namespace quorvel::test
