// Every request that carries the session's token, found in the sources: each sender, its token expired by the
// server's clock while this computer's clock is a day behind, refreshes the session once and lands.
#include "BackendServiceFixture.h"
#include "EventWait.h"

#include "ShareImportClient.h"
#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAIService.h"
#include "ai/OpenAISpeechService.h"
#include "notes/ChatMessage.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "assistant/DodorChatService.h"
#include "backend/RealtimeChannel.h"
#include "semantic/ContextualInsightsService.h"
#include "semantic/EmbeddingService.h"
#include "support/ErrorDescription.h"
#include "support/UuidSource.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>

#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QString anonKey = u"anon-key-expiry"_s;
// In seconds, the unit of expires_at: 86400.
constexpr qint64 aDay = 24 * 3600;
const char *const userId = "2b5a1c9e-0000-4000-8000-0000000000cd";

// The sources of the app's modules (the tests' data folder is tests/<module>/data).
QString sourceRoot()
{
    // From tests/<module>/data, three steps up is the root. canonicalPath() gives an empty string
    // for a folder that does not exist; the test's check on the number of files found catches
    // that.
    return QDir(QStringLiteral(TUVO_TEST_DATA_DIR) + u"/../../.."_s).canonicalPath();
}

// What reads the session's token or puts a bearer on a request.
const QRegularExpression tokenUse(
    uR"(currentAccessToken\(|sendPlainAsSession\(|streamAsSession\(|[.>]perform\(|refreshAuth\(|"Authorization"|Bearer |bearerToken\(|auth\(\)\.session\()"_s);

// Matches the plain text of each source, so a mention in a comment or a string counts as a use.
// Such a file then needs a row in senders() or an entry in notSessionSenders like the rest.
QStringList filesUsingTokens()
{
    QStringList found;
    const QString root = sourceRoot();
    // A module missing from this list is not searched, and its senders would pass unnoticed.
    for (const char *module : {"Platform", "QuorvelCore", "QuorvelImport", "Tuvo_Cortivane"}) {
        QDirIterator sources(root + u'/' + QLatin1String(module), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            const QString path = sources.next();
            QFile file(path);
            // Paths are made relative to the root, because the rows and the exception list name
            // their files that way and are compared as strings.
            if (file.open(QIODevice::ReadOnly) && tokenUse.match(QString::fromUtf8(file.readAll())).hasMatch())
                found.append(QDir(root).relativeFilePath(path));
        }
    }
    // QDirIterator promises no order; sorting keeps the order of failures the same from run to
    // run.
    found.sort();
    return found;
}

// Files that match but send no session token of their own, each with why.
const std::map<QString, const char *> notSessionSenders{
    {u"Platform/backend/BackendClient.cpp"_s, "the path itself: renews on a 401 and sends once more"},
    {u"Platform/backend/BackendClient.h"_s, "the path itself"},
    {u"Platform/backend/BackendTransport.cpp"_s, "puts on the header of what the path sends"},
    {u"Platform/backend/BackendTransport.h"_s, "puts on the header of what the path sends"},
    {u"Platform/backend/AuthClient.h"_s, "declares the token reader and its renewal"},
    {u"Platform/backend/RealtimeClient.cpp"_s, "carries the token realtime's source gives"},
    {u"Platform/backend/RealtimeClient.h"_s, "carries the token realtime's source gives"},
    {u"QuorvelCore/ai/ProxyWire.cpp"_s, "builds the header its callers send through the path"},
    {u"QuorvelCore/ai/ProxyWire.h"_s, "builds the header its callers send through the path"},
    {u"QuorvelCore/gateway/SupabaseService.cpp"_s, "the gateway's reader of the token and its start-up check"},
    {u"QuorvelCore/gateway/SupabaseService.h"_s, "the gateway's reader of the token"},
    {u"QuorvelCore/gateway/SharedSessionSync.cpp"_s, "reads the session for the helpers' preferences, sends nothing"},
    {u"QuorvelCore/analytics/IngestionAnalyticsClient.cpp"_s, "the analytics project's own token"},
    {u"QuorvelCore/google/GoogleMCP.cpp"_s, "the connector's own bearer for its local server"},
    {u"Tuvo_Cortivane/integrations/GoogleHTTP.cpp"_s, "a Google account's own token"},
    {u"Tuvo_Cortivane/integrations/GoogleMCPServer.cpp"_s, "checks the bearer its clients send"},
    {u"Tuvo_Cortivane/demo/integrations/GoogleMCPProbe.cpp"_s, "probes that local server"},
    {u"Tuvo_Cortivane/demo/integrations/ClaudeCodeProbe.h"_s, "a wrong bearer the connector probe sends its own server"},
    {u"Tuvo_Cortivane/settings/connectors/NewMCPTokenSheetState.cpp"_s, "a connector token in a command shown"},
};

