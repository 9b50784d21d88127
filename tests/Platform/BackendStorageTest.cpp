/*
 * Checks the client's storage calls against a scripted server: upload, download, listing, removal
 * and signed links. Most tests script a route, run one call to its end and compare the recorded
 * request with the expected headers, body or path, then the value or error handed back. Routes are
 * written in the percent-encoded form that goes over the wire, while callers pass plain object
 * names. The last test turns to the scripted server itself and pins how its prefix routes choose
 * an answer.
 */
#include "BackendTestFixture.h"

#include "backend/StorageBucket.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class BackendStorageTest : public BackendClientTest
{
};

TEST_F(BackendStorageTest, UploadSendsTypeCachingAndUpsertAndDownloadReadsTheBytes)
{
    backend.on("POST", "/storage/v1/object/attachments/u1/voice%20note.m4a",
               ScriptedReply::json(200, {{"Key", "attachments/u1/voice note.m4a"}, {"Id", "obj-1"}}));
    // The length is given because the data starts with a zero byte, and the constructor would
    // otherwise stop there and yield an empty array. Four raw bytes and the six characters after
    // them make 10.
    const QByteArray audio("\x00\x01\xfe\xff audio", 10);
    const QString key = runTask(client->storage(QStringLiteral("attachments"))
                                    .upload(QStringLiteral("u1/voice note.m4a"), audio,
                                            {.contentType = QStringLiteral("audio/mp4"), .cacheControl = QStringLiteral("60"), .upsert = true}));
    // The key is taken from the reply, where the space is not encoded.
    EXPECT_EQ(key, QStringLiteral("attachments/u1/voice note.m4a"));
    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest upload = backend.requests().first();
    EXPECT_EQ(upload.header("Content-Type"), "audio/mp4");
    EXPECT_EQ(upload.header("cache-control"), "max-age=60");
    EXPECT_EQ(upload.header("x-upsert"), "true");
    EXPECT_EQ(upload.header("apikey"), testAnonKey.toUtf8());
    EXPECT_EQ(upload.body, audio);

    // Defaults: no upsert, an hour of caching; a reply without a key names the object itself.
    backend.on("POST", "/storage/v1/object/attachments/u1/a.bin", ScriptedReply::json(200, Json::object()));
    EXPECT_EQ(runTask(client->storage(QStringLiteral("attachments")).upload(QStringLiteral("u1/a.bin"), "x")),
              QStringLiteral("attachments/u1/a.bin"));
    EXPECT_EQ(backend.requests().last().header("x-upsert"), "false");
    EXPECT_EQ(backend.requests().last().header("cache-control"), "max-age=3600");
    EXPECT_EQ(backend.requests().last().header("Content-Type"), "application/octet-stream");

    // The same bytes come back, so neither direction may treat the data as text or stop at the
    // zero byte.
    backend.on("GET", "/storage/v1/object/attachments/u1/voice%20note.m4a", ScriptedReply{200, audio, {{"Content-Type", "audio/mp4"}}});
    EXPECT_EQ(runTask(client->storage(QStringLiteral("attachments")).download(QStringLiteral("u1/voice note.m4a"))), audio);
}

