/*
 * Checks the sign-in state that SupabaseService publishes and how it follows the client, the
 * shared storage and the server. Tests enter at different depths: start lets client events arrive
 * through a listener, handleAuthEvent feeds events in directly, and publishSignedIn sets the
 * published user without giving the client a session. Work begun by start goes on by itself and is
 * awaited with waitUntil, while single tasks are run to their end with runTask. The last two tests
 * need no fixture.
 */
#include "GatewayTestFixture.h"

#include "gateway/SharedSessionSync.h"

#include <QtCore/QCryptographicHash>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Connects its slots in the constructor, before a test can act, so published holds the signals in
// order from the first one on. A test that publishes during setup has to clear the list before
// comparing it.
class SupabaseServiceTest : public GatewayTest
{
protected:
    SupabaseServiceTest()
    {
        QObject::connect(&service, &SupabaseService::currentUserChanged, [this] { published.append(QStringLiteral("user")); });
        // The flag is read while the signal is being handled, so the entry shows the state a slot
        // would see at that moment.
        QObject::connect(&service, &SupabaseService::isAuthenticatedChanged, [this] {
            published.append(service.isAuthenticated() ? QStringLiteral("auth:true") : QStringLiteral("auth:false"));
        });
        QObject::connect(&service, &SupabaseService::userProfileChanged, [this] { published.append(QStringLiteral("profile")); });
        QObject::connect(&service, &SupabaseService::isAuthInitializedChanged, [this] { published.append(QStringLiteral("initialized")); });
        service.setProfileLoader([this] { return loadProfile(); });
        notifications.addObserver(QString::fromUtf16(SupabaseService::userDidSignOutNotification), &service,
                                  [this](const Notification &) { ++signOutPosts; });
    }

    QCoro::Task<> loadProfile()
    {
        ++profileLoads;
        if (service.currentUser())
            service.setUserProfile(UserProfile{QUuid(gatewayUserId), std::nullopt, QStringLiteral("Ada L"), std::nullopt});
        co_return;
    }

    // Builds a session from JSON without the client taking part. Handing it to the service changes
    // what is published, but the client still holds no session unless signInClient or a stored one
    // provides it.
    static BackendSession sessionFor(const QString &userId, const std::string &access = "access-1")
    {
        return BackendSession::fromJson(gatewaySessionJson(access, "refresh-1", 2000000000, userId.toStdString()),
                                        QDateTime::currentDateTimeUtc());
    }

    QStringList published;
    int profileLoads = 0;
    int signOutPosts = 0;
};

TEST_F(SupabaseServiceTest, StartRestoresTheStoredSessionAndSharesNoSecret)
{
    LogCapture logs;
    storeSession("access-stored");
    for (const QString &key : {QStringLiteral("OPEN_AI_KEY"), QStringLiteral("supabase_secret_ELEVENLABS_API_KEY")})
        standard.setString(key, QStringLiteral("sk-old"));
    shared.setString(QStringLiteral("auth_token"), QStringLiteral("access-written-by-old-build"));
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, gatewaySessionJson("a", "r", 0)["user"]));

    service.start();
    // start returns before its work is done, so the test waits for the outcome. The shared id has
    // its own wait because it can be written after the second profile load.
    ASSERT_TRUE(waitUntil([&] { return service.isAuthInitialized() && service.isAuthenticated() && profileLoads >= 2; }));
    ASSERT_TRUE(waitUntil([&] { return shared.contains(QStringLiteral("current_user_id")); }));

    EXPECT_EQ(service.currentUserIdText(), gatewayUserId.toLower());
    EXPECT_EQ(service.currentUserId(), QUuid(gatewayUserId));
    // The user is published before the flag, every time.
    EXPECT_EQ(published.indexOf(QStringLiteral("user")) < published.indexOf(QStringLiteral("auth:true")), true);
    EXPECT_FALSE(standard.contains(QStringLiteral("OPEN_AI_KEY")));
    EXPECT_FALSE(standard.contains(QStringLiteral("supabase_secret_ELEVENLABS_API_KEY")));
    EXPECT_EQ(shared.stringValue(QStringLiteral("current_user_id")), gatewayUserId.toLower());
    EXPECT_EQ(shared.stringValue(QStringLiteral("supabase_url")), backend.url().toString());
    EXPECT_FALSE(shared.contains(QStringLiteral("auth_token")));
    EXPECT_FALSE(shared.contains(QStringLiteral("supabase_anon_key")));
    ASSERT_FALSE(analytics.calls().isEmpty());
    // The first analytics call carries the name that loadProfile sets, so identify has to come
    // after the profile is there.
    EXPECT_EQ(analytics.calls().first().kind, QStringLiteral("identify"));
    EXPECT_EQ(analytics.calls().first().name, gatewayUserId.toLower());
    EXPECT_EQ(analytics.calls().first().properties.value(QStringLiteral("name")), QStringLiteral("Ada L"));

    for (const QString &secret : {QStringLiteral("access-stored"), QStringLiteral("refresh-1"), gatewayAnonKey})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