// One rig per sender: a session a previous run kept, which the server issued an hour ago for an hour of its
// time. This computer's clock, a day behind, gives it a day to go; the server answers it 401.
struct ExpiredSessionRig
{
    ExpiredSessionRig()
        : rig(anonKey)
    {
        // With N as this computer's time, the server's clock reads N + 86400, which is just when
        // the token ends. Here it still seems to have 24 hours left, so a look at the local clock
        // gives no reason to refresh, and the 401 is what has to bring it about.
        const Json kept{{"access_token", "access-expired"}, {"token_type", "bearer"}, {"expires_in", 3600},
                        {"expires_at", nowSecs() + aDay},   {"refresh_token", "refresh-kept"},
                        {"user", {{"id", userId}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
        // Kept under the key the last check of each row reads back, where the renewed refresh
        // token must have taken its place.
        runTask(rig.sessions.store(u"session"_s, QByteArray::fromStdString(kept.dump())));
        Json renewed = kept;
        renewed["access_token"] = "access-renewed";
        renewed["refresh_token"] = "refresh-renewed";
        // An hour after the server's present time: N + 90000 by the local clock.
        renewed["expires_at"] = nowSecs() + aDay + 3600;
        rig.backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, renewed));
        // Makes the service signed in for calls that ask it for a user; the user is published
        // without tokens, so those still come from the kept session.
        rig.service.publishSignedIn(BackendUser::fromJson(kept["user"]));
    }

    // Reads the rig's clock, not the system's, so the expiry times agree with what the client
    // under test sees.
    qint64 nowSecs() const { return rig.clock.now().toSecsSinceEpoch(); }

    // `path` answers `reply` to the renewed token and 401 "expired" to any other.
    void answerRenewedOnly(const QByteArray &method, const QByteArray &path, ScriptedReply reply)
    {
        // The reply is captured by value, because the handler runs long after the caller's
        // argument is gone. A request with no Authorization header, or with the anon key as its
        // bearer, gets the 401 too, so landing proves that the renewed token was sent.
        rig.backend.on(method, path, [reply](const RecordedRequest &request) {
            return request.header("Authorization") == "Bearer access-renewed"
                       ? reply
                       : ScriptedReply::json(401, {{"code", 401}, {"error_code", "bad_jwt"}, {"msg", "invalid JWT: token is expired"}});
        });
    }

    // The rig comes first, so it is destroyed after the id source and the network manager that the
    // calls use beside it.
    BackendServiceRig rig;
    SequentialUuidSource uuids;
    QNetworkAccessManager network;
};

// The least a chat reply needs here: one choice with an assistant message. The content is plain
// text to the wire, even where it is itself JSON, as in the insights row.
ScriptedReply chatAnswer(const std::string &content)
{
    return ScriptedReply::json(200, {{"choices", Json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}})}});
}

