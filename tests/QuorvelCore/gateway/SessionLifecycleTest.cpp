/*
 * Takes the service through start, refresh, sign-out and a realtime channel, with a scripted
 * backend on one side and a readable keyring and shared preferences on the other. A test first
 * stores a session or scripts a route, then calls the service or its client, waits on a condition,
 * and compares what the service reports with what was stored. The fixture's profile loader reads
 * through the same client the tests refresh and sign out, and counts its calls so that a test can
 * tell the service reacted to an auth event. Scripting comes before the call it serves, since the
 * reply has to be in place when the request arrives.
 */
#include "GatewayTestFixture.h"

#include "backend/RealtimeChannel.h"
#include "backend/RealtimeClient.h"

#include "EventWait.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A single object rather than an array, to suit the loader's single() query. The null username and
// avatar make the profile parser meet absent values as well as filled ones.
Json profileRow(const char *id, const char *fullName)
{
    return {{"id", id},
            {"email", "ada@example.com"},
            {"full_name", fullName},
            {"username", nullptr},
            {"avatar_url", nullptr},
            {"created_at", "2026-01-02T08:15:30.123456+00:00"},
            {"updated_at", "2026-01-04T17:02:11.654321+00:00"},
            {"primary_recording_language", "en"},
            {"dictation_cloud_sync", true}};
}

// The service started as the app starts it, with a profile loader that reads the profiles row.
class SessionLifecycleTest : public GatewayTest
{
protected:
    // Set in the constructor so that the loader is in place before a test body calls start().
    SessionLifecycleTest()
    {
        service.setProfileLoader([this] { return loadProfile(); });
    }

    QCoro::Task<> loadProfile()
    {
        // Counted before the user check, so calls that find nobody signed in or whose request
        // fails count too. The tests use the number as a sign that the service asked for a load,
        // not that one succeeded.
        ++profileLoads;
        const std::optional<QUuid> userId = service.currentUserId();
        if (!userId)
            co_return;
        // A failed request or a row that does not parse ends here, before setUserProfile, so the
        // profile the service already holds is left as it was and the error does not reach the
        // service.
        try {
            auto query = client.from(QStringLiteral("profiles"));
            query.select().eq(QStringLiteral("id"), userId->toString(QUuid::WithoutBraces).toUpper()).single();
            const BackendResponse response = co_await query.execute();
            service.setUserProfile(UserProfile::fromJson(response.json()));
        } catch (...) {
        }
    }

    // Reads the keyring's contents, not the client's memory, so it shows what a next start would
    // find. Empty means either no stored session or one without an access_token; stored bytes that
    // are not JSON make the parse throw and fail the test.
    QString storedAccessToken() const
    {
        const QByteArray stored = secrets.contents().value(QStringLiteral("session"));
        return stored.isEmpty() ? QString() : QString::fromStdString(Json::parse(stored.toStdString()).value("access_token", ""));
    }

    int profileLoads = 0;
};

// --- refresh ---------------------------------------------------------------------------------------

TEST_F(SessionLifecycleTest, StartWithAnExpiredStoredSessionRefreshesLoadsTheProfileAndRunsOn)
{
    storeSession("access-expired", -600);
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, gatewaySessionJson("access-fresh", "refresh-2", nowSecs() + 3600)));
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow("2b5a1c9e-0000-4000-8000-000000000001", "Ada Lovelace")));

    service.start();
    // These come true at different moments of the start-up, so they are waited for together;
    // checking one after another's wait could read a state still on its way.
    ASSERT_TRUE(waitUntil([&] {
        return service.isAuthInitialized() && service.isAuthenticated() && service.userProfile()
               && shared.contains(QStringLiteral("current_user_id")) && profileLoads >= 3;
    }));
    // The listener keeps going after the burst of start-up events.
    ASSERT_TRUE(settleEvents());
    // Replaces the route's reply, so the second refresh gets tokens that differ from the first and
    // the stored token shows which refresh was saved last.
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, gatewaySessionJson("access-later", "refresh-3", nowSecs() + 3600)));
    runTask(client.auth().refreshSession());
    ASSERT_TRUE(waitUntil([&] { return profileLoads >= 4; }));

    // One refresh from the start and one asked for by the test; a start that refreshed twice would
    // give 3.
    EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 2);
    EXPECT_EQ(storedAccessToken(), QStringLiteral("access-later"));
    EXPECT_EQ(service.userProfile()->fullName, QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(service.sessionStoreProblem().isEmpty());
}