TEST_F(SupabaseServiceTest, NetworkFailureAtStartKeepsStateAndOtherFailuresSignOut)
{
    storeSession("access-old", 30); // due for a refresh
    // Puts the service in the signed-in state that a lost connection must leave alone.
    service.publishSignedIn(sessionFor(gatewayUserId).user);
    shared.setString(QStringLiteral("current_user_id"), gatewayUserId.toLower());
    published.clear();

    // The status is 200 but the body is cut short, so this counts as a lost connection and not as
    // an answer: the user, the flag and the shared id stay, and no signal is sent.
    ScriptedReply cut = ScriptedReply::json(200, gatewaySessionJson("x", "y", 0));
    cut.truncate = true;
    backend.on("POST", "/auth/v1/token", cut);
    runTask(service.checkAuthStatus());
    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(service.currentUserIdText(), gatewayUserId);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_EQ(shared.stringValue(QStringLiteral("current_user_id")), gatewayUserId.toLower());

    // A complete 400 reply is an answer from the server, so the same call now signs out. No
    // profile entry appears in published because no profile had been set.
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(400, {{"error", "invalid_grant"}}));
    runTask(service.checkAuthStatus());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(service.currentUser().has_value());
    EXPECT_FALSE(shared.contains(QStringLiteral("current_user_id")));
    EXPECT_EQ(published, (QStringList{QStringLiteral("user"), QStringLiteral("auth:false")}));
}

