/*
 * Checks the query builder from both ends: the exact request text it produces and what it makes of
 * the replies. Builder calls collect filters, orders and write options, and execute() sends them
 * as one request, which the scripted server records. The reply then passes through shaping for
 * counts and single rows, through JSON checking and through error mapping. The last test stands
 * apart from the fixture and covers a client that has no backend at all.
 */
#include "BackendTestFixture.h"

#include "backend/PostgrestQuery.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class BackendQueryTest : public BackendClientTest
{
};

TEST_F(BackendQueryTest, SelectSendsFiltersOrdersAndEmbeddedColumnsInPostgrestSyntax)
{
    backend.on("GET", "/rest/v1/notes", ScriptedReply::json(200, Json::array({{{"id", 1}}})));
    auto query = client->from(QStringLiteral("notes"));
    // The chain mixes plain values with ones holding commas, quotes, spaces and percent signs,
    // since those are the ones that need quoting or encoding.
    query.select(QStringLiteral("*, journal_entries(id, title)"))
        .eq(QStringLiteral("user_id"), QStringLiteral("abc"))
        .neq(QStringLiteral("status"), QStringLiteral("archived"))
        .gte(QStringLiteral("rank"), 3)
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .in(QStringLiteral("tag"), {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("say \"hi\"")})
        .orFilter(postgrest::condition(QStringLiteral("title"), QStringLiteral("ilike"), QStringLiteral("%x%")) + QStringLiteral(",")
                  + postgrest::condition(QStringLiteral("due"), QStringLiteral("lt"), QStringLiteral("2026-01-05T09:00:00Z")))
        .notFilter(QStringLiteral("kind"), QStringLiteral("eq"), QStringLiteral("draft"))
        .andFilter(QStringLiteral("or(title.ilike.*a*,body.ilike.*a*),or(title.ilike.*b*,body.ilike.*b*)"))
        .contains(QStringLiteral("labels"), Json::array({"x", "y z"}))
        .order(QStringLiteral("due"), {.ascending = true, .nullsFirst = false})
        .order(QStringLiteral("created_at"), {.ascending = false})
        .limit(20);
    const BackendResponse response = runTask(query.execute());

    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &sent = backend.requests().first();
    EXPECT_EQ(sent.method, "GET");
    // Parameters follow the order of the calls. In the list, "b,c" is quoted because a bare comma
    // would split it in two, and the inner quotes of say "hi" get a backslash, giving %5C%22. The
    // spaces in the select list are dropped. The labels become the array literal {x,"y z"}, with
    // its braces encoded as %7B and %7D. An order without nullsFirst gets no nulls suffix.
    EXPECT_EQ(sent.rawQuery,
              "select=*,journal_entries(id,title)&user_id=eq.abc&status=neq.archived&rank=gte.3&deleted_at=is.null"
              "&tag=in.(a,%22b,c%22,%22say%20%5C%22hi%5C%22%22)"
              "&or=(title.ilike.%25x%25,due.lt.%222026-01-05T09:00:00Z%22)&kind=not.eq.draft"
              "&and=(or(title.ilike.*a*,body.ilike.*a*),or(title.ilike.*b*,body.ilike.*b*))"
              "&labels=cs.%7Bx,%22y%20z%22%7D&order=due.asc.nullslast,created_at.desc&limit=20");
    EXPECT_EQ(sent.header("apikey"), testAnonKey.toUtf8());
    // Nobody is signed in here, so the anonymous key serves as the bearer token too.
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + testAnonKey.toUtf8());
    EXPECT_EQ(response.json()[0]["id"], 1);
}

