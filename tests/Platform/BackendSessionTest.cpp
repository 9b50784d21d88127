/*
 * Runs the backend client's session handling and transfers against a scripted server, with a clock
 * that the tests move by hand. A test scripts replies, starts a call as a coroutine task, waits
 * until the server or the task has reached a known point, and only then advances the clock or
 * releases a held reply. Results are checked from several sides: the task's error, the client's
 * current session, the token in the secret store, the recorded auth events and the requests the
 * server saw. The order of these steps matters, because a clock moved too early would test a timer
 * that is not yet set.
 */
#include "BackendTestFixture.h"

#include "backend/AuthEventStream.h"
#include "backend/StorageBucket.h"
#include "LogCapture.h"
#include "EventWait.h"

#include <QtCore/QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Rethrows the stored exception to read its kind, as an exception_ptr cannot be inspected
// directly. The pointer must hold an exception: rethrowing a null one is undefined, so callers
// check or expect an error first.
BackendErrorKind kindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        return backendError.kind();
    } catch (...) {
    }
    // An exception that is not a BackendError also ends here, so invalidRequest from this helper
    // does not prove that the client reported that kind.
    return BackendErrorKind::invalidRequest;
}

class BackendSessionTest : public BackendClientTest
{
protected:
    BackendSessionTest()
    {
        // The AuthClient is both sender and context, so the connection lasts as long as that one
        // object. A client made later in a test is not recorded in events unless it is connected
        // too.
        QObject::connect(&client->auth(), &AuthClient::changed, &client->auth(),
                         [this](const AuthChange &change) { events.append(change.event); });
    }

    // Callers wrap this in ASSERT_TRUE, so a condition that never comes true stops the test there
    // and later lines do not read an unfinished outcome.
    static bool waitUntil(const std::function<bool()> &done) { return test::waitUntil(done, 5000); }

    // Reads the token from the secret store and not from the client, so a test can tell a session
    // dropped only in memory from one that is gone from storage as well. The result is empty both
    // when nothing is stored and when the stored JSON has no access_token.
    QString storedAccessToken() const
    {
        const QByteArray stored = secrets.contents().value(QStringLiteral("session"));
        if (stored.isEmpty())
            return {};
        return QString::fromStdString(Json::parse(stored.toStdString()).value("access_token", ""));
    }

    // Events in the order they were emitted. Tests clear the list after their set-up steps, so
    // that what remains comes from the step under test.
    QList<AuthEvent> events;
};

