/*
 * Checks how the embedding service asks the proxy for vectors and reads its answers, against a
 * scripted backend that records requests. The tests script a reply for the embeddings route, run a
 * request to its end, then compare the vectors or the error, the recorded request, the log and the
 * processing flag. Spies and log captures are set up ahead of the request they watch, because a
 * signal or line from its start would otherwise be missed. The last tests call the text
 * preparation, the cosine and the request decoding directly, without a backend.
 */
#include "SemanticFixture.h"

#include "LogCapture.h"
#include "support/JsonDecodingError.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Fixture for the tests that go through the backend; the pure functions further down use plain
// tests and skip its setup.
class EmbeddingServiceTest : public SemanticTest
{
protected:
    // The flag after every request: true while it ran, false once it ended.
    void expectFlagWentUpAndDown(const QSignalSpy &spy) const
    {
        // One change up and one down make two signals, so the spy has to be created while the flag
        // is down. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(spy.size(), 2);
        EXPECT_FALSE(embeddings.isProcessing());
    }
};

TEST_F(EmbeddingServiceTest, SingleRequestSendsTheModelBodyWithExactlyTheBearerAndContentType)
{
    // These values are exact in binary floating point, so they can be compared with equality after
    // the trip through JSON.
    backend.on("POST", embeddingsPath, ScriptedReply::json(200, embeddingAnswer({{0.25f, -1.5f, 3.0f}})));
    QSignalSpy flag(&embeddings, &EmbeddingService::isProcessingChanged);
    LogCapture logs;

    const QList<float> vector = runTask(embeddings.generateEmbedding(u"hello there"_s));

    EXPECT_EQ(vector, (QList<float>{0.25f, -1.5f, 3.0f}));
    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &sent = backend.requests().first();
    EXPECT_EQ(sent.path, embeddingsPath);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(sent.body, R"({"model":"text-embedding-3-small","input":"hello there","dimensions":1536})");
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-secret-1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The proxy is reached with the user's bearer alone: the public key is the backend client's business.
    EXPECT_TRUE(sent.header("apikey").isEmpty());
    expectFlagWentUpAndDown(flag);
    // The count is that of the vector received, 3, not the 1536 asked for: a shorter vector is
    // accepted as it comes.
    EXPECT_TRUE(logs.contains(u"✅ Generated embedding with 3 dimensions"_s));
}

TEST_F(EmbeddingServiceTest, BatchOfMoreThan2048TextsFailsBeforeAnythingHappens)
{
    QSignalSpy flag(&embeddings, &EmbeddingService::isProcessingChanged);
    const std::optional<EmbeddingError> error =
        errorOf<EmbeddingError>(embeddings.generateEmbeddings(QStringList(2049, u"x"_s)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EmbeddingErrorKind::tooManyInputs);
    EXPECT_EQ(error->sentence(), u"Too many inputs for batch processing (max 2048)."_s);
    EXPECT_TRUE(backend.requests().isEmpty());
    // No signal at all: the size check comes before the flag is raised.
    EXPECT_EQ(flag.size(), 0);

    // The other side of the limit: exactly 2048 texts pass, and in one request rather than in
    // pieces.
    embedEveryTextAs({1.0f});
    const QList<QList<float>> vectors = runTask(embeddings.generateEmbeddings(QStringList(2048, u"x"_s)));
    EXPECT_EQ(vectors.size(), 2048);
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().json()["input"].size(), 2048u);
    // The same spy still ends at two, since the refused batch added nothing to it.
    expectFlagWentUpAndDown(flag);
}

TEST_F(EmbeddingServiceTest, BatchVectorsFollowTheArrayOrderNotTheIndexes)
{
    // The first vector is labelled index 1 and the second index 0. Sorting by index would give
    // {2}, {1}; the expected result stays {1}, {2}.
    backend.on("POST", embeddingsPath, ScriptedReply::json(200, embeddingAnswer({{1.0f}, {2.0f}}, {1, 0})));
    const QList<QList<float>> vectors = runTask(embeddings.generateEmbeddings({u"a"_s, u"b"_s}));
    EXPECT_EQ(vectors, (QList<QList<float>>{{1.0f}, {2.0f}}));
    EXPECT_EQ(backend.requests().first().body,
              R"({"model":"text-embedding-3-small","input":["a","b"],"dimensions":1536})");
}

TEST_F(EmbeddingServiceTest, EmptyDataFailsASingleRequestAndEmptiesABatch)
{
    backend.on("POST", embeddingsPath, ScriptedReply::json(200, embeddingAnswer({})));
    const std::optional<EmbeddingError> single = errorOf<EmbeddingError>(embeddings.generateEmbedding(u"a"_s));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->sentence(), u"No embedding was returned from the service."_s);
    // A batch can return fewer vectors than it was given texts, so a caller has to check the size
    // before pairing them.
    EXPECT_TRUE(runTask(embeddings.generateEmbeddings({u"a"_s})).isEmpty());
    EXPECT_FALSE(embeddings.isProcessing());
}