// One request to be tested. The test runs script on a fresh rig, awaits call, then counts the
// requests that arrived at method and path. A new user of the session's token gets a row of this
// kind.
struct Sender
{
    // The sources whose request this is (a file that hands its token to another sender names it here too).
    QStringList files;
    // Method and path must be the ones script gives to answerRenewedOnly. If they differ, the test
    // counts requests on another route and finds none of the two it expects.
    QByteArray method;
    QByteArray path;
    // Scripts the request's route (answerRenewedOnly) and whatever else the call asks for.
    std::function<void(ExpiredSessionRig &)> script;
    // Must throw when the request does not land, as the error is how the test learns of it. Where
    // a service reports failure by its return value, the call turns that into an exception. The
    // closures live in the test's list of rows, which outlasts the coroutines started from them.
    std::function<QCoro::Task<>(ExpiredSessionRig &)> call;
};

QList<Sender> senders()
{
    // Captured by copy in the scripts below, since they run after this function has returned.
    const QByteArray proxy = "/functions/v1/ai-proxy";
    return {
        {{u"Platform/backend/PostgrestQuery.cpp"_s}, "GET", "/rest/v1/journal_entries",
         [](ExpiredSessionRig &r) { r.answerRenewedOnly("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array())); },
         [](ExpiredSessionRig &r) -> QCoro::Task<> { co_await r.rig.client.from(u"journal_entries"_s).select().execute(); }},
        {{u"Platform/backend/StorageBucket.cpp"_s}, "POST", "/storage/v1/object/recordings/a/take.m4a",
         [](ExpiredSessionRig &r) {
             // The object path is the bucket name followed by the name given to upload:
             // "recordings" and "a/take.m4a".
             r.answerRenewedOnly("POST", "/storage/v1/object/recordings/a/take.m4a", ScriptedReply::json(200, {{"Key", "recordings/a/take.m4a"}}));
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             co_await r.rig.client.storage(u"recordings"_s).upload(u"a/take.m4a"_s, QByteArray("m4a-bytes"));
         }},
        {{u"Platform/backend/FunctionsClient.cpp"_s}, "POST", "/functions/v1/journal-chat",
         [](ExpiredSessionRig &r) { r.answerRenewedOnly("POST", "/functions/v1/journal-chat", ScriptedReply::json(200, {{"ok", true}})); },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             co_await r.rig.client.functions().invoke(u"journal-chat"_s, {.body = Json::object()});
         }},
        {{u"Platform/backend/AuthClient.cpp"_s}, "GET", "/auth/v1/user",
         [](ExpiredSessionRig &r) {
             r.answerRenewedOnly("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"created_at", "2026-01-01T00:00:00Z"}}));
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             // The result is a value, so without this test a probe that found the session dead
             // would count as landed.
             const SupabaseService::SessionCheck check = co_await r.rig.service.verifySession();
             if (check != SupabaseService::SessionCheck::alive)
                 throw std::runtime_error("the session probe did not find the session alive");
             co_return;
         }},
        {{u"QuorvelCore/ai/OpenAIService.cpp"_s}, "POST", proxy + "/chat/completions",
         [proxy](ExpiredSessionRig &r) { r.answerRenewedOnly("POST", proxy + "/chat/completions", chatAnswer("Hello")); },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             // Local to the coroutine, so the service stays alive across the co_await and goes
             // when the call ends. The other rows build theirs the same way.
             OpenAIService ai(OpenAIService::Collaborators{r.rig.service, r.rig.clock, r.uuids});
             co_await ai.chat({ChatMessage{QUuid(), u"user"_s, u"Hi"_s, {}, {}}}, std::nullopt);
         }},
        {{u"QuorvelCore/ai/OpenAISpeechService.cpp"_s}, "POST", proxy + "/audio/speech",
         [proxy](ExpiredSessionRig &r) {
             // Audio bytes and their content type are given raw, because the JSON helper would not
             // fit this reply.
             r.answerRenewedOnly("POST", proxy + "/audio/speech", ScriptedReply{200, "ID3-mp3", {{"Content-Type", "audio/mpeg"}}});
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             OpenAIService ai(OpenAIService::Collaborators{r.rig.service, r.rig.clock, r.uuids});
             OpenAISpeechService speech(ai, r.rig.service, r.rig.clock);
             co_await speech.synthesize(u"Hello"_s, u"alloy"_s, std::nullopt);
         }},
        {{u"QuorvelCore/ai/ElevenLabsTTSService.cpp"_s}, "POST", proxy + "/tts/voice-1",
         [proxy](ExpiredSessionRig &r) {
             r.answerRenewedOnly("POST", proxy + "/tts/voice-1", ScriptedReply{200, "ID3-mp3", {{"Content-Type", "audio/mpeg"}}});
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             ElevenLabsTTSService tts(r.rig.service, r.rig.clock);
             co_await tts.synthesize(u"Hello"_s, u"voice-1"_s);
         }},
        {{u"QuorvelCore/semantic/EmbeddingService.cpp"_s}, "POST", proxy + "/embeddings",
         [proxy](ExpiredSessionRig &r) {
             // One vector for the one text asked about, with index 0 tying the two together.
             r.answerRenewedOnly("POST", proxy + "/embeddings",
                                 ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {0.5}}, {"index", 0}}})},
                                                           {"model", "text-embedding-3-small"},
                                                           {"usage", {{"prompt_tokens", 3}, {"total_tokens", 3}}}}));
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             EmbeddingService embeddings(r.rig.service, r.rig.clock, &r.uuids);
             co_await embeddings.generateEmbedding(u"groceries"_s);
         }},
        {{u"QuorvelCore/semantic/ContextualInsightsService.cpp"_s}, "POST", proxy + "/chat/completions",
         [proxy](ExpiredSessionRig &r) {
             // The similar notes are asked for first, as the renewed session or not; the insights' own
             // request meets the expiry.
             r.rig.backend.on("POST", proxy + "/embeddings",
                              ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {0.5}}, {"index", 0}}})},
                                                        {"model", "text-embedding-3-small"},
                                                        {"usage", {{"prompt_tokens", 3}, {"total_tokens", 3}}}}));
             // No similar notes come back, so the insights rest on the note, its task and the
             // context passed in.
             r.rig.backend.on("POST", "/rest/v1/rpc/match_journal_entries", ScriptedReply::json(200, Json::array()));
             // The model's answer is a JSON array inside a string; its three items are what the
             // call counts afterwards.
             r.answerRenewedOnly("POST", proxy + "/chat/completions", chatAnswer("[\"one\", \"two\", \"three\"]"));
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             EmbeddingService embeddings(r.rig.service, r.rig.clock, &r.uuids);
             ContextualInsightsService insights(r.rig.service, embeddings, r.rig.clock, u"en_US"_s, u"UTC"_s);
             JournalEntry note;
             note.id = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-000000000001"_s);
             note.rawContent = u"Plan the launch"_s;
             JournalTask task;
             task.id = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-000000000002"_s);
             task.title = u"Plan"_s;
             const QStringList answer = co_await insights.generateInsights(note, {task}, u"ctx"_s);
             // A count other than three means the scripted answer was not used, even if nothing
             // was thrown.
             if (answer.size() != 3)
                 throw std::runtime_error("the insights did not land");
         }},
        {{u"QuorvelCore/assistant/DodorChatService.cpp"_s}, "POST", "/functions/v1/dodor-agent",
         [](ExpiredSessionRig &r) {
             // Two server-sent events, each closed by a blank line: one with the text and one that
             // ends the stream. The 401 is a plain JSON reply instead, so the sender has to notice
             // the expiry before it reads events.
             const QByteArray events = "event: delta\ndata: {\"text\":\"You decided to ship.\"}\n\nevent: done\ndata: {}\n\n";
             r.answerRenewedOnly("POST", "/functions/v1/dodor-agent",
                                 ScriptedReply{200, events, {{"Content-Type", "text/event-stream"}}});
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             DodorChatService dodor(r.rig.service, [] { return u"Europe/Berlin"_s; });
             // The full text is compared, so a retry that lost the answer or delivered it twice
             // would fail the row.
             const QString answer = co_await dodor.fullAnswer(u"What did I decide?"_s, {}, std::nullopt, std::nullopt, std::nullopt);
             if (answer != u"You decided to ship.")
                 throw std::runtime_error("Ask did not answer the question");
         }},
        {{u"QuorvelImport/ShareImportClient.cpp"_s, u"Tuvo_Cortivane/dictation/AppLinkSave.cpp"_s}, "POST", "/functions/v1/share-import",
         [](ExpiredSessionRig &r) {
             // An empty uploads list leaves nothing to send after the import itself, which keeps
             // the exchange to the route being counted.
             r.answerRenewedOnly("POST", "/functions/v1/share-import",
                                 ScriptedReply::json(200, {{"import_id", "imp-1"}, {"new_messages", 1}, {"needs_self_name", false},
                                                           {"participants", {"Ada"}}, {"uploads", Json::array()},
                                                           {"plain_note_only", false}}));
         },
         [](ExpiredSessionRig &r) -> QCoro::Task<> {
             // As the link saver builds it: the token read from the session, sent as the session's.
             const QString token = co_await r.rig.service.currentAccessToken();
             // The token was read while the local clock still took it for valid, so the client
             // starts out with the expired one.
             ShareImportClient client(r.rig.backend.url(), anonKey, token, r.network, r.rig.clock);
             // Ties the request to the client's session. The token handed over above is a fixed
             // string, and a second attempt needs the renewed one from the session.
             client.sendAsSessionOf(r.rig.client);
             co_await client.beginChat({.entryId = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-000000000003"_s),
                                        .text = u"[1/5/26, 09:00] Ada: hi"_s, .now = r.rig.clock.now()});
         }},
    };
}

