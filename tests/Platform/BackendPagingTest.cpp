#include "BackendTestFixture.h"
#include "ListServerDouble.h"

#include "backend/PostgrestQuery.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

#include <functional>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Rows whose texts hold the characters a row splitter could trip on.
Json numberedRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", i}, {"title", "row, \"" + std::to_string(i) + "\" [x] {y}\\"}, {"tags", {"a", "b"}}});
    return rows;
}

QString queryValue(const RecordedRequest &request, const QString &name)
{
    return QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(name, QUrl::FullyDecoded);
}

class BackendPagingTest : public BackendClientTest
{
};

TEST_F(BackendPagingTest, AListLongerThanTheServersCapIsReadWholePageByPageInAStableOrder)
{
    struct Case
    {
        const char *table;
        int rows;
        qsizetype cap;
        bool counts; // whether the server tells the total it was asked for
        QList<int> offsets;
    };
    const Case cases[] = {
        // Each page after the first starts at the last row kept.
        {"counted", 2500, 1000, true, {0, 999, 1998}},
        // Without a count a short page may be the cap: the next one is asked for; one shorter than an answer
        // the server gave before is the end.
        {"uncounted", 2500, 1000, false, {0, 999, 1998}},
        {"cap_below_a_page", 1200, 500, true, {0, 499, 998}},
        {"uncounted_cap_below_a_page", 1200, 500, false, {0, 499, 998}},
        {"one_full_page_uncounted", 1000, 1000, false, {0, 999}},
        {"one_short_page", 999, 1000, true, {0}},
        {"empty", 0, 1000, true, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        backend.clearRequests();
        backend.maxRows = c.cap;
        backend.countsCappedRows = c.counts;
        const QByteArray path = "/rest/v1/" + QByteArray(c.table);
        backend.on("GET", path, ScriptedReply::json(200, numberedRows(c.rows)));

        auto query = client->from(QString::fromLatin1(c.table));
        query.select().eq(QStringLiteral("user_id"), QStringLiteral("u1")).order(QStringLiteral("created_at"), {.ascending = false});
        const BackendResponse all = runTask(query.executeAllPages());

        EXPECT_EQ(all.json(), numberedRows(c.rows));
        EXPECT_EQ(all.count, c.rows);
        EXPECT_FALSE(all.header("Content-Range"));
        const QList<RecordedRequest> sent = backend.requestsTo("GET", path);
        ASSERT_EQ(sent.size(), c.offsets.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("offset")), QString::number(c.offsets[i]));
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("limit")), QStringLiteral("1000"));
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("order")), QStringLiteral("created_at.desc,id.asc"));
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("user_id")), QStringLiteral("eq.u1"));
        }
        EXPECT_EQ(sent[0].header("Prefer"), "count=exact");
    }
    backend.maxRows = 0;
}

TEST_F(BackendPagingTest, AnOrderThatEndsInTheTieBreakIsKeptAndProcedureResultsPageToo)
{
    backend.maxRows = 2;
    backend.on("GET", "/rest/v1/items", ScriptedReply::json(200, numberedRows(3)));
    auto query = client->from(QStringLiteral("items"));
    query.select().order(QStringLiteral("id"), {.ascending = false});
    EXPECT_EQ(runTask(query.executeAllPages()).count, 3);
    EXPECT_EQ(queryValue(backend.requests().first(), QStringLiteral("order")), QStringLiteral("id.desc"));

    backend.on("POST", "/rest/v1/rpc/list_links", ScriptedReply::json(200, numberedRows(5)));
    const BackendResponse links = runTask(client->rpc(QStringLiteral("list_links"), Json{{"p_user", "u1"}})
                                              .executeAllPages(QStringLiteral("source_id")));
    EXPECT_EQ(links.json(), numberedRows(5));
    const QList<RecordedRequest> calls = backend.requestsTo("POST", "/rest/v1/rpc/list_links");
    // Pages of two, each from the last row kept; the one holding that row alone ends the read.
    ASSERT_EQ(calls.size(), 5);
    // Read from the start, a procedure is sent no offset.
    EXPECT_FALSE(QUrlQuery(QString::fromUtf8(calls[0].rawQuery)).hasQueryItem(QStringLiteral("offset")));
    EXPECT_EQ(queryValue(calls[4], QStringLiteral("offset")), QStringLiteral("4"));
    EXPECT_EQ(calls[4].json(), (Json{{"p_user", "u1"}}));
    EXPECT_EQ(queryValue(calls[4], QStringLiteral("order")), QStringLiteral("source_id.asc"));
}