TEST_F(SupabaseServiceTest, ScriptedEventsPublishInOrder)
{
    QList<std::optional<QUuid>> ids;
    // The callback runs once at subscription, so ids starts with the signed-out value and the
    // sizes checked later include it.
    service.subscribeCurrentUserId(&service, [&](std::optional<QUuid> id) { ids.append(id); });
    ASSERT_EQ(ids.size(), 1); // the current value first
    EXPECT_FALSE(ids[0].has_value());

    service.handleAuthEvent(AuthEvent::initialSession, std::nullopt);
    EXPECT_TRUE(service.isAuthInitialized());
    EXPECT_FALSE(service.isAuthenticated());

    published.clear();
    service.handleAuthEvent(AuthEvent::signedIn, std::nullopt); // no session: nothing but the flag
    EXPECT_TRUE(published.isEmpty());

    service.handleAuthEvent(AuthEvent::signedIn, sessionFor(gatewayUserId));
    EXPECT_EQ(published, (QStringList{QStringLiteral("user"), QStringLiteral("auth:true")}));
    service.handleAuthEvent(AuthEvent::tokenRefreshed, sessionFor(gatewayUserId, "access-2"));
    EXPECT_EQ(ids.size(), 2); // same id after a refresh: no new value

    // Without a profile set here, userDeleted would have none to clear and the profile entry
    // expected below would be missing.
    service.setUserProfile(UserProfile{QUuid(gatewayUserId), std::nullopt, std::nullopt, std::nullopt});
    service.handleAuthEvent(AuthEvent::userUpdated, sessionFor(gatewayUserId));
    service.handleAuthEvent(AuthEvent::passwordRecovery, sessionFor(gatewayUserId));
    service.handleAuthEvent(AuthEvent::mfaChallengeVerified, std::nullopt);
    EXPECT_TRUE(service.isAuthenticated());

    analytics.clear();
    published.clear();
    // Deletion clears the user, the flag and the profile but posts no sign-out notification;
    // signedOut further down raises signOutPosts to 1.
    service.handleAuthEvent(AuthEvent::userDeleted, std::nullopt);
    EXPECT_EQ(published, (QStringList{QStringLiteral("user"), QStringLiteral("auth:false"), QStringLiteral("profile")}));
    EXPECT_EQ(signOutPosts, 0);
    ASSERT_EQ(analytics.calls().size(), 1);
    EXPECT_EQ(analytics.calls()[0].kind, QStringLiteral("reset"));

    service.handleAuthEvent(AuthEvent::signedIn, sessionFor(gatewayUserId));
    service.handleAuthEvent(AuthEvent::signedOut, std::nullopt);
    EXPECT_FALSE(service.userProfile().has_value());
    EXPECT_EQ(signOutPosts, 1);
    EXPECT_EQ(ids.size(), 5); // none, id, none, id, none
    EXPECT_TRUE(service.isAuthInitialized());
}

TEST_F(SupabaseServiceTest, ListenerReloadsProfileAndSyncsAfterEachEvent)
{
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isAuthInitialized(); }));
    EXPECT_FALSE(service.isAuthenticated());

    // Only the client is signed in here. The service has to learn of it through the listener that
    // start set up, not through a publish call.
    signInClient("access-listener");
    ASSERT_TRUE(waitUntil([&] { return service.isAuthenticated() && shared.contains(QStringLiteral("current_user_id")); }));
    // There is no second wait, so this relies on the profile being loaded by the time the shared
    // id is written.
    EXPECT_TRUE(service.userProfile().has_value());
    EXPECT_GE(profileLoads, 1);
}

TEST_F(SupabaseServiceTest, SignOutClearsProfileAndSharedKeysButKeepsTheAddress)
{
    signInClient();
    service.publishSignedIn(sessionFor(gatewayUserId).user);
    service.setUserProfile(UserProfile{QUuid(gatewayUserId), std::nullopt, std::nullopt, std::nullopt});
    // Fills the shared keys first, so that their absence after signOut means they were removed.
    // The kbd.recent key is set by the test itself and has to go as well.
    runTask(service.syncAuthToSharedStorage());
    shared.setString(QStringLiteral("kbd.recent"), QStringLiteral("x"));
    backend.on("POST", "/auth/v1/logout", ScriptedReply{.status = 204});

    runTask(service.signOut());
    const auto logout = backend.requestsTo("POST", "/auth/v1/logout");
    ASSERT_EQ(logout.size(), 1);
    // Local scope ends this session and leaves the user's other sessions signed in.
    EXPECT_EQ(logout[0].rawQuery, "scope=local");
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(service.userProfile().has_value());
    EXPECT_FALSE(shared.contains(QStringLiteral("current_user_id")));
    EXPECT_FALSE(shared.contains(QStringLiteral("kbd.recent")));
    EXPECT_TRUE(shared.contains(QStringLiteral("supabase_url")));
}

