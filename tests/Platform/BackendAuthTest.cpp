/*
 * Runs the auth client against a scripted HTTP server and checks what it sends, stores and
 * reports. A test first scripts the replies with backend.on(), then drives client->auth() through
 * runTask() or errorOf(), and last reads the recorded requests, the current session and the secret
 * store. Sessions planted by signIn() carry the refresh token "refresh-1", which later assertions
 * look for in the request bodies. Time matters throughout: a session's remaining seconds decide
 * whether a call uses it as it is or refreshes it first.
 */
#include "BackendTestFixture.h"

#include "backend/AuthEventStream.h"
#include "LogCapture.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class BackendAuthTest : public BackendClientTest
{
};

// The coroutine's parameters are copied into its frame, so the shared pointer keeps the list alive
// while the task is suspended on the refresh.
QCoro::Task<> recordSession(AuthClient *auth, std::shared_ptr<QStringList> tokens)
{
    const BackendSession session = co_await auth->session();
    tokens->append(session.accessToken);
}

TEST_F(BackendAuthTest, OneRefreshServesConcurrentCallersAndLogsNoSecrets)
{
    // Capturing starts before signIn(), so anything logged while the first session is stored is
    // searched as well.
    LogCapture logs;
    signIn("access-old", 30); // expires within the refresh margin
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-new", "refresh-2", nowSecs() + 3600)));

    auto tokens = std::make_shared<QStringList>();
    // QCoro tasks start running when they are created, so both callers are already asking for the
    // session before the first runTask() waits. Creating and running them one after the other
    // would let the second find a fresh session and prove nothing about sharing.
    auto first = recordSession(&client->auth(), tokens);
    auto second = recordSession(&client->auth(), tokens);
    runTask(std::move(first));
    runTask(std::move(second));
    // Both callers must receive the renewed token; "access-old" in either place would mean a
    // caller was handed the expiring session.
    EXPECT_EQ(tokens->join(QLatin1Char(' ')).toStdString(), "access-new access-new");
    const auto refreshes = backend.requestsTo("POST", "/auth/v1/token");
    // Stops here on a wrong count, because the next lines index the first request.
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].rawQuery, "grant_type=refresh_token");
    EXPECT_EQ(refreshes[0].json()["refresh_token"], "refresh-1");

    // The old and the new token pairs both pass through this refresh, so each one is searched for.
    for (const QString &secret : {QStringLiteral("access-old"), QStringLiteral("access-new"), QStringLiteral("refresh-1"),
                                  QStringLiteral("refresh-2"), QStringLiteral("pw-secret"), testAnonKey})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