// A recording whose bytes become readable only as the test lets them through: a slow uplink.
class MeteredRecording : public QIODevice
{
public:
    explicit MeteredRecording(qint64 size)
        : m_data(size, 'a')
    {
        // Unbuffered keeps pos() in step with what readData() has handed out. With QIODevice's own
        // read buffer, bytes fetched ahead could make the two differ, and readData() copies from
        // pos().
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void release(qint64 bytes)
    {
        // Capped at the size, so releasing more than is left cannot let readData() run past the
        // end of the data. The signal follows the new limit, because a reader that got 0 bytes
        // needs it to try again and must then find the bytes there.
        m_allowed = std::min<qint64>(m_allowed + bytes, m_data.size());
        Q_EMIT readyRead();
    }
    qint64 released() const { return m_allowed; }

    // The device reports its full size from the start and is at its end only when the whole size
    // has been read. Bytes held back therefore look like a pause and not like a shorter file.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool atEnd() const override { return pos() >= m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Only released bytes that are still unread count. With 65536 released and pos() at 65536
        // the count is 0; after another release of 65536, up to 65536 bytes can be read.
        const qint64 count = std::min(maxSize, m_allowed - pos());
        if (count <= 0)
            return 0;
        std::memcpy(data, m_data.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_allowed = 0;
};

// --- transport -------------------------------------------------------------------------------------

TEST_F(BackendSessionTest, SlowUplinkThatKeepsSendingIsNotCutOffAndAStalledTransferIs)
{
    signIn();
    const QByteArray path = "/storage/v1/object/journal-recordings/2b5a1c9e-0000-4000-8000-000000000001/meeting.m4a";
    backend.on("POST", path, ScriptedReply::json(200, {{"Key", "journal-recordings/2b5a1c9e-0000-4000-8000-000000000001/meeting.m4a"},
                                                        {"Id", "8f3e2c1a-5b6d-4e7f-8a9b-0c1d2e3f4a5b"}}));
    // 2 MiB at 64 KiB per 20 s of virtual time: over ten minutes in all, never a minute without progress.
    constexpr qint64 total = 2 * 1024 * 1024;
    // 2 MiB in chunks of 64 KiB makes 32 rounds, and 32 times 20 s is 640 s of virtual time.
    constexpr qint64 chunk = 64 * 1024;
    auto recording = std::make_shared<MeteredRecording>(total);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> upload = trackOutcome(client->storage(QStringLiteral("journal-recordings"))
                                     .uploadDevice(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001/meeting.m4a"), recording),
                                 outcome);
    // A failed upload also ends the loop, so the test goes on to print the error kind instead of
    // feeding a device nobody reads.
    while (recording->released() < total && !outcome->done) {
        recording->release(chunk);
        // The clock may move only after the server has the released bytes. Otherwise three rounds
        // of 20 s could add up to a minute without progress and trip the timeout that this half
        // expects to stay quiet. An outcome that is done ends the wait too, as a finished upload
        // need not count as in flight any more.
        ASSERT_TRUE(waitUntil([&] { return backend.bytesInFlight() >= recording->released() || outcome->done; }));
        clock.advance(20s);
    }
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    // The kind is read only when there is an error, since kindOf() must not be given a null
    // pointer.
    EXPECT_FALSE(outcome->error) << (outcome->error ? toString(kindOf(outcome->error)).toStdString() : "");
    const auto uploads = backend.requestsTo("POST", path);
    // One request with the whole body shows that the slow upload was neither restarted nor sent in
    // parts.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().body.size(), total);

    // A download whose server stops sending fails once a whole minute passes without a byte.
    ScriptedReply stalled = ScriptedReply::html(200, QByteArray(4096, 'x'));
    stalled.stall = true;
    backend.on("GET", "/storage/v1/object/journal-recordings/2b5a1c9e-0000-4000-8000-000000000001/old.m4a", stalled);
    auto downloadOutcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> download = trackOutcome(client->storage(QStringLiteral("journal-recordings"))
                                       .download(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000001/old.m4a")),
                                   downloadOutcome);
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("GET", "/storage/v1/object/journal-recordings/2b5a1c9e-0000-4000-8000-000000000001/old.m4a").isEmpty(); }));
    clock.advance(59s);
    ASSERT_TRUE(settleEvents()); // a watchdog that fired would have aborted the reply on this thread
    EXPECT_FALSE(downloadOutcome->done);
    // Together 120 s have passed. If the first bytes were read only after the first advance, at 59
    // s, the minute without data runs out at 119 s, which is still covered.
    clock.advance(61s); // past a minute without a byte, whenever the first bytes were read
    ASSERT_TRUE(waitUntil([&] { return downloadOutcome->done; }));
    EXPECT_EQ(kindOf(downloadOutcome->error), BackendErrorKind::timeout);
}

// --- refresh ---------------------------------------------------------------------------------------

TEST_F(BackendSessionTest, EventsPushedInABurstAllArriveAndTheWaiterSurvivesThem)
{
    // Two changes pushed before the listener wakes (an initial session and a refresh at start-up).
    AuthEventStream stream;
    auto received = std::make_shared<QList<AuthEvent>>();
    auto outcome = std::make_shared<TaskOutcome>();
    // A static function keeps its arguments in the coroutine frame. A capturing lambda would keep
    // them in the lambda object, which could be gone when the coroutine resumes.
    struct Listener
    {
        static QCoro::Task<> run(AuthEventStream *stream, std::shared_ptr<QList<AuthEvent>> received)
        {
            // next() yields an empty optional once the stream is closed, and that ends the loop
            // and so the task.
            while (const std::optional<AuthChange> change = co_await stream->next())
                received->append(change->event);
        }
    };
    QCoro::Task<> listener = trackOutcome(Listener::run(&stream, received), outcome);
    // Later rounds show that the listener waits properly again after a burst: the totals must
    // reach 3, 6 and 9.
    for (int round = 0; round < 3; ++round) {
        stream.push(AuthChange{AuthEvent::tokenRefreshed, std::nullopt});
        stream.push(AuthChange{AuthEvent::initialSession, std::nullopt});
        stream.push(AuthChange{AuthEvent::userUpdated, std::nullopt});
        ASSERT_TRUE(waitUntil([&] { return received->size() == 3 * (round + 1); }));
        ASSERT_TRUE(settleEvents()); // the late wake-ups of the burst run here
    }
    // The listener holds a plain pointer to the stream, so it has to finish before the stream goes
    // out of scope.
    stream.close();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(received->first(), AuthEvent::tokenRefreshed);
}

TEST_F(BackendSessionTest, OnlyARefusalFromTheTokenEndpointEndsTheSession)
{
    // One reply of the token endpoint and what it must do to the session. The code is compared
    // only where ends is true, so it stays empty for the other rows.
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        bool ends;
        QString code;
    };
    // The body would be a valid session if it arrived whole. Were the cut reply accepted, the
    // stored token would be x and not access-old, and the check below would catch it.
    ScriptedReply cut = ScriptedReply::json(200, sessionJson("x", "y", 0));
    cut.truncate = true;
    const QList<Case> cases = {
        {"nginx 503 page", ScriptedReply::nginxUnavailable(), false, {}},
        {"gateway 502", ScriptedReply::json(502, {{"message", "An invalid response was received from the upstream server"}}), false, {}},
        {"cloudflare 504", ScriptedReply::html(504, "error code: 504"), false, {}},
        {"proxy 403 page", ScriptedReply::html(403, "<html><body><h1>403 Forbidden</h1></body></html>"), false, {}},
        {"connection lost", cut, false, {}},
        {"unknown refresh token", ScriptedReply::json(400, {{"code", 400}, {"error_code", "refresh_token_not_found"},
                                                            {"msg", "Invalid Refresh Token: Refresh Token Not Found"}}),
         true, QStringLiteral("refresh_token_not_found")},
        {"older grant refusal", ScriptedReply::json(400, {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token: Already Used"}}),
         true, QStringLiteral("invalid_grant")},
        {"revoked session", ScriptedReply::json(403, {{"code", 403}, {"error_code", "session_not_found"},
                                                      {"msg", "Session from session_id claim in JWT does not exist"}}),
         true, QStringLiteral("session_not_found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With only 30 s left on the token, the session() call below goes to the token endpoint
        // instead of handing out the token as it is.
        signIn("access-old", 30);
        events.clear();
        backend.on("POST", "/auth/v1/token", c.reply);
        const BackendError error = errorOf(client->auth().session());
        EXPECT_EQ(client->auth().currentSession().has_value(), !c.ends);
        EXPECT_EQ(storedAccessToken(), c.ends ? QString() : QStringLiteral("access-old"));
        EXPECT_EQ(events.contains(AuthEvent::signedOut), c.ends);
        // An ended session has no retry to follow, so the rest of the loop is for kept sessions.
        if (c.ends) {
            EXPECT_EQ(error.code(), c.code);
            continue;
        }
        // Kept sessions are retried with back-off: nothing at once, a new try after 2 s, then 4 s.
        LogCapture logs;
        const auto retriesFailed = [&] { return logs.lines().filter(QStringLiteral("keeping the session")).size(); };
        // Drops the first attempt from the record, so that the request counts below start at zero.
        backend.clearRequests();
        clock.advance(1s);
        ASSERT_TRUE(settleEvents());
        // One of the 2 s has passed, so 1 s must be left on the timer.
        EXPECT_EQ(clock.nextDueIn(), std::optional<Clock::Duration>(1s)) << "the retry still waits, so nothing was sent";
        EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").isEmpty());
        clock.advance(1s);
        // The request reaching the server is not enough. The log line shows that the client has
        // dealt with the failure, and the clock must not move before that, or the next delay would
        // be counted from a later moment.
        ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", "/auth/v1/token").size() == 1 && retriesFailed() == 1; }));
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-new", "refresh-2", nowSecs() + 3600)));
        // The second delay is 4 s, so this moves 3 s and leaves 1 s, which the next check reads
        // from the clock.
        clock.advance(AuthClient::refreshRetryDelay(1) - 1s);
        ASSERT_TRUE(settleEvents());
        EXPECT_EQ(clock.nextDueIn(), std::optional<Clock::Duration>(1s)) << "the second retry still waits";
        EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1);
        clock.advance(1s);
        // Waits for the new token in the store, the last place it has to reach for a restart to
        // find it; the session in memory is checked after that.
        ASSERT_TRUE(waitUntil([&] { return storedAccessToken() == QStringLiteral("access-new"); }));
        EXPECT_FALSE(events.contains(AuthEvent::signedOut));
        EXPECT_EQ(client->auth().currentSession()->accessToken, QStringLiteral("access-new"));
    }
}

TEST_F(BackendSessionTest, ARefreshReplyStartedBeforeSignOutOrAnAccountChangeRestoresNothing)
{
    // Sign-out while the refresh is out.
    signIn("access-a", 3600);
    ScriptedReply late = ScriptedReply::json(200, sessionJson("access-a2", "refresh-a2", nowSecs() + 3600));
    // The reply stays at the server until it is released, which fixes the order: refresh sent,
    // account gone, refresh answered.
    late.hold = true;
    backend.on("POST", "/auth/v1/token", late);
    backend.on("POST", "/auth/v1/logout", ScriptedReply{.status = 204, .body = {}, .headers = {}});
    auto refresh = std::make_shared<TaskOutcome>();
    QCoro::Task<> refreshing = trackOutcome(client->auth().refreshSession(), refresh);
    // Sign-out may start only once the refresh has reached the server; otherwise the test would
    // not cover a reply that is already on its way.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    runTask(client->auth().signOut());
    // Removes the events of the sign-out itself, so the empty list below means that the late reply
    // caused none.
    events.clear();
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return refresh->done; }));
    EXPECT_TRUE(refresh->error);
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_TRUE(storedAccessToken().isEmpty());
    EXPECT_TRUE(events.isEmpty());