TEST_F(BackendStorageTest, ListSendsLimitOffsetAndSearchAndReadsObjects)
{
    backend.on("POST", "/storage/v1/object/list/attachments",
               ScriptedReply::json(200, Json::array({{{"name", "a.png"}, {"id", "o1"}, {"metadata", {{"size", 12}}}},
                                                     {{"name", "sub"}, {"id", nullptr}, {"metadata", nullptr}}})));
    // An offset of 40 with a limit of 20 asks for the third page of 20.
    const QList<StorageObject> objects = runTask(client->storage(QStringLiteral("attachments"))
                                                     .list(QStringLiteral("u1/notes"), {.limit = 20, .offset = 40, .search = QStringLiteral("a")}));
    // The body is compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(backend.requests().last().body,
              R"({"prefix":"u1/notes","limit":20,"offset":40,"sortBy":{"column":"name","order":"asc"},"search":"a"})");
    EXPECT_EQ(backend.requests().last().header("Content-Type"), "application/json");
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0].name, QStringLiteral("a.png"));
    EXPECT_EQ(objects[0].id, QStringLiteral("o1"));
    EXPECT_EQ(objects[0].metadata["size"], 12);
    EXPECT_FALSE(objects[1].id.has_value()); // a folder

    // The root of the bucket, sorted newest first, without a search.
    runTask(client->storage(QStringLiteral("attachments")).list(QString(), {.sortColumn = QStringLiteral("created_at"), .ascending = false}));
    // Limit 100 and offset 0 are the defaults. Without a search the key is left out and not sent
    // empty.
    EXPECT_EQ(backend.requests().last().body,
              R"({"prefix":"","limit":100,"offset":0,"sortBy":{"column":"created_at","order":"desc"}})");

    // The status is 200 but the body is an object where a list is needed, so the failure is one of
    // decoding and not of the request.
    backend.on("POST", "/storage/v1/object/list/broken", ScriptedReply::json(200, {{"name", "not a list"}}));
    EXPECT_EQ(errorOf(client->storage(QStringLiteral("broken")).list(QString())).kind(), BackendErrorKind::decoding);
}

TEST_F(BackendStorageTest, RemoveSendsThePathsAndAnswersTheRemovedObjects)
{
    backend.on("DELETE", "/storage/v1/object/attachments",
               ScriptedReply::json(200, Json::array({{{"name", "u1/a.png"}, {"id", "o1"}, {"bucket_id", "attachments"}}})));
    const QList<StorageObject> removed =
        runTask(client->storage(QStringLiteral("attachments")).remove({QStringLiteral("u1/a.png"), QStringLiteral("u1/gone.png")}));
    // The paths travel in the body and the URL names only the bucket, so one request covers them
    // both.
    EXPECT_EQ(backend.requests().last().body, R"({"prefixes":["u1/a.png","u1/gone.png"]})");
    // Two paths were asked for and one was removed. A path missing from the answer is no error;
    // the caller learns of it only by comparing the lists.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].name, QStringLiteral("u1/a.png"));
    // Fields without a member of their own stay readable through raw.
    EXPECT_EQ(removed[0].raw["bucket_id"], "attachments");
}

TEST_F(BackendStorageTest, SignedUrlCarriesTheExpiryAndPointsIntoStorage)
{
    backend.on("POST", "/storage/v1/object/sign/attachments/u1/a%20b.png",
               ScriptedReply::json(200, {{"signedURL", "/object/sign/attachments/u1/a%20b.png?token=tok.en"}}));
    const QUrl url = runTask(client->storage(QStringLiteral("attachments")).createSignedUrl(QStringLiteral("u1/a b.png"), 600));
    EXPECT_EQ(backend.requests().last().body, R"({"expiresIn":600})");
    // The server answers with a path relative to the storage root, so the client has to put its
    // base URL and /storage/v1 in front. Comparing the encoded form shows that %20 is neither
    // decoded nor encoded a second time.
    EXPECT_EQ(url.toEncoded(), backend.url().toEncoded() + "/storage/v1/object/sign/attachments/u1/a%20b.png?token=tok.en");

    // A success reply without a usable link must not turn into a URL that leads nowhere.
    backend.on("POST", "/storage/v1/object/sign/attachments/u1/x.png", ScriptedReply::json(200, {{"signedURL", nullptr}}));
    EXPECT_EQ(errorOf(client->storage(QStringLiteral("attachments")).createSignedUrl(QStringLiteral("u1/x.png"), 60)).kind(),
              BackendErrorKind::decoding);

    backend.on("POST", "/storage/v1/object/sign/attachments/u1/missing.png",
               ScriptedReply::json(400, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}}));
    const BackendError missing = errorOf(client->storage(QStringLiteral("attachments")).createSignedUrl(QStringLiteral("u1/missing.png"), 60));
    // The body speaks of 404 but the reply came with 400, and status() gives the status of the
    // reply.
    EXPECT_EQ(missing.status(), 400);
    EXPECT_EQ(missing.message(), QStringLiteral("Object not found"));
}