TEST_F(SessionLifecycleTest, ServerFaultsDuringTheStartUpRefreshKeepTheUserSignedIn)
{
    // The stored token is the one still expected at the end: a failed refresh must neither erase
    // nor replace it.
    storeSession("access-old", 30);
    // Just the user object is taken from this JSON; its tokens and expiry are thrown away. With
    // the shared id below it sets up a signed-in state that the check could wrongly clear.
    service.publishSignedIn(BackendUser::fromJson(gatewaySessionJson("a", "r", 0)["user"]));
    shared.setString(QStringLiteral("current_user_id"), gatewayUserId.toLower());
    backend.on("POST", "/auth/v1/token", ScriptedReply::nginxUnavailable());

    runTask(service.checkAuthStatus());
    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(shared.stringValue(QStringLiteral("current_user_id")), gatewayUserId.toLower());
    EXPECT_EQ(storedAccessToken(), QStringLiteral("access-old"));
}

TEST_F(SessionLifecycleTest, UnreadableKeyringStillInitialisesSignedOutAndSaysWhy)
{
    // Stored before the keyring starts failing, so there is a session that cannot be read, which
    // is a different case from having none.
    storeSession("access-stored");
    secrets.setFailing(true);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isAuthInitialized(); }));
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_TRUE(service.sessionStoreProblem().startsWith(QStringLiteral("Your saved sign-in could not be read from the system keyring")))
        << service.sessionStoreProblem().toStdString();
    // The message is meant for the user, so it must not quote what the keyring holds.
    EXPECT_FALSE(service.sessionStoreProblem().contains(QStringLiteral("access-stored")));
}

// --- sign-out --------------------------------------------------------------------------------------

TEST_F(SessionLifecycleTest, SignOutEndsTheSessionWhenTheServerFailsAndALateRefreshRestoresNothing)
{
    storeSession("access-1");
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow("2b5a1c9e-0000-4000-8000-000000000001", "Ada Lovelace")));
    service.start();
    // Waits for the shared id as well, so that its absence after the sign-out proves a removal and
    // not a write that had yet to happen.
    ASSERT_TRUE(waitUntil([&] { return service.isAuthenticated() && shared.contains(QStringLiteral("current_user_id")); }));

    // A refresh is out when the user signs out, and the server is down for the sign-out itself.
    ScriptedReply late = ScriptedReply::json(200, gatewaySessionJson("access-late", "refresh-late", nowSecs() + 3600));
    // The reply is kept back until releaseHeldReplies(), which lets the sign-out finish between
    // the refresh's request and its answer.
    late.hold = true;
    backend.on("POST", "/auth/v1/token", late);
    auto refresh = std::make_shared<TaskOutcome>();
    QCoro::Task<> refreshing = trackOutcome(client.auth().refreshSession(), refresh);
    // The request must have reached the server before the sign-out starts; otherwise the refresh
    // might not be under way at all and the race would go untested.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    backend.on("POST", "/auth/v1/logout", ScriptedReply::nginxUnavailable());
    runTask(service.signOut());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(service.userProfile().has_value());
    EXPECT_FALSE(shared.contains(QStringLiteral("current_user_id")));

    backend.releaseHeldReplies();
    // Either outcome of the refresh will do, so its error is not looked at. What counts is that
    // the new tokens reach neither memory nor keyring.
    ASSERT_TRUE(waitUntil([&] { return refresh->done; }));
    ASSERT_TRUE(settleEvents());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(client.auth().currentSession().has_value());
    EXPECT_TRUE(storedAccessToken().isEmpty());
    // A fresh check could bring back a session left behind somewhere, so the signed-out state is
    // tested once more after it.
    runTask(service.checkAuthStatus());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(shared.contains(QStringLiteral("current_user_id")));
}