    // Account A's refresh comes back after B has signed in: B stays.
    signIn("access-a", 3600);
    backend.on("POST", "/auth/v1/token", late);
    auto refreshA = std::make_shared<TaskOutcome>();
    QCoro::Task<> refreshingA = trackOutcome(client->auth().refreshSession(), refreshA);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    Json userB = sessionJson("access-b", "refresh-b", nowSecs() + 3600);
    // A different user id makes this a change of account and not a new session of the same one.
    userB["user"]["id"] = "7c1d2e3f-0000-4000-8000-00000000000b";
    // The password sign-in uses the same token endpoint as the refresh. B's reply is therefore
    // scripted only after A's request is being held, or A's refresh could receive it.
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, userB));
    runTask(client->auth().signInWithPassword(QStringLiteral("bo@example.com"), QStringLiteral("pw-b")));
    events.clear();
    backend.releaseHeldReplies();
    // How A's own call ends is left open here; what counts is that B's session, the stored token
    // and the events stay untouched.
    ASSERT_TRUE(waitUntil([&] { return refreshA->done; }));
    EXPECT_EQ(client->auth().currentSession()->accessToken, QStringLiteral("access-b"));
    EXPECT_EQ(storedAccessToken(), QStringLiteral("access-b"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(BackendSessionTest, AuthErrorsKeepTheServersErrorCodeBesideTheStatus)
{
    backend.on("POST", "/auth/v1/verify", ScriptedReply::json(403, {{"code", 403}, {"error_code", "otp_expired"},
                                                                     {"msg", "Token has expired or is invalid"}}));
    const BackendError error = errorOf(client->auth().verifyOtp(QStringLiteral("ada@example.com"), QStringLiteral("123456"),
                                                                QStringLiteral("email")));
    EXPECT_EQ(error.status(), 403);
    // The body has both a numeric code and a textual error_code. The text is what code() returns,
    // while the number is already known from the status.
    EXPECT_EQ(error.code(), QStringLiteral("otp_expired"));
    EXPECT_EQ(error.message(), QStringLiteral("Token has expired or is invalid"));
    // Database errors keep their own code.
    const BackendError database = BackendError::fromHttpReply(
        409, R"({"code":"23505","details":"Key (id)=(1) already exists.","hint":null,"message":"duplicate key value violates unique constraint \"notes_pkey\""})");
    // This body has no error_code, so its own code field is used.
    EXPECT_EQ(database.code(), QStringLiteral("23505"));
}

// --- sign-out --------------------------------------------------------------------------------------

TEST_F(BackendSessionTest, SignOutRenewsAnExpiredTokenAndAlwaysEndsTheLocalSession)
{
    signIn("access-expired", 10);
    // The token had 10 s left, so it is now 50 s past its expiry.
    clock.advance(60s); // the access token is past its time
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-fresh", "refresh-2", nowSecs() + 3600)));
    // The answer depends on the token sent, so a logout with the expired token would be refused
    // and would show up as an extra or wrong request below.
    backend.on("POST", "/auth/v1/logout", [](const RecordedRequest &request) {
        return request.header("Authorization") == "Bearer access-fresh"
                   ? ScriptedReply{.status = 204, .body = {}, .headers = {}}
                   : ScriptedReply::json(401, {{"code", 401}, {"error_code", "bad_jwt"}, {"msg", "invalid JWT: token is expired"}});
    });
    runTask(client->auth().signOut(SignOutScope::global));
    const auto logouts = backend.requestsTo("POST", "/auth/v1/logout");
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts.first().header("Authorization"), "Bearer access-fresh");
    EXPECT_EQ(logouts.first().rawQuery, "scope=global");
    EXPECT_FALSE(client->auth().currentSession().has_value());

    // A server that cannot be told still leaves this device signed out.
    ScriptedReply cut = ScriptedReply::json(200, Json::object());
    cut.truncate = true;
    for (const ScriptedReply &reply : {ScriptedReply::nginxUnavailable(), cut}) {
        signIn("access-1", 3600);
        events.clear();
        backend.on("POST", "/auth/v1/logout", reply);
        runTask(client->auth().signOut());
        EXPECT_FALSE(client->auth().currentSession().has_value());
        EXPECT_TRUE(storedAccessToken().isEmpty());
        // The comparison is with the whole list, so a second signedOut or any other event fails
        // the test too.
        EXPECT_EQ(events, QList<AuthEvent>{AuthEvent::signedOut});
    }
}