TEST_F(BackendQueryTest, WritesSendPreferHeadersAndBodies)
{
    backend.on("POST", "/rest/v1/tasks", ScriptedReply::json(201, Json::array()));
    backend.on("PATCH", "/rest/v1/tasks", ScriptedReply{204, {}});
    backend.on("DELETE", "/rest/v1/tasks", ScriptedReply{204, {}});

    // No returning option is given, and the Prefer header checked below shows that the default is
    // to return the rows.
    runTask(client->from(QStringLiteral("tasks")).insert(Json::array({{{"title", "a"}}, {{"title", "b"}}})).execute());
    runTask(client->from(QStringLiteral("tasks"))
                .upsert(Json{{"id", 1}}, {.onConflict = QStringLiteral("user_id,day")})
                .select(QStringLiteral("id"))
                .execute());
    // Here ignoreDuplicates turns the conflict rule from merging into skipping, and no conflict
    // columns are named.
    runTask(client->from(QStringLiteral("tasks")).upsert(Json{{"id", 1}}, {.ignoreDuplicates = true, .returning = Returning::minimal}).execute());
    runTask(client->from(QStringLiteral("tasks")).update(Json{{"done", true}}, {.returning = Returning::minimal}).eq(QStringLiteral("id"), 7).execute());
    runTask(client->from(QStringLiteral("tasks")).remove({.count = CountOption::exact}).eq(QStringLiteral("id"), 7).execute());

    const auto &sent = backend.requests();
    // The requests are checked by position, in the order of the five calls above.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0].header("Prefer"), "return=representation");
    EXPECT_EQ(sent[0].body, R"([{"title":"a"},{"title":"b"}])");
    // Prefer is compared as a whole string, so the order of its parts counts: this upsert puts the
    // resolution first, while the minimal one puts return first.
    EXPECT_EQ(sent[1].header("Prefer"), "resolution=merge-duplicates,return=representation");
    EXPECT_EQ(sent[1].rawQuery, "on_conflict=user_id,day&select=id");
    EXPECT_EQ(sent[2].header("Prefer"), "return=minimal,resolution=ignore-duplicates");
    EXPECT_EQ(sent[3].method, "PATCH");
    EXPECT_EQ(sent[3].rawQuery, "id=eq.7");
    EXPECT_EQ(sent[3].body, R"({"done":true})");
    EXPECT_EQ(sent[4].method, "DELETE");
    EXPECT_EQ(sent[4].header("Prefer"), "return=representation,count=exact");
}

TEST_F(BackendQueryTest, AWriteThatMustChangeRowsFailsWhenTheReplyNamesNone)
{
    const struct
    {
        const char *name;
        ScriptedReply reply;
        // Selects the kind of write, and with it the Prefer header expected at the end of the
        // loop.
        bool minimal;
        // Whether the call must succeed; when false it must end in noRowChanged.
        bool changed;
    } cases[] = {
        {"rows returned", ScriptedReply::json(200, Json::array({{{"id", 7}}})), false, true},
        {"no rows returned", ScriptedReply::noRowChanged(), false, false},
        {"an empty body", ScriptedReply{200, {}}, false, false},
        {"minimal with a count of one", ScriptedReply{204, {}, {{"Content-Range", "0-0/1"}}}, true, true},
        {"minimal with a count of none", ScriptedReply{204, {}, {{"Content-Range", "*/0"}}}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("PATCH", "/rest/v1/tasks", c.reply);
        auto query = client->from(QStringLiteral("tasks"));
        query.update(Json{{"done", true}}, {.returning = c.minimal ? Returning::minimal : Returning::representation})
            .eq(QStringLiteral("id"), 7);
        if (c.changed) {
            // There is no value to compare: finishing without an error is the expected result.
            runTask(query.executeChangingRows());
        } else {
            const BackendError error = errorOf(query.executeChangingRows());
            EXPECT_EQ(error.kind(), BackendErrorKind::noRowChanged);
            // The server was reached and answered, so the failure must not look like a lost
            // connection.
            EXPECT_FALSE(error.isTransport());
        }
        // A minimal write asks for the count, so the reply can say what changed.
        EXPECT_EQ(backend.requests().last().header("Prefer"),
                  c.minimal ? QByteArray("return=minimal,count=exact") : QByteArray("return=representation"));
    }
}

TEST_F(BackendQueryTest, CountSingleAndMaybeSingleShapeTheReply)
{
    // The range part is "*" as no rows are listed, and the total after the slash, 42, becomes the
    // count.
    ScriptedReply counted{200, "[]", {{"Content-Type", "application/json"}, {"Content-Range", "*/42"}}};
    backend.on("HEAD", "/rest/v1/notes", counted);
    auto head = client->from(QStringLiteral("notes"));
    // The last argument asks for the count alone and turns the request into a HEAD.
    head.select(QStringLiteral("*"), CountOption::exact, true);
    EXPECT_EQ(runTask(head.execute()).count, 42);
    EXPECT_EQ(backend.requests().last().header("Prefer"), "count=exact");

    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, {{"id", "u"}}));
    auto single = client->from(QStringLiteral("profiles"));
    single.select().eq(QStringLiteral("id"), QStringLiteral("u")).single();
    EXPECT_EQ(runTask(single.execute()).json()["id"], "u");
    // This Accept value makes PostgREST answer with one object in place of an array, which is why
    // the scripted reply is a bare object.
    EXPECT_EQ(backend.requests().last().header("Accept"), "application/vnd.pgrst.object+json");

    backend.on("GET", "/rest/v1/intentions", ScriptedReply::json(200, Json::array()));
    auto maybe = client->from(QStringLiteral("intentions"));
    // Both ends of the range are included: 10 to 19 is 19 - 10 + 1 = 10 rows, sent as offset 10
    // and limit 10. The empty array then becomes null, not an error.
    maybe.select().range(10, 19).maybeSingle();
    EXPECT_TRUE(runTask(maybe.execute()).json().is_null());
    EXPECT_EQ(backend.requests().last().rawQuery, "select=*&offset=10&limit=10");

    // Calls the shaping step directly, with no request. One row in an array is unwrapped to the
    // row itself.
    EXPECT_EQ(PostgrestQuery::finish({.status = 200, .body = R"([{"a":1}])"}, true).json()["a"], 1);
    try {
        // Two rows cannot be narrowed to one, so this must throw with PGRST116, the code PostgREST
        // uses when a single row was asked for and the result is not one.
        PostgrestQuery::finish({.status = 200, .body = R"([{"a":1},{"a":2}])"}, true);
        FAIL();
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
    }
}