TEST_F(BackendPagingTest, ARangeIsReadWholeThroughTheCapAndSaysWhetherTheListGoesOn)
{
    struct Case
    {
        const char *table;
        int rows;
        qsizetype cap;
        bool counts;
        qint64 offset;
        qint64 limit;
        QList<QPair<int, int>> asked; // offset and limit of each request
        bool more;
    };
    const Case cases[] = {
        {"past_the_cap", 3000, 1000, true, 20, 2500, {{20, 1000}, {1019, 1000}, {2018, 502}}, true},
        {"past_the_cap_uncounted", 3000, 1000, false, 20, 2500, {{20, 1000}, {1019, 1000}, {2018, 502}}, true},
        {"small_cap", 23, 7, true, 0, 50, {{0, 50}, {6, 44}, {12, 38}, {18, 32}}, false},
        {"small_cap_uncounted", 23, 7, false, 0, 50, {{0, 50}, {6, 44}, {12, 38}, {18, 32}}, false},
        {"the_last_rows", 3000, 1000, true, 2900, 500, {{2900, 500}}, false},
        {"exactly_the_rest", 3000, 1000, true, 2500, 500, {{2500, 500}}, false},
        {"exactly_the_rest_uncounted", 3000, 1000, false, 2500, 500, {{2500, 500}}, true},
        {"past_the_end", 10, 1000, true, 40, 50, {{40, 50}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        backend.clearRequests();
        backend.maxRows = c.cap;
        backend.countsCappedRows = c.counts;
        const QByteArray path = "/rest/v1/" + QByteArray(c.table);
        backend.on("GET", path, ScriptedReply::json(200, numberedRows(c.rows)));

        auto query = client->from(QString::fromLatin1(c.table));
        query.select().order(QStringLiteral("created_at"), {.ascending = false});
        const PostgrestQuery::RowRange range = runTask(query.executeRange(c.offset, c.limit));

        Json expected = Json::array();
        const Json all = numberedRows(c.rows);
        for (qint64 i = c.offset; i < std::min<qint64>(c.offset + c.limit, c.rows); ++i)
            expected.push_back(all[size_t(i)]);
        EXPECT_EQ(range.rows.json(), expected);
        EXPECT_EQ(range.more, c.more);
        const QList<RecordedRequest> sent = backend.requestsTo("GET", path);
        ASSERT_EQ(sent.size(), c.asked.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("offset")), QString::number(c.asked[i].first));
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("limit")), QString::number(c.asked[i].second));
            EXPECT_EQ(queryValue(sent[i], QStringLiteral("order")), QStringLiteral("created_at.desc,id.asc"));
        }
    }
    backend.maxRows = 0;
    backend.countsCappedRows = true;
}

// A server that ignores the offset answers the first rows again when asked for more: they are not read twice.
TEST_F(BackendPagingTest, AServerThatIgnoresTheOffsetIsReadOnce)
{
    backend.on("GET", "/rest/v1/stubborn", [](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, numberedRows(5));
        reply.headers.append(QPair<QByteArray, QByteArray>("Content-Range", "0-4/*"));
        return reply;
    });
    auto query = client->from(QStringLiteral("stubborn"));
    query.select();
    const PostgrestQuery::RowRange range = runTask(query.executeRange(0, 50));
    EXPECT_EQ(range.rows.json(), numberedRows(5));
    EXPECT_FALSE(range.more);
    EXPECT_EQ(runTask(query.executeAllPages()).json(), numberedRows(5));
}

