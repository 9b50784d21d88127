/*
 * Checks that data of one account does not survive a switch to another, and that a failed reload
 * for the same account loses nothing. Each test starts with Ada fully loaded, then changes the
 * scripted profile reply and signs in as Bo or reloads. The sign-in goes through the auth client,
 * so the service picks up the change by itself and the tests wait for the shared user id before
 * checking. The reply for the profile route must be replaced before that sign-in, or Bo's load
 * would be answered with Ada's row.
 */
#include "GatewayTestFixture.h"

#include "account/ProfileGateway.h"
#include "meetings/CalendarConnection.h"

#include <QtTest/QTest>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const char *const adaId = "2b5a1c9e-0000-4000-8000-000000000001";
const char *const boId = "7c1d2e3f-0000-4000-8000-00000000000b";

// Only the values the tests look at later matter here: the name, which is compared after a failed
// reload, and dictation_cloud_sync, which is mirrored in shared storage as kbd.dictationCloudSync.
Json adaProfileRow()
{
    return {{"id", adaId},
            {"email", "ada@example.com"},
            {"full_name", "Ada Lovelace"},
            {"username", "ada"},
            {"avatar_url", nullptr},
            {"created_at", "2026-01-02T08:15:30.123456+00:00"},
            {"updated_at", "2026-01-04T17:02:11.654321+00:00"},
            {"primary_recording_language", "en"},
            {"dictation_cloud_sync", true}};
}

// PostgREST's answer to a single-row read that found no row.
ScriptedReply noProfileRow()
{
    return ScriptedReply::json(406, {{"code", "PGRST116"},
                                     {"details", "The result contains 0 rows"},
                                     {"hint", nullptr},
                                     {"message", "JSON object requested, multiple (or no) rows returned"}});
}

class AccountSwitchTest : public GatewayTest
{
protected:
    AccountSwitchTest()
    {
        // Connects the real profile gateway to the service, so starting or switching accounts
        // sends a profile request to the scripted backend.
        service.setProfileLoader([this] { return profiles.loadUserProfile(); });
    }

    // Ada is signed in as the app left her: profile loaded, calendar connected, analytics told her name.
    void startAsAda()
    {
        // The session has to be stored before start(), which signs Ada in from it without a
        // password request.
        storeSession("access-ada");
        backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, adaProfileRow()));
        service.start();
        // Waits for both the profile and the shared id, because a test that went on with only one
        // of them would switch accounts in the middle of Ada's start.
        ASSERT_TRUE(waitUntil([&] { return service.userProfile() && shared.contains(QStringLiteral("current_user_id")); }));
        CalendarConnectionStatus calendar;
        calendar.connected = true;
        calendar.googleAccountEmail = QStringLiteral("ada.lovelace@gmail.com");
        service.setCalendarConnectionStatus(std::make_shared<const CalendarConnectionStatus>(calendar));
        // Proves that the key was written, so its absence after the switch means it was removed.
        ASSERT_EQ(shared.boolValue(QStringLiteral("kbd.dictationCloudSync")), true);
    }

    void signInAsBo()
    {
        // Passing boId makes the session belong to another user. The e-mail is set separately
        // because the analytics check compares it.
        Json session = gatewaySessionJson("access-bo", "refresh-bo", nowSecs() + 3600, boId);
        session["user"]["email"] = "bo@example.com";
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, session));
        runTask(client.auth().signInWithPassword(QStringLiteral("bo@example.com"), QStringLiteral("pw-bo")));
    }

    ProfileGateway profiles{service};
};