// --- realtime, end to end ----------------------------------------------------------------------------

TEST_F(SessionLifecycleTest, RestoredSessionReceivesItsOwnChangesAcrossAServerClose)
{
    // Sign in, then quit: the session stays in the secret store.
    signInClient("access-ada");
    ASSERT_EQ(storedAccessToken(), QStringLiteral("access-ada"));

    // The next run restores it and opens the user's channel before any refresh.
    BackendClient restarted(backend.url(), gatewayAnonKey, sessions, clock,
                            BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("session")});
    // Shares the preferences, clock and session store with the fixture's service but has its own
    // client, so the token it uses can come from the store alone.
    SupabaseService restartedService(SupabaseService::Collaborators{restarted, SupabaseConfig{backend.url(), gatewayAnonKey},
                                                                    standard, shared, analytics, clock, notifications});
    restartedService.start();
    ASSERT_TRUE(waitUntil([&] { return restartedService.isAuthInitialized() && restartedService.isAuthenticated(); }));

    // The callback holds its own reference to the list, so the list lives as long as the callback
    // does.
    auto received = std::make_shared<QList<Json>>();
    RealtimeChannel *channel = restarted.realtime().channel(QStringLiteral("entries-") + gatewayUserId.toLower());
    channel->onPostgresChanges({.table = QStringLiteral("journal_entries"),
                                .filter = QStringLiteral("user_id=eq.") + gatewayUserId.toLower()},
                               [received](const PostgresChange &change) { received->append(change.record); });
    runTask(channel->subscribe());
    const auto joins = backend.socketMessages(QStringLiteral("phx_join"));
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins.first()["payload"]["access_token"], "access-ada");

    // The channel's name with the "realtime:" prefix; events sent by the server have to carry this
    // topic to reach the channel.
    const std::string topic = "realtime:entries-" + gatewayUserId.toLower().toStdString();
    const auto change = [&](const char *id) {
        return Json{{"topic", topic},
                    {"event", "postgres_changes"},
                    {"payload",
                     {{"ids", {1}},
                      {"data",
                       {{"schema", "public"},
                        {"table", "journal_entries"},
                        {"commit_timestamp", "2026-01-05T09:00:01.482113Z"},
                        {"type", "INSERT"},
                        {"record", {{"id", id}, {"user_id", gatewayUserId.toLower().toStdString()},
                                    {"created_at", "2026-01-05T09:00:01.471906+00:00"}}},
                        {"old_record", Json::object()},
                        {"errors", nullptr}}}}},
                    {"ref", nullptr}};
    };
    backend.sendToSockets(change("b1e3c2d4-0000-4000-8000-0000000000a1"));
    ASSERT_TRUE(waitUntil([&] { return received->size() == 1; }));

    // The server closes the channel (a deploy, an expired token); it is joined again after a short wait.
    backend.sendToSockets(Json{{"topic", topic}, {"event", "phx_close"}, {"payload", Json::object()}, {"ref", nullptr}});
    // The close must have been handled before the clock moves, because the wait for the rejoin
    // begins with it.
    ASSERT_TRUE(waitUntil([&] { return channel->state() == RealtimeChannel::State::closed; }));
    // Takes the delay from the client itself, so a changed delay needs no change here.
    clock.advance(RealtimeClient::reconnectDelay(0));
    // Two joins in total: the first subscription and the one after the close.
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("phx_join")).size() == 2
                                       && channel->state() == RealtimeChannel::State::joined; }));
    EXPECT_EQ(backend.socketMessages(QStringLiteral("phx_join")).last()["payload"]["access_token"], "access-ada");
    backend.sendToSockets(change("b1e3c2d4-0000-4000-8000-0000000000a2"));
    // Reaching 2 shows that the callback registered before the close still works on the rejoined
    // channel; the differing id below tells the second change from a repeat of the first.
    ASSERT_TRUE(waitUntil([&] { return received->size() == 2; }));
    EXPECT_EQ(received->last()["id"], "b1e3c2d4-0000-4000-8000-0000000000a2");
    runTask(restarted.realtime().removeChannel(channel));
}

} // namespace
} // namespace quorvel::test