TEST_F(BackendQueryTest, LargePagesAreCheckedAsSmallOnesAre)
{
    // A page past the size checked off the calling thread: rows with long embedding texts.
    Json rows = Json::array();
    // Eight rows of 20,000 characters make at least 160,000 bytes, well over the 65,536 checked
    // below.
    const std::string embedding(20000, '1');
    for (int i = 0; i < 8; ++i)
        rows.push_back({{"id", i}, {"embedding", "[" + embedding + "]"}, {"created_at", "2026-12-17T05:43:22.123456+00:00"}});
    backend.on("GET", "/rest/v1/page", ScriptedReply::json(200, rows));
    auto page = client->from(QStringLiteral("page"));
    page.select();
    const BackendResponse whole = runTask(page.execute());
    // Guards the test's own premise: if the rows were made smaller, this fails, where otherwise
    // only the small-page path would be tested.
    EXPECT_GT(whole.body.size(), 64 * 1024);
    EXPECT_EQ(whole.json().size(), 8u);

    QByteArray cutBody = QByteArray::fromStdString(rows.dump());
    // The last 40 characters hold the end of the array, the timestamp and part of its key, so the
    // text now stops inside the key "created_at". It is still far above 64 KiB.
    cutBody.chop(40);
    QByteArray portalPage = "<!DOCTYPE html><html><body>" + QByteArray(100000, 'x') + "</body></html>";
    struct Case { const char *name; QByteArray body; };
    const Case cases[] = {{"cut short", cutBody}, {"html sign-in page", portalPage}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray table = "bad_" + QByteArray(c.name).replace(' ', '_');
        // Both bodies are labelled as JSON with status 200, so only reading the body can show that
        // it is bad.
        backend.on("GET", "/rest/v1/" + table, ScriptedReply{200, c.body, {{"Content-Type", "application/json"}}});
        auto query = client->from(QString::fromUtf8(table));
        query.select();
        const BackendError error = errorOf(query.execute());
        EXPECT_EQ(error.kind(), BackendErrorKind::decoding);
        EXPECT_EQ(error.sentence(), QStringLiteral("The server's reply is not valid JSON"));
    }
}

TEST_F(BackendQueryTest, ProcedureCallsPostTheirParameters)
{
    backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(200, Json::array({{{"ok", true}}})));
    const auto response = runTask(client->rpc(QStringLiteral("delete_user_account"), Json{{"user_id", "u1"}}).execute());
    EXPECT_EQ(backend.requests().last().body, R"({"user_id":"u1"})");
    EXPECT_EQ(response.json()[0]["ok"], true);

    // A procedure that returns nothing answers 204 with an empty body, which must read as null and
    // not as a decoding error.
    backend.on("POST", "/rest/v1/rpc/touch", ScriptedReply{204, {}});
    EXPECT_TRUE(runTask(client->rpc(QStringLiteral("touch")).execute()).json().is_null());
}