TEST_F(AccountSwitchTest, AnotherAccountWhoseProfileCannotLoadShowsNothingOfThePreviousOne)
{
    startAsAda();
    shared.setString(QStringLiteral("kbd.handoff"), QStringLiteral("{\"text\":\"Ada's last dictation\"}"));
    shared.setString(QStringLiteral("kbd.recent"), QStringLiteral("[\"Ada's recent phrase\"]"));
    backend.on("GET", "/rest/v1/profiles", noProfileRow()); // Bo has no row yet
    // Drops the calls from Ada's start, so every identify call examined below comes from the
    // switch.
    analytics.clear();
    signInAsBo();
    ASSERT_TRUE(waitUntil([&] { return shared.stringValue(QStringLiteral("current_user_id")) == QString::fromUtf8(boId); }));

    EXPECT_EQ(service.currentUserIdText(), QString::fromUtf8(boId));
    EXPECT_FALSE(service.userProfile().has_value());
    EXPECT_FALSE(service.calendarConnectionStatus());
    EXPECT_FALSE(shared.contains(QStringLiteral("kbd.dictationCloudSync")));
    // These two keys were written directly to shared storage by the test, so clearing has to cover
    // the helper's own data as well as what the service published.
    EXPECT_FALSE(shared.contains(QStringLiteral("kbd.handoff")));
    EXPECT_FALSE(shared.contains(QStringLiteral("kbd.recent")));
    QList<InMemoryAnalyticsService::Call> identities;
    for (const auto &call : analytics.calls()) {
        if (call.kind == QStringLiteral("identify"))
            identities.append(call);
    }
    // Without this check, last() on an empty list would be undefined.
    ASSERT_FALSE(identities.isEmpty());
    EXPECT_EQ(identities.last().name, QString::fromUtf8(boId));
    // Bo has no profile row, so there is no name to send. A name here could only be Ada's.
    EXPECT_FALSE(identities.last().properties.contains(QStringLiteral("name")));
    EXPECT_EQ(identities.last().properties.value(QStringLiteral("email")), QStringLiteral("bo@example.com"));
}

TEST_F(AccountSwitchTest, APreviousAccountsProfileArrivingLateIsNotPublished)
{
    startAsAda();
    ScriptedReply late = ScriptedReply::json(200, adaProfileRow());
    // The backend keeps this reply back until releaseHeldReplies(), which lets the account change
    // while Ada's request is still open.
    late.hold = true;
    backend.on("GET", "/rest/v1/profiles", late);
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> loading = trackOutcome(profiles.loadUserProfile(), outcome);
    // The request must have reached the backend before the script is replaced, or it would get the
    // empty answer and there would be no late profile to test.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));

    backend.on("GET", "/rest/v1/profiles", noProfileRow());
    signInAsBo();
    // Bo must be the current user before the release. Otherwise Ada's row would arrive while she
    // is still signed in and would rightly be published.
    ASSERT_TRUE(waitUntil([&] { return shared.stringValue(QStringLiteral("current_user_id")) == QString::fromUtf8(boId); }));
    backend.releaseHeldReplies();
    // Waits for the old load to end, since an earlier check could pass simply because the late row
    // had not been handled yet.
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(service.userProfile().has_value());
}

TEST_F(AccountSwitchTest, TheSameAccountKeepsItsProfileWhenAReloadFails)
{
    startAsAda();
    // A 503 says nothing about whether the row exists, so the loaded profile, the shared setting
    // and the calendar status all have to stay.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply{.status = 503, .body = "upstream connect error", .headers = {{"Content-Type", "text/plain"}}});
    runTask(profiles.loadUserProfile());
    ASSERT_TRUE(service.userProfile().has_value());
    EXPECT_EQ(service.userProfile()->fullName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(shared.boolValue(QStringLiteral("kbd.dictationCloudSync")), true);
    EXPECT_TRUE(service.calendarConnectionStatus());
    // The same account's helper data stays through a refresh.
    shared.setString(QStringLiteral("kbd.recent"), QStringLiteral("[\"Ada's recent phrase\"]"));
    // Publishes the same user id again. Helper data is cleared on a change of account, not on
    // every write.
    runTask(service.syncAuthToSharedStorage());
    EXPECT_TRUE(shared.contains(QStringLiteral("kbd.recent")));
}

} // namespace
} // namespace quorvel::test