TEST_F(BackendStorageTest, PathsWithEmptyOrDotSegmentsAreRefusedBeforeSending)
{
    struct Case { const char *name; QString bucket; QString path; };
    const Case cases[] = {
        {"parent segment", QStringLiteral("attachments"), QStringLiteral("u1/../u2/a.png")},
        {"leading parent", QStringLiteral("attachments"), QStringLiteral("../secrets")},
        {"current segment", QStringLiteral("attachments"), QStringLiteral("./a.png")},
        {"empty segment", QStringLiteral("attachments"), QStringLiteral("u1//a.png")},
        {"leading slash", QStringLiteral("attachments"), QStringLiteral("/a.png")},
        {"empty path", QStringLiteral("attachments"), QString()},
        {"parent bucket", QStringLiteral(".."), QStringLiteral("a.png")},
        {"empty bucket", QString(), QStringLiteral("a.png")},
    };
    // No route is scripted in this test, so a request that slipped through would be in the record
    // checked at the end.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StorageBucket bucket = client->storage(c.bucket);
        EXPECT_EQ(errorOf(bucket.upload(c.path, "x")).kind(), BackendErrorKind::invalidRequest);
        EXPECT_EQ(errorOf(bucket.download(c.path)).kind(), BackendErrorKind::invalidRequest);
        EXPECT_EQ(errorOf(bucket.createSignedUrl(c.path, 60)).kind(), BackendErrorKind::invalidRequest);
        // One bad path refuses the whole removal, even beside a good one.
        EXPECT_EQ(errorOf(bucket.remove({QStringLiteral("ok.png"), c.path})).kind(), BackendErrorKind::invalidRequest);
    }
    // An empty path is missing from this check because list() accepts it as the root of the
    // bucket; dot segments are refused here too.
    EXPECT_EQ(errorOf(client->storage(QStringLiteral("attachments")).list(QStringLiteral("u1/.."))).kind(),
              BackendErrorKind::invalidRequest);
    EXPECT_TRUE(backend.requests().isEmpty());
}


// The double's prefix routes, for object names the caller makes: the longest prefix that holds answers, a path
// with a route of its own keeps it, another method or a path outside every prefix is not answered by them.
TEST_F(BackendStorageTest, UploadsUnderAPrefixRouteAreAnsweredByTheLongestPrefix)
{
    // Builds a handler that puts its label and the request path into the key, so the result of an
    // upload tells which route answered.
    const auto keyed = [](const char *which) {
        return [which](const RecordedRequest &request) {
            return ScriptedReply::json(200, {{"Key", std::string(which) + ':' + request.path.toStdString()}});
        };
    };
    backend.onPrefix("POST", "/storage/v1/object/attachments/", keyed("bucket"));
    backend.onPrefix("POST", "/storage/v1/object/attachments/u1/", keyed("user"));
    backend.on("POST", "/storage/v1/object/attachments/u1/own.m4a", ScriptedReply::json(200, {{"Key", "own"}}));
    StorageBucket bucket = client->storage(QStringLiteral("attachments"));
    // Both prefixes hold this path, and the longer one wins although it was added second.
    EXPECT_EQ(runTask(bucket.upload(QStringLiteral("u1/e7.m4a"), "x")), QStringLiteral("user:/storage/v1/object/attachments/u1/e7.m4a"));
    EXPECT_EQ(runTask(bucket.upload(QStringLiteral("u2/e8.m4a"), "x")), QStringLiteral("bucket:/storage/v1/object/attachments/u2/e8.m4a"));
    EXPECT_EQ(runTask(bucket.upload(QStringLiteral("u1/own.m4a"), "x")), QStringLiteral("own"));
    // The prefix was added for POST only, so a GET of the same path finds no route and gets a 404.
    EXPECT_EQ(errorOf(bucket.download(QStringLiteral("u1/e7.m4a"))).status(), 404);
    EXPECT_EQ(errorOf(client->storage(QStringLiteral("other")).upload(QStringLiteral("u1/e7.m4a"), "x")).status(), 404);
    // Counts by path and method, whichever route answered: e7.m4a and own.m4a. The upload to u2,
    // the download and the one to the other bucket do not count.
    EXPECT_EQ(backend.requestsUnder("POST", "/storage/v1/object/attachments/u1/").size(), 2);
}
} // namespace
} // namespace quorvel::test