// A pointer parameter is copied into the coroutine's frame, but the rig behind it is not: the
// caller must keep the rig alive until the task has ended.
QCoro::Task<> subscribeChannel(ExpiredSessionRig *r)
{
    RealtimeChannel *channel = r->rig.client.realtime().channel(u"journal-entries"_s);
    // The change handler is empty because this is about joining; no changes are sent.
    channel->onPostgresChanges({.table = u"journal_entries"_s}, [](const PostgresChange &) {});
    co_await channel->subscribe();
}

// Works in three steps: the files found in the sources are compared with the rows and the
// exception list, in both directions; each row is then run on its own rig; last comes the realtime
// join, whose refusal arrives on the socket and not as an HTTP status.
TEST(SessionTokenSendersTest, EverySenderOfTheSessionsTokenRefreshesOnceOnAServerSideExpiryAndLands)
{
    const QStringList found = filesUsingTokens();
    // With a wrong root the search would find nothing, and the loop over the found files would
    // pass without checking one. Stopping here names the real cause.
    ASSERT_GT(found.size(), 10) << "the sources were not found under " << sourceRoot().toStdString();

    QList<Sender> rows = senders();
    // Realtime's 401 is a refused join: it is run below, on the socket.
    const QString realtimeFile = u"Platform/backend/RealtimeChannel.cpp"_s;
    // Starts with the realtime file, which has no row but must still be matched by the search.
    QSet<QString> covered{realtimeFile};
    for (const Sender &row : std::as_const(rows))
        covered.unite(QSet<QString>(row.files.cbegin(), row.files.cend()));
    // A file that newly touches a bearer token fails here until somebody decides whether it sends
    // the session's.
    for (const QString &file : found) {
        EXPECT_TRUE(covered.contains(file) || notSessionSenders.count(file))
            << file.toStdString() << " reads or sends a bearer token: give it a row here";
    }
    // The other direction: a row or an exception whose file has moved or no longer matches would
    // otherwise stay on and hide a later change.
    for (const QString &file : std::as_const(covered))
        EXPECT_TRUE(found.contains(file)) << file.toStdString() << " no longer sends the session's token: drop its row";
    for (const auto &[file, why] : notSessionSenders)
        EXPECT_TRUE(found.contains(file)) << file.toStdString() << " no longer matches: drop it from the list";

    for (const Sender &row : std::as_const(rows)) {
        // Puts the row's first file into the failure messages of this pass, since the checks are
        // shared by the rows.
        SCOPED_TRACE(row.files.first().toStdString());
        // A new rig for each row brings back the expired token and starts the request counts at
        // zero. Declared before the task, it is also destroyed after it, which matters because the
        // call holds a reference to it.
        ExpiredSessionRig r;
        row.script(r);
        // Shared with the tracking coroutine, which writes the result into it.
        const auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> running = trackOutcome(row.call(r), outcome);
        // Every row is run, whichever fails.
        if (!waitUntil([&] { return outcome->done; }, 20000)) {
            ADD_FAILURE() << "the request never ended";
            // The checks below are about a finished request, so a row that timed out skips them
            // and the next one runs.
            continue;
        }
        EXPECT_FALSE(outcome->error) << "the request did not land: " << describeError(outcome->error).toStdString();
        const QList<RecordedRequest> sent = r.rig.backend.requestsTo(row.method, row.path);
        // One request would mean that the 401 was not followed by a retry, or that the token was
        // renewed beforehand; three or more, that the sender repeats itself.
        EXPECT_EQ(sent.size(), 2) << "sent once, then once more after the refresh";
        // The line above records a wrong count without stopping, so the size is tested again
        // before at(0) and at(1) are read.
        if (sent.size() == 2) {
            EXPECT_EQ(sent.at(0).header("Authorization"), "Bearer access-expired");
            EXPECT_EQ(sent.at(1).header("Authorization"), "Bearer access-renewed");
            // The retry must carry the whole body again, not an empty or partly read one.
            EXPECT_EQ(sent.at(1).body, sent.at(0).body);
        }
        // A sender that renews the token itself on top of the client's own renewal would show up
        // as 2.
        EXPECT_EQ(r.rig.backend.requestsTo("POST", "/auth/v1/token").size(), 1) << "one refresh";
        // Looks in the keyring, because a renewed token held in memory alone would be lost at the
        // next start.
        EXPECT_TRUE(r.rig.secrets.contents().value(u"session"_s).contains("refresh-renewed")) << "the new refresh token is kept";
    }

    SCOPED_TRACE(realtimeFile.toStdString());
    ExpiredSessionRig r;
    // Decides by the token in the join's payload, as answerRenewedOnly does by the header: the
    // renewed token is accepted and other joins get an error whose reason speaks of an expired
    // token.
    r.rig.backend.answerJoin = [](const Json &join) -> Json {
        if (join.value("access_token", "") == "access-renewed")
            return {{"status", "ok"}, {"response", {{"postgres_changes", Json::array()}}}};
        return {{"status", "error"}, {"response", {{"reason", "InvalidJWTToken: Token has expired 3 seconds ago"}}}};
    };
    const auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(subscribeChannel(&r), outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    EXPECT_FALSE(outcome->error) << "the channel was not joined: " << describeError(outcome->error).toStdString();
    const QList<Json> joins = r.rig.backend.socketMessages(u"phx_join"_s);
    // Stops the test on a wrong count, so that both joins can be read below: the refused one with
    // the old token and the accepted one with the new.
    ASSERT_EQ(joins.size(), 2);
    EXPECT_EQ(joins.at(0)["payload"]["access_token"], "access-expired");
    EXPECT_EQ(joins.at(1)["payload"]["access_token"], "access-renewed");
    // The refused join must lead to one refresh, the same rule the HTTP rows are held to.
    EXPECT_EQ(r.rig.backend.requestsTo("POST", "/auth/v1/token").size(), 1);
}

} // namespace
} // namespace quorvel::test