TEST_F(SupabaseServiceTest, VerifySessionTellsAliveGoneAndUnknown)
{
    // Without a client session the result is gone. A 401 from the server gives unknown instead, so
    // a refused token is kept apart from having no session at all.
    EXPECT_EQ(runTask(service.verifySession()), SupabaseService::SessionCheck::gone);
    signInClient();
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, gatewaySessionJson("a", "r", 0)["user"]));
    EXPECT_EQ(runTask(service.verifySession()), SupabaseService::SessionCheck::alive);
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(401, {{"msg", "invalid JWT"}}));
    EXPECT_EQ(runTask(service.verifySession()), SupabaseService::SessionCheck::unknown);
    EXPECT_TRUE(service.currentUser() == std::nullopt); // the probe changes nothing
}

TEST_F(SupabaseServiceTest, UnusedShareTokenIsRevokedOnceThenForgotten)
{
    signInClient();
    service.publishSignedIn(sessionFor(gatewayUserId).user);
    const QString token = QStringLiteral("qvshare_plain");
    shared.setString(QStringLiteral("share_token"), token);
    shared.setString(QStringLiteral("share_token_user_id"), gatewayUserId);
    shared.setString(QStringLiteral("share_token_checked_at"), QStringLiteral("t"));
    backend.clearRequests();

    // A failed revocation must keep the token, because the next sync needs it to try again;
    // forgetting it here would leave the row unrevoked.
    backend.on("PATCH", "/rest/v1/mcp_tokens", ScriptedReply::json(500, {{"message", "boom"}}));
    runTask(service.syncAuthToSharedStorage());
    EXPECT_TRUE(shared.contains(QStringLiteral("share_token")));

    backend.on("PATCH", "/rest/v1/mcp_tokens", ScriptedReply{.status = 204});
    runTask(service.syncAuthToSharedStorage());
    const auto updates = backend.requestsTo("PATCH", "/rest/v1/mcp_tokens");
    ASSERT_EQ(updates.size(), 2);
    // The row is looked up by the SHA-256 of the token in hex, so the token itself does not appear
    // in the request address. The second filter limits the update to rows not yet revoked.
    const QByteArray hash = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(updates[1].rawQuery, "token_hash=eq." + hash + "&revoked_at=is.null");
    EXPECT_EQ(updates[1].header("Prefer"), "return=minimal");
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(updates[1].json(), (Json{{"revoked_at", "2026-01-05T09:00:00.000Z"}}));
    for (const QString &key : {QStringLiteral("share_token"), QStringLiteral("share_token_user_id"), QStringLiteral("share_token_checked_at")})
        EXPECT_FALSE(shared.contains(key)) << key.toStdString();

    shared.setString(QStringLiteral("share_token"), QString());
    runTask(service.syncAuthToSharedStorage());
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/mcp_tokens").size(), 2); // empty token: no request

    // Once signed out, the sync drops the token without asking the server, so the count stays at
    // 2.
    shared.setString(QStringLiteral("share_token"), token);
    service.publishSignedOut();
    runTask(service.syncAuthToSharedStorage());
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/mcp_tokens").size(), 2);
    EXPECT_FALSE(shared.contains(QStringLiteral("share_token")));
}

TEST_F(SupabaseServiceTest, FailedSessionRequestLeavesSharedKeysAlone)
{
    service.publishSignedIn(sessionFor(gatewayUserId).user); // published, but the client holds no session
    shared.setString(QStringLiteral("current_user_id"), QStringLiteral("earlier"));
    shared.setString(QStringLiteral("share_token"), QStringLiteral("t"));
    // The sync needs a session from the client before it writes or revokes. Without one it stops,
    // with the earlier id and the token still in place.
    runTask(service.syncAuthToSharedStorage());
    EXPECT_EQ(shared.stringValue(QStringLiteral("current_user_id")), QStringLiteral("earlier"));
    EXPECT_TRUE(shared.contains(QStringLiteral("share_token")));
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/mcp_tokens").isEmpty());
}

// Serves as both request body and reply, so one call covers encoding and decoding. Both directions
// take JsonOptions, which lets the test see the coding invokeFunction uses when none is passed.
struct Echo
{
    QString name;
    QDateTime at;