// Gives both request forms one task type without a result, so the table below can choose between
// them with a bool. The service is held by reference and must outlive the task.
QCoro::Task<> askEmbedding(EmbeddingService &service, bool batch)
{
    if (batch) {
        // A named list lives in the coroutine's frame, so it stays valid while the call is
        // suspended.
        const QStringList texts{u"a"_s};
        co_await service.generateEmbeddings(texts);
    } else {
        co_await service.generateEmbedding(u"a"_s);
    }
}

// One failing reply and what it must turn into. The sentence and the log line are compared only
// when kind is set.
struct FailedAnswerCase
{
    const char *name;
    bool batch;
    ScriptedReply reply;
    std::optional<EmbeddingErrorKind> kind; // nullopt: a decoding error
    QString sentence;
    QString logLine;
};

TEST_F(EmbeddingServiceTest, FailedAnswersBecomeTheirErrorsAndLeaveTheFlagDown)
{
    // Both bodies carry a valid vector; the missing key alone makes decoding fail, even with
    // status 200.
    Json noUsage = embeddingAnswer({{1.0f}});
    noUsage.erase("usage");
    Json noModel = embeddingAnswer({{1.0f}});
    noModel.erase("model");
    // 401 and 429 have kinds of their own, while 500 and 502 share apiError with the body as its
    // detail. A body that cannot be read as UTF-8 gives "Unknown error" instead. The two 401 rows
    // differ only in the log line, which single and batch requests word differently.
    const FailedAnswerCase cases[] = {
        {"500 with a text body", false, ScriptedReply::html(500, "upstream exploded"), EmbeddingErrorKind::apiError,
         u"Embedding service error: upstream exploded"_s, u"❌ Embeddings API error (500): upstream exploded"_s},
        {"body not UTF-8", true, ScriptedReply::html(502, "\xff\xfe"), EmbeddingErrorKind::apiError,
         u"Embedding service error: Unknown error"_s, u"❌ Embeddings API error (502): Unknown error"_s},
        {"401 single", false, ScriptedReply::json(401, Json::object()), EmbeddingErrorKind::apiKeyNotFound,
         u"API key not found. Please check configuration."_s, u"❌ Embeddings API: Unauthorized - Invalid API key"_s},
        {"401 batch", true, ScriptedReply::json(401, Json::object()), EmbeddingErrorKind::apiKeyNotFound,
         u"API key not found. Please check configuration."_s, u"❌ Embeddings API: Unauthorized"_s},
        {"429", false, ScriptedReply::json(429, Json::object()), EmbeddingErrorKind::rateLimitExceeded,
         u"Rate limit exceeded. Please wait and try again."_s, u"❌ Embeddings API: Rate limit exceeded"_s},
        {"no usage", false, ScriptedReply::json(200, noUsage), std::nullopt, {}, {}},
        {"no model", true, ScriptedReply::json(200, noModel), std::nullopt, {}, {}},
        {"not JSON", false, ScriptedReply::html(200, "<html>"), std::nullopt, {}, {}},
    };
    for (const FailedAnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", embeddingsPath, c.reply);
        QSignalSpy flag(&embeddings, &EmbeddingService::isProcessingChanged);
        LogCapture logs;
        // A QCoro task starts running when it is called, so the spy and the log capture have to
        // exist by now.
        QCoro::Task<> request = askEmbedding(embeddings, c.batch);
        if (c.kind) {
            const std::optional<EmbeddingError> error = errorOf<EmbeddingError>(std::move(request));
            // Ends the whole test, later cases included, because the next lines dereference the
            // error.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), *c.kind);
            EXPECT_EQ(error->sentence(), c.sentence);
            EXPECT_TRUE(logs.lines().contains(c.logLine)) << logs.lines().join(u'\n').toStdString();
        } else {
            // Decoding errors reach the caller in their own type, not wrapped in an
            // EmbeddingError.
            EXPECT_TRUE(errorOf<JsonDecodingError>(std::move(request)));
        }
        expectFlagWentUpAndDown(flag);
    }
}

TEST_F(EmbeddingServiceTest, SignedOutPassesTheClientsErrorOnWithoutARequest)
{
    runTask(client.auth().signOut());
    // Drops whatever was recorded up to here, sign-out included.
    backend.clearRequests();
    QSignalSpy flag(&embeddings, &EmbeddingService::isProcessingChanged);
    EXPECT_THROW(runTask(embeddings.generateEmbedding(u"a"_s)), std::exception);
    EXPECT_TRUE(backend.requestsTo("POST", embeddingsPath).isEmpty());
    // The flag goes up before the missing session is noticed, so this path has to take it down
    // again as well.
    expectFlagWentUpAndDown(flag);
}