TEST_F(BackendAuthTest, RefusedRefreshSignsOutWithTheSignedOutEvent)
{
    signIn("access-old", 30);
    // The stream is opened before the refresh is attempted, so that the event raised by the
    // failure is queued on it.
    auto events = client->auth().events();
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(400, {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token"}}));

    // The refresh happens inside session(), so the server's 400 reaches the caller of session() as
    // an http error.
    const BackendError error = errorOf(client->auth().session());
    EXPECT_EQ(error.kind(), BackendErrorKind::http);
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(secrets.contents().contains(QStringLiteral("session")));
    // The loop drains what is queued and accepts the signed-out event at any position, provided it
    // carries no session. It asks for an event only while one is pending.
    bool sawSignedOut = false;
    while (events->pendingCount() > 0) {
        const auto change = runTask(events->next());
        sawSignedOut = sawSignedOut || (change && change->event == AuthEvent::signedOut && !change->session);
    }
    EXPECT_TRUE(sawSignedOut);
    // With the session gone, user() fails with noSession, a different kind from the http error of
    // the refused refresh.
    EXPECT_EQ(errorOf(client->auth().user()).kind(), BackendErrorKind::noSession);
}

TEST_F(BackendAuthTest, PkceVerifierRoundTripsThroughTheCallback)
{
    const QUrl address = runTask(client->auth().signInWithOAuthUrl(
        QStringLiteral("google"), {.redirectTo = QStringLiteral("quorvel://auth/callback"), .scopes = QStringLiteral("email profile"),
                                   .queryParams = {{QStringLiteral("prompt"), QStringLiteral("consent")}}}));
    const QUrlQuery query(address);
    EXPECT_EQ(address.path(), QStringLiteral("/auth/v1/authorize"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scopes"), QUrl::FullyDecoded), QStringLiteral("email profile"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("prompt")), QStringLiteral("consent"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
    // The verifier has to be read now, because the exchange below removes it from the store.
    // Hashing it again ties the challenge in the address to the secret that was kept.
    const QString verifier = QString::fromUtf8(secrets.contents().value(QStringLiteral("session-code-verifier")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")), pkce::challengeFor(verifier));

    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-1", "refresh-1", nowSecs() + 3600)));
    runTask(client->auth().sessionFromUrl(QUrl(QStringLiteral("quorvel://auth/callback?code=abc123"))));
    const RecordedRequest exchange = backend.requests().last();
    EXPECT_EQ(exchange.rawQuery, "grant_type=pkce");
    EXPECT_EQ(exchange.json()["auth_code"], "abc123");
    EXPECT_EQ(exchange.json()["code_verifier"], verifier.toStdString());
    // The verifier serves one exchange only. Its removal leaves the next callback without a flow
    // to complete.
    EXPECT_FALSE(secrets.contents().contains(QStringLiteral("session-code-verifier")));

    // A second callback has no flow of ours behind it.
    EXPECT_EQ(errorOf(client->auth().sessionFromUrl(QUrl(QStringLiteral("quorvel://auth/callback?code=again")))).kind(),
              BackendErrorKind::authCallback);
}

TEST_F(BackendAuthTest, OtpRequestVerifyAndSignOutSendTheExpectedBodies)
{
    backend.on("POST", "/auth/v1/otp", ScriptedReply::json(200, Json::object()));
    runTask(client->auth().signInWithOtp(QStringLiteral("ada@example.com"), false));
    // The body is compared as text, so the key order counts, and so does create_user being written
    // out when it is false.
    EXPECT_EQ(backend.requests().last().body, R"({"email":"ada@example.com","create_user":false})");

    // This reply holds a bare user and no tokens, so the response must carry the user with an
    // empty session.
    backend.on("POST", "/auth/v1/verify", ScriptedReply::json(200, {{"id", "u-1"}, {"email", "ada@example.com"}}));
    const AuthResponse bare = runTask(client->auth().verifyOtp(QStringLiteral("ada@example.com"), QStringLiteral("AbC123"), QStringLiteral("email")));
    EXPECT_FALSE(bare.session.has_value());
    EXPECT_EQ(bare.user.id, QStringLiteral("u-1"));
    EXPECT_EQ(backend.requests().last().body, R"({"email":"ada@example.com","token":"AbC123","type":"email"})");

    // Signing out needs a session: its access token is the bearer that the logout request is
    // expected to send.
    signIn();
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
    runTask(client->auth().signOut(SignOutScope::global));
    EXPECT_EQ(backend.requests().last().rawQuery, "scope=global");
    EXPECT_EQ(backend.requests().last().header("Authorization"), "Bearer access-1");
    EXPECT_FALSE(client->auth().currentSession().has_value());
}

TEST_F(BackendAuthTest, AutoRefreshTickRenewsTheSessionOnlyWhenItNearsExpiry)
{
    using namespace std::chrono_literals;
    // This client has the refresh timer switched on and works over the fixture's server, session
    // store and manual clock.
    client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                             BackendClientOptions{.autoRefreshToken = true, .storageKey = QStringLiteral("session")});
    clock.advance(AuthClient::autoRefreshTick * 2); // no session yet: the ticks do nothing
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requests().isEmpty());

    // Expires 200 s from now, so it falls inside the refresh margin after 110 s: on the fourth tick.
    signIn("access-1", 200);
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-2", "refresh-2", nowSecs() + 3600)));
    // Three ticks must stay under 110 s and four must reach it. That holds for a tick from 27.5 s
    // to just under 36.7 s; outside that range the 200 s lifetime above has to change too.
    clock.advance(AuthClient::autoRefreshTick * 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").isEmpty());

    clock.advance(AuthClient::autoRefreshTick);
    // Advancing the clock only sets the refresh going; the reply comes through the event loop, so
    // the test waits for the new token.
    ASSERT_TRUE(test::waitUntil([&] { return client->auth().currentSession() && client->auth().currentSession()->accessToken == QStringLiteral("access-2"); }, 5000));
    const auto refreshes = backend.requestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].rawQuery, "grant_type=refresh_token");
    EXPECT_EQ(refreshes[0].json()["refresh_token"], "refresh-1");
    // The realtime client must follow the renewal, or it would go on with the old token.
    EXPECT_EQ(client->realtime().accessToken(), QStringLiteral("access-2"));

    // The new session lasts 3600 s, so four more ticks stay far from its margin and the total
    // remains one request.
    clock.advance(AuthClient::autoRefreshTick * 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1);
}

} // namespace
} // namespace quorvel::test