// This computer's clock a day behind the server's: by the client's reckoning the session a previous run kept has
// a day to go, but the server finds it expired an hour after it was issued. Every kind of call refreshes the
// session on the 401 and is sent once more with the new token; a session that cannot be refreshed leaves the 401
// standing, once.
TEST_F(BackendSessionTest, ATokenTheServerFindsExpiredIsRefreshedAndTheCallSentOnceMore)
{
    // The server's present is nowSecs() + aDay. A token that expires at that moment is finished
    // for the server and still has 24 hours on this computer.
    constexpr qint64 aDay = 24 * 3600;
    struct Call
    {
        const char *name;
        QByteArray method, path;
        // Each sender is a coroutine lambda without captures, so it has no closure state to lose
        // while suspended. The query or functions object is a local of the coroutine and lives
        // across its co_await.
        std::function<QCoro::Task<BackendResponse>(BackendClient &)> send;
    };
    const QList<Call> calls{
        {"insert", "POST", "/rest/v1/entries",
         [](BackendClient &c) -> QCoro::Task<BackendResponse> {
             auto query = c.from(QStringLiteral("entries"));
             query.insert(Json{{"title", "Groceries"}});
             co_return co_await query.execute();
         }},
        {"update", "PATCH", "/rest/v1/entries",
         [](BackendClient &c) -> QCoro::Task<BackendResponse> {
             auto query = c.from(QStringLiteral("entries"));
             query.update(Json{{"title", "Groceries"}}).eq(QStringLiteral("id"), QStringLiteral("e1"));
             co_return co_await query.execute();
         }},
        {"procedure", "POST", "/rest/v1/rpc/merge_onboarding_answers",
         [](BackendClient &c) -> QCoro::Task<BackendResponse> {
             const PostgrestQuery call = c.rpc(QStringLiteral("merge_onboarding_answers"), Json{{"p_answers", Json::object()}});
             co_return co_await call.execute();
         }},
        {"server function", "POST", "/functions/v1/summarize",
         [](BackendClient &c) -> QCoro::Task<BackendResponse> {
             const FunctionsClient functions = c.functions();
             co_return co_await functions.invoke(QStringLiteral("summarize"), {.body = Json::object()});
         }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        // Issued by the server an hour ago, for an hour of its time: a day of this computer's.
        runTask(sessions.store(QStringLiteral("session"),
                               QByteArray::fromStdString(sessionJson("access-issued", "refresh-1", nowSecs() + aDay).dump())));
        makeClient();
        backend.on("POST", "/auth/v1/token",
                   ScriptedReply::json(200, sessionJson("access-renewed", "refresh-2", nowSecs() + aDay + 3600)));
        backend.on(call.method, call.path, [](const RecordedRequest &request) {
            return request.header("Authorization") == "Bearer access-renewed"
                       ? ScriptedReply::json(200, Json::array({{{"id", "e1"}}}))
                       : ScriptedReply::json(401, {{"code", "PGRST301"}, {"message", "JWT expired"}});
        });
        const BackendResponse answer = runTask(call.send(*client));
        EXPECT_EQ(answer.status, 200);
        const QList<RecordedRequest> sent = backend.requestsTo(call.method, call.path);
        // Exactly two: the refused call and its repeat. The single token request checked below
        // shows that one refresh was enough.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.at(0).header("Authorization"), "Bearer access-issued");
        EXPECT_EQ(sent.at(1).header("Authorization"), "Bearer access-renewed");
        // The repeat must carry the same payload, so the body has to survive the first sending.
        EXPECT_EQ(sent.at(1).body, sent.at(0).body);
        EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1);
        EXPECT_EQ(storedAccessToken(), QStringLiteral("access-renewed"));

        // Refused again with the new token (or a refresh the server refuses): one more try, never a loop.
        backend.clearRequests();
        // The refresh succeeds here but the call is still refused, so only a limit on the repeats
        // can end it.
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-third", "refresh-3", nowSecs() + aDay + 3600)));
        backend.on(call.method, call.path, ScriptedReply::json(401, {{"code", "PGRST301"}, {"message", "JWT expired"}}));
        EXPECT_EQ(errorOf(call.send(*client)).status(), 401);
        const QList<RecordedRequest> refused = backend.requestsTo(call.method, call.path);
        ASSERT_EQ(refused.size(), 2);
        EXPECT_EQ(refused.at(1).header("Authorization"), "Bearer access-third");
        EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1);
        backend.clearRequests();
    }

    // Without a session the anon key's 401 is the answer: nothing to refresh.
    runTask(client->auth().signOut());
    // Removes what the sign-out sent, so the counts below belong to the query alone.
    backend.clearRequests();
    backend.on("GET", "/rest/v1/entries", ScriptedReply::json(401, {{"code", "42501"}, {"message", "permission denied"}}));
    auto query = client->from(QStringLiteral("entries"));
    query.select();
    EXPECT_EQ(errorOf(query.execute()).status(), 401);
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/entries").size(), 1);
    EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").isEmpty());
}