TEST_F(EmbeddingServiceTest, SelfTestReportsTheVectorOrTheFailureAndNeverThrows)
{
    backend.on("POST", embeddingsPath, ScriptedReply::json(200, embeddingAnswer({{3.0f, 4.0f}})));
    {
        LogCapture logs;
        runTask(embeddings.testEmbedding());
        // The full list is compared, so an extra or reordered line fails. The second line comes
        // from the ordinary request that the self-test makes. The magnitude is √(3² + 4²) = 5.
        EXPECT_EQ(logs.lines(), (QStringList{u"🔧 Testing embedding generation..."_s,
                                             u"✅ Generated embedding with 2 dimensions"_s,
                                             u"✅ Embedding test successful"_s, u"   Dimensions: 2"_s,
                                             u"   First 5 values: [3, 4]"_s, u"   Magnitude: 5"_s}));
    }
    backend.on("POST", embeddingsPath, ScriptedReply::json(429, Json::object()));
    LogCapture logs;
    // An exception leaving this task would fail the test; the failure may show in the log alone.
    runTask(embeddings.testEmbedding());
    EXPECT_TRUE(logs.lines().contains(u"❌ Embedding test failed: Rate limit exceeded. Please wait and try again."_s));
    EXPECT_TRUE(logs.lines().contains(u"   Error details: Rate limit exceeded. Please wait and try again."_s));
}

TEST(EmbeddingText, PrepareTextFoldsWhitespaceAndCutsAtFourCharactersPerToken)
{
    // A budget of 2 tokens allows 8 characters. "abcd efgh" has 9, so its first 8 stay and the
    // dots come on top of the budget; "abcdefgh" has exactly 8 and stays whole. The emoji and the
    // flag use 2 of the 8, which leaves six letters.
    const struct
    {
        QString text;
        int budget;
        QString prepared;
    } cases[] = {
        {u"  alpha\n\n\t  beta  "_s, 100, u"alpha beta"_s},
        {u"abcd efgh"_s, 2, u"abcd efg..."_s},
        {u"abcdefgh"_s, 2, u"abcdefgh"_s},
        // Characters, not code units: an emoji and a flag count once each.
        {u"😀🇩🇪abcdefgh"_s, 2, u"😀🇩🇪abcdef..."_s},
        {u"\u2028x\u00a0y"_s, 10, u"x y"_s},
        {QString(), 10, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EmbeddingService::prepareText(c.text, c.budget), c.prepared) << c.text.toStdString();
}

TEST(EmbeddingText, CosineSimilarityOfVectorPairs)
{
    // Unequal lengths, a zero vector and empty vectors give 0 instead of an error or a division by
    // zero. {1, 2} with {2, 4} gives 10 / (√5 · √20) = 1.
    const struct
    {
        QList<float> a;
        QList<float> b;
        float cosine;
    } cases[] = {
        {{1, 0}, {0, 1}, 0},
        {{1, 2}, {2, 4}, 1},
        {{1, 2}, {1, 2, 3}, 0},
        {{0, 0}, {1, 1}, 0},
        {{}, {}, 0},
        {{1, 0}, {-1, 0}, -1},
        // Longer than one lane block, with a tail: 1·1 + … over 19 values against itself.
        {QList<float>(19, 0.5f), QList<float>(19, 0.5f), 1},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(EmbeddingService::cosineSimilarity(c.a, c.b), c.cosine, 1e-6f);

    // Against a plain in-order sum on a vector of the real length.
    QList<float> a;
    QList<float> b;
    for (int i = 0; i < 1536; ++i) {
        a.append(std::sin(float(i) * 0.37f));
        b.append(std::cos(float(i) * 0.11f) + 0.2f);
    }
    // Summed in double, so the rounding of the reference itself stays far below the tolerance.
    double dot = 0, na = 0, nb = 0;
    for (int i = 0; i < 1536; ++i) {
        dot += double(a[i]) * b[i];
        na += double(a[i]) * a[i];
        nb += double(b[i]) * b[i];
    }
    // The tolerance is wider than in the table, since rounding adds up over 1536 terms and depends
    // on the order of summing.
    EXPECT_NEAR(EmbeddingService::cosineSimilarity(a, b), dot / std::sqrt(na * nb), 1e-5);
}

TEST(EmbeddingText, RequestInputReadsBackAsTextOrListAndNothingElse)
{
    using Json = nlohmann::ordered_json;
    // This request has no dimensions key, so decoding has to accept its absence.
    const EmbeddingRequest single = EmbeddingRequest::fromJson(Json{{"model", "m"}, {"input", "t"}});
    EXPECT_EQ(std::get<QString>(single.input), u"t"_s);
    const EmbeddingRequest batch = EmbeddingRequest::fromJson(Json{{"model", "m"}, {"input", {"a", "b"}}, {"dimensions", 8}});
    EXPECT_EQ(std::get<QStringList>(batch.input), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(batch.dimensions, 8);
    try {
        EmbeddingRequest::fromJson(Json{{"model", "m"}, {"input", 3}});
        // Reached only if nothing was thrown. The error is caught by hand because its kind and
        // text are checked too.
        ADD_FAILURE() << "a number read as input";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingErrorKind::dataCorrupted);
        EXPECT_EQ(error.description(), u"Input must be String or [String]"_s);
    }
}

} // namespace
} // namespace quorvel::test