// Whatever way the server answers, a read ends, keeps every row once and reaches the last one: whole and by
// range, from a table and from a procedure.
TEST_F(BackendPagingTest, EveryReadEndsOnWhatTheServerDidWithEveryRowOnce)
{
    const auto idsOf = [](const Json &rows) {
        QList<int> ids;
        for (const Json &row : rows)
            ids.append(row["id"].get<int>());
        return ids;
    };
    for (const ListServerWay way : everyListServerWay()) {
        for (const bool procedure : {false, true}) {
            for (const bool whole : {true, false}) {
                SCOPED_TRACE(std::string(toString(way)) + (procedure ? ", procedure" : ", table") + (whole ? ", whole" : ", range"));
                const QByteArray method = procedure ? "POST" : "GET";
                const QByteArray path = procedure ? "/rest/v1/rpc/list_rows" : "/rest/v1/rows";
                ListServerDouble server(backend, method, path, numberedRows(23), way);
                server.insertedRow = [] { return Json{{"id", 100}, {"title", "new"}}; };
                backend.clearRequests();
                PostgrestQuery query = procedure ? client->rpc(QStringLiteral("list_rows")) : client->from(QStringLiteral("rows"));
                if (!procedure)
                    query.select();
                const Json read = whole ? runTask(query.executeAllPages()).json() : runTask(query.executeRange(0, 50)).rows.json();
                // Rows deleted after they were read stay read; the row inserted above the read is kept once, in
                // its place, where a page holds it.
                QList<int> ids = idsOf(read);
                EXPECT_LE(ids.removeAll(100), 1);
                EXPECT_EQ(ids, idsOf(numberedRows(23)));
                EXPECT_LE(backend.requestsTo(method, path).size(), 8);
                if (procedure)
                    EXPECT_FALSE(QUrlQuery(QString::fromUtf8(backend.requestsTo(method, path).first().rawQuery))
                                     .hasQueryItem(QStringLiteral("offset")));
            }
        }
    }
}

// The map's note links: a procedure answering its whole array at any offset, longer than a page, is read
// once; a server that makes up new rows for every page ends the read at its bound with a failure.
TEST_F(BackendPagingTest, AProcedureAnsweringOneArrayIsReadOnceAndNoReadRunsPastItsBound)
{
    ListServerDouble links(backend, "POST", "/rest/v1/rpc/fetch_dodor_links", numberedRows(2208), ListServerWay::ignoresRange);
    const BackendResponse all = runTask(client->rpc(QStringLiteral("fetch_dodor_links")).executeAllPages(QStringLiteral("id")));
    EXPECT_EQ(all.json(), numberedRows(2208));
    ASSERT_EQ(backend.requestsTo("POST", "/rest/v1/rpc/fetch_dodor_links").size(), 1);

    int made = 0;
    backend.on("GET", "/rest/v1/endless", [&made](const RecordedRequest &) {
        if (made >= 600 * 1000)
            return ScriptedReply::json(503, Json{{"message", "enough"}});
        Json rows = Json::array();
        for (int i = 0; i < 1000; ++i)
            rows.push_back({{"id", made++}});
        ScriptedReply reply = ScriptedReply::json(200, rows);
        reply.bareRows = true;
        return reply;
    });
    auto endless = client->from(QStringLiteral("endless"));
    endless.select();
    const BackendError error = errorOf(endless.executeAllPages());
    EXPECT_EQ(error.sentence(), QStringLiteral("The server's answer was too large to read."));
    // Each page holds none of the rows kept, so the rows before it are asked for again.
    EXPECT_LE(backend.requestsTo("GET", "/rest/v1/endless").size(), 2 * (PostgrestQuery::maxRowsRead / 999 + 1));
}