// What the leaving account has out ends with its sign-out, at once: a paged read stops between its pages,
// replies still out are dropped (so a logout queued behind a full pool of connections is not held back by
// them), and a query made before the sign-out, or for the session a job began under, goes nowhere.
TEST_F(BackendSessionTest, SignOutEndsEveryRequestOfTheAccountThatLeftAtOnce)
{
    signIn("access-a", 3600);
    backend.on("POST", "/auth/v1/logout", ScriptedReply{.status = 204, .body = {}, .headers = {}});
    // With 1000 rows to a page, 2500 rows need three pages of 1000, 1000 and 500. The read is
    // stopped while the second is out, so the third must never be asked for.
    backend.maxRows = 1000;
    Json links = Json::array();
    for (int i = 0; i < 2500; ++i)
        links.push_back({{"id", i}});
    // The first page comes back and the second is held: the read is between its pages.
    backend.on("GET", "/rest/v1/links", ScriptedReply::json(200, links));
    backend.on("GET", "/rest/v1/links", ScriptedReply::heldUntilReleased(ScriptedReply::json(200, links)));
    backend.on("GET", "/rest/v1/notes", ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array())));
    backend.on("GET", "/rest/v1/tasks", ScriptedReply::json(200, Json::array()));

    std::vector<std::shared_ptr<TaskOutcome>> outcomes;
    std::vector<QCoro::Task<>> running;
    // Outcomes are shared pointers and tasks are kept in a vector, so a growing vector moves
    // neither an outcome nor the coroutine behind a task.
    const auto start = [&](QCoro::Task<BackendResponse> task) {
        outcomes.push_back(std::make_shared<TaskOutcome>());
        running.push_back(trackOutcome(std::move(task), outcomes.back()));
    };
    start(client->from(QStringLiteral("links")).select().executeAllPages());
    // The one held reply is the second page, so the first has been read by now.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    // Five more reads held: with the paged one they take every connection the client opens to the server.
    for (int i = 0; i < 5; ++i)
        start(client->from(QStringLiteral("notes")).select().execute());
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 6; }));
    PostgrestQuery madeBefore = client->from(QStringLiteral("tasks"));
    madeBefore.select();
    // Taken before the sign-out, so that it names the session that is about to end.
    const quint64 jobsSession = client->sessionGeneration();

    auto signedOut = std::make_shared<TaskOutcome>();
    QCoro::Task<> signingOut = trackOutcome(client->auth().signOut(), signedOut);
    // The held replies are released only further down. The logout can finish here only if the
    // client drops its open reads, and a release before this point would let them end by
    // themselves.
    ASSERT_TRUE(waitUntil([&] { return signedOut->done; }));
    EXPECT_FALSE(signedOut->error);
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outcomes.cbegin(), outcomes.cend(), [](const auto &o) { return o->done; }); }));
    for (const auto &outcome : outcomes) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (const BackendError &error) {
            EXPECT_EQ(error.kind(), BackendErrorKind::noSession);
        } catch (...) {
            ADD_FAILURE() << "a read of the account that left did not fail as signed out";
        }
    }
    // The query was built under the old session and is first sent now, so it must be refused
    // although it had no request to drop.
    EXPECT_EQ(errorOf(madeBefore.execute()).kind(), BackendErrorKind::noSession);
    // A job's next page, made after the sign-out for the session the job began under.
    EXPECT_EQ(errorOf(client->from(QStringLiteral("tasks")).select().forSession(jobsSession).execute()).kind(),
              BackendErrorKind::noSession);
    backend.releaseHeldReplies();

    // Nothing of the account reached the server after its logout.
    const QList<RecordedRequest> &sent = backend.requests();
    const auto logout = std::find_if(sent.cbegin(), sent.cend(), [](const RecordedRequest &r) { return r.path == "/auth/v1/logout"; });
    ASSERT_NE(logout, sent.cend());
    EXPECT_EQ(logout->header("Authorization"), "Bearer access-a");
    // The logout has to be the last request in the record: nothing of the stopped reads may follow
    // it.
    EXPECT_EQ(std::next(logout), sent.cend());
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/links").size(), 2);
    EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/tasks").isEmpty());
}

} // namespace
} // namespace quorvel::test