TEST_F(BackendQueryTest, ErrorRepliesKeepDatabaseFieldsAndTransportFailuresAreToldApart)
{
    // The hint is null on purpose: a database error may leave fields unset, and the others must
    // still be read.
    backend.on("POST", "/rest/v1/notes",
               ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key value"}, {"details", "Key (id)=(1) exists."}, {"hint", nullptr}}));
    const BackendError duplicate = errorOf(client->from(QStringLiteral("notes")).insert(Json{{"id", 1}}).execute());
    EXPECT_EQ(duplicate.kind(), BackendErrorKind::http);
    EXPECT_EQ(duplicate.status(), 409);
    EXPECT_EQ(duplicate.code(), QStringLiteral("23505"));
    EXPECT_EQ(duplicate.details(), QStringLiteral("Key (id)=(1) exists."));
    // Unlike the fixed sentence for server functions, this one carries the database's code and
    // message.
    EXPECT_TRUE(duplicate.sentence().contains(QStringLiteral("23505")));
    EXPECT_TRUE(duplicate.sentence().contains(QStringLiteral("duplicate key value")));
    EXPECT_FALSE(duplicate.isTransport());

    struct Case { const char *name; ScriptedReply reply; BackendErrorKind kind; };
    // The status is judged before the body. The 502 page is not JSON and still counts as http,
    // while "hello" with status 200 is a decoding error because a success must hold JSON.
    const Case cases[] = {
        {"html error page", ScriptedReply{502, "<html><body>Bad gateway</body></html>", {{"Content-Type", "text/html"}}}, BackendErrorKind::http},
        {"not json", ScriptedReply{200, "hello", {{"Content-Type", "text/plain"}}}, BackendErrorKind::decoding},
        {"unauthorised mid-session", ScriptedReply::json(401, {{"message", "JWT expired"}, {"code", "PGRST301"}}), BackendErrorKind::http},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a table of its own, case0 to case2, so no reply scripted for one can
        // answer another.
        const QString table = QStringLiteral("case%1").arg(index++);
        backend.on("GET", "/rest/v1/" + table.toUtf8(), c.reply);
        auto query = client->from(table);
        query.select();
        EXPECT_EQ(errorOf(query.execute()).kind(), c.kind);
    }


    // The reply is cut off on its way, after a success status.
    ScriptedReply truncated = ScriptedReply::json(200, Json::array({{{"id", 1}}}));
    truncated.truncate = true;
    backend.on("GET", "/rest/v1/truncated", truncated);
    auto cut = client->from(QStringLiteral("truncated"));
    cut.select();
    const BackendError lost = errorOf(cut.execute());
    // A cut reply may show up as a lost connection or as JSON that ends too early, so either kind
    // is accepted; the message names the one that came.
    EXPECT_TRUE(lost.isTransport() || lost.kind() == BackendErrorKind::decoding) << toString(lost.kind()).toStdString();

    // A second client aimed at a loopback port where no server is expected to listen, so the
    // connection is refused and no reply exists. That is the case isTransport() must tell apart
    // from the replies above.
    BackendClient unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")), testAnonKey, sessions, clock,
                              BackendClientOptions{.autoRefreshToken = false});
    auto refused = unreachable.from(QStringLiteral("notes"));
    refused.select();
    const BackendError down = errorOf(refused.execute());
    EXPECT_EQ(down.kind(), BackendErrorKind::unreachable);
    EXPECT_TRUE(down.isTransport());
}


} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Uses plain TEST with its own parts, because the fixture's client has a server behind it. The
// locals are destroyed in reverse order, so the client goes before the session store and clock it
// was given.
TEST(UnconfiguredBackendClient, RefusesEveryRequestWithoutSending)
{
    ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions(secrets);
    // The empty address and key are what make the client unconfigured. Building it must succeed,
    // and so must building a query; the refusal comes when the query is executed.
    BackendClient client(QUrl(), QString(), sessions, clock, BackendClientOptions{.autoRefreshToken = false});
    PostgrestQuery query = client.from(QStringLiteral("journal_entries"));
    query.select(QStringLiteral("id"));
    const auto error = test::errorOf<BackendError>(query.execute());
    // Checked before the error is dereferenced in the lines below.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::invalidRequest);
    EXPECT_EQ(QString::fromUtf8(error->what()), u"No backend is configured.");
    // Nothing was sent, so the failure must not pass for a network problem that a retry could
    // cure.
    EXPECT_FALSE(error->isTransport());
}

} // namespace
} // namespace quorvel::test