TEST_F(BackendPagingTest, AFailedOrMalformedPageFailsTheWholeRead)
{
    backend.maxRows = 1000;
    const struct
    {
        const char *table;
        ScriptedReply secondPage;
        BackendErrorKind kind;
    } cases[] = {
        {"refused", ScriptedReply::json(503, Json{{"message", "upstream timeout"}}), BackendErrorKind::http},
        {"not_a_list", ScriptedReply::json(200, Json{{"id", 1}}), BackendErrorKind::decoding},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QByteArray path = "/rest/v1/" + QByteArray(c.table);
        backend.on("GET", path, [secondPage = c.secondPage](const RecordedRequest &request) {
            if (queryValue(request, QStringLiteral("offset")) == QStringLiteral("999"))
                return secondPage;
            return ScriptedReply::json(200, numberedRows(1500));
        });
        auto query = client->from(QString::fromLatin1(c.table));
        query.select();
        EXPECT_EQ(errorOf(query.executeAllPages()).kind(), c.kind);
    }
    backend.maxRows = 0;
}

class BackendReplyLimitTest : public BackendClientTest
{
protected:
    static constexpr qint64 limit = 4096;

    BackendReplyLimitTest()
    {
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.maxReplyBytes = limit,
                                                                      .autoRefreshToken = false,
                                                                      .storageKey = QStringLiteral("session")});
    }
};

// The error a read ends with, waiting for it with a generous ceiling: a reply that is never refused
// would otherwise hang the test (the double never finishes it).
std::optional<BackendError> refusalOf(QCoro::Task<BackendResponse> reading, const std::function<void()> &meanwhile = {})
{
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> tracked = trackOutcome(std::move(reading), outcome);
    if (meanwhile)
        meanwhile();
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000) || !outcome->error)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome->error);
    } catch (const BackendError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

TEST_F(BackendReplyLimitTest, AnAnswerPastTheLimitIsRefusedAsItArrivesNotAfterItIsHeldWhole)
{
    const QString sentence = QStringLiteral("The server's answer was too large to read.");

    // Announced too long up front: refused on the headers, while the body has not come (it never would).
    ScriptedReply announced{200, QByteArray(3 * limit, ' ')};
    announced.stall = true;
    backend.on("GET", "/rest/v1/announced", announced);
    auto first = client->from(QStringLiteral("announced"));
    first.select();
    const std::optional<BackendError> refusedUpFront = refusalOf(first.execute());
    ASSERT_TRUE(refusedUpFront);
    EXPECT_EQ(refusedUpFront->kind(), BackendErrorKind::decoding);
    EXPECT_EQ(refusedUpFront->sentence(), sentence);

    // No length announced: twice the limit of an answer that never ends; only refusing it as it arrives
    // ends the read, and the connection is dropped.
    ScriptedReply streamed;
    streamed.stream = true;
    backend.on("GET", "/rest/v1/streamed", streamed);
    auto second = client->from(QStringLiteral("streamed"));
    second.select();
    const std::optional<BackendError> refusedMidway = refusalOf(second.execute(), [this] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return backend.openStreamCount() == 1; }, 10000));
        backend.sendStreamChunk("[");
        for (int i = 0; i < 8; ++i)
            backend.sendStreamChunk("\"" + QByteArray(1022, 'x') + "\",");
    });
    ASSERT_TRUE(refusedMidway);
    EXPECT_EQ(refusedMidway->kind(), BackendErrorKind::decoding);
    EXPECT_EQ(refusedMidway->sentence(), sentence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.openStreamCount() == 0; }, 10000));

    // An answer inside the limit reads as always.
    backend.on("GET", "/rest/v1/small", ScriptedReply::json(200, Json::array({std::string(limit - 100, 'y')})));
    auto third = client->from(QStringLiteral("small"));
    third.select();
    EXPECT_EQ(runTask(third.execute()).json().size(), 1u);
}

} // namespace
} // namespace quorvel::test