    Json toJson(const JsonOptions &options) const
    {
        JsonWriter writer(options);
        writer.set("name", name);
        writer.set("at", at);
        return writer.json();
    }
    static Echo fromJson(const Json &json, const JsonOptions &options)
    {
        JsonReader reader(json, options);
        return Echo{reader.required<QString>("name"), reader.required<QDateTime>("at")};
    }
};

TEST_F(SupabaseServiceTest, InvokeFunctionSendsDefaultCodingAndDecodesTheReply)
{
    signInClient("access-fn");
    backend.on("POST", "/functions/v1/continue-entry", ScriptedReply::json(200, {{"name", "ok"}, {"at", 0.5}}));
    const Echo reply = runTask(service.invokeFunction<Echo>(
        QStringLiteral("continue-entry"), Echo{QStringLiteral("q"), QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC)}));
    EXPECT_EQ(reply.name, QStringLiteral("ok"));
    const RecordedRequest sent = backend.requestsTo("POST", "/functions/v1/continue-entry").value(0);
    // Dates travel as seconds since the start of 2001 in UTC, so ten seconds past it is sent as
    // 10.0.
    EXPECT_EQ(sent.json(), (Json{{"name", "q"}, {"at", 10.0}}));
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-fn");
    EXPECT_EQ(runTask(service.currentAccessToken()), QStringLiteral("access-fn"));

    backend.on("POST", "/functions/v1/continue-entry", ScriptedReply::json(200, {{"name", 3}}));
    EXPECT_TRUE((errorOf<JsonDecodingError>(service.invokeFunction<Echo>(QStringLiteral("continue-entry"), Echo{}))).has_value());
}

TEST(GatewayNetworkErrorTest, OnlyTransportFailuresCount)
{
    // The auto parameter keeps the exact type of the error, and std::make_exception_ptr copies
    // that type, so isNetworkError can tell BackendError from SupabaseError.
    const auto check = [](auto error) { return SupabaseService::isNetworkError(std::make_exception_ptr(error)); };
    for (auto kind : {BackendErrorKind::timeout, BackendErrorKind::unreachable, BackendErrorKind::connectionLost,
                      BackendErrorKind::cancelled})
        EXPECT_TRUE(check(BackendError(kind, QStringLiteral("x"))));
    // The kind decides, not the class: cancelled above counts as a transport failure, while an
    // HTTP error, a missing session and undecodable data do not.
    for (auto kind : {BackendErrorKind::http, BackendErrorKind::noSession, BackendErrorKind::decoding})
        EXPECT_FALSE(check(BackendError(kind, QStringLiteral("x"))));
    EXPECT_FALSE(check(SupabaseError(SupabaseErrorKind::notAuthenticated)));
    EXPECT_FALSE(SupabaseService::isNetworkError(nullptr));
}

TEST(SupabaseServiceKeysTest, PreferenceKeysAreTheCoreDefaultsOwn)
{
    // One stored text: the gateway's names are views of it, so a writer and a reader cannot drift.
    EXPECT_EQ(&SupabaseService::pendingCalendarConnectionKey, &SupabaseServiceDefaults::pendingCalendarConnectionKey);
    EXPECT_EQ(&SupabaseService::pendingBrowserSignInKey, &SupabaseServiceDefaults::pendingBrowserSignInKey);
    EXPECT_EQ(&SupabaseService::appGroupIdentifier, &SupabaseServiceDefaults::appGroupIdentifier);
    // The texts are spelled out because a value already stored under a key would no longer be
    // found if the key changed.
    EXPECT_EQ(SupabaseService::pendingCalendarConnectionKey, QStringLiteral("pendingGoogleCalendarConnection"));
    EXPECT_EQ(SupabaseService::pendingBrowserSignInKey, QStringLiteral("pendingBrowserSignInMethod"));
    EXPECT_EQ(SupabaseService::appGroupIdentifier, QStringLiteral("group.com.quorvel.cortivane.shared"));
}

} // namespace
} // namespace quorvel::test
