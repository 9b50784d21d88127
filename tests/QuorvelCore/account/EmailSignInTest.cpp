/*
 * Checks sign-in by e-mailed code and by password sign-up, from the text the user typed to the
 * request, the published state and the analytics. Addresses are normalised before sending, and a
 * verified code publishes the user, loads the profile once and reports the sign-up. Whether an
 * account counts as new depends on its creation time against the test clock. A refused code must
 * leave the service signed out and report nothing.
 */
#include "GatewayTestFixture.h"

#include "account/EmailSignIn.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class EmailSignInTest : public GatewayTest
{
protected:
    // Replaces the profile loader with a counter, so no profile route has to be scripted and the
    // number of loads can be checked.
    EmailSignInTest() { service.setProfileLoader([this] { return countLoad(); }); }

    QCoro::Task<> countLoad()
    {
        ++profileLoads;
        co_return;
    }

    // The creation time is the only input that varies, as it decides whether the account is new.
    // Qt::ISODate writes whole seconds, so tests should shift it by full seconds.
    Json userJson(const QDateTime &createdAt) const
    {
        return {{"id", "2b5a1c9e-0000-4000-8000-000000000001"}, {"email", "ada@example.com"},
                {"created_at", createdAt.toString(Qt::ISODate).toStdString()}};
    }

    EmailSignIn signIn{service};
    int profileLoads = 0;
};

TEST_F(EmailSignInTest, CodeRequestSendsTheNormalisedAddressAndTheCreateFlag)
{
    backend.on("POST", "/auth/v1/otp", ScriptedReply::json(200, Json::object()));
    runTask(signIn.sendEmailCode(QStringLiteral("  Ada@Example.COM\n"), true));
    runTask(signIn.sendEmailCode(QStringLiteral("ada@example.com"), false));
    const auto sent = backend.requestsTo("POST", "/auth/v1/otp");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].json()["email"], "ada@example.com");
    EXPECT_EQ(sent[0].json()["create_user"], true);
    EXPECT_EQ(sent[1].json()["create_user"], false);
    // Asking for a code is only the first half of signing in and must publish nobody.
    EXPECT_FALSE(service.isAuthenticated());
}

TEST_F(EmailSignInTest, VerifiedCodePublishesTheUserAndReportsTheSignUp)
{
    LogCapture logs;
    Json reply = gatewaySessionJson("access-otp", "refresh-otp", nowSecs() + 3600);
    // 299 seconds old still counts as new, while the next test uses 300 and expects false.
    // Together they fix the limit at under 300 seconds.
    reply["user"] = userJson(clock.now().addSecs(-299));
    backend.on("POST", "/auth/v1/verify", ScriptedReply::json(200, reply));
    QStringList published;
    // Both handlers append to one list, so it records the order of the two signals as well as
    // their number.
    QObject::connect(&service, &SupabaseService::currentUserChanged, [&] { published.append(QStringLiteral("user")); });
    QObject::connect(&service, &SupabaseService::isAuthenticatedChanged, [&] { published.append(QStringLiteral("auth")); });

    runTask(signIn.verifyEmailCode(QStringLiteral(" ADA@example.com "), QStringLiteral(" AbC123\n")));
    const RecordedRequest verify = backend.requestsTo("POST", "/auth/v1/verify").value(0);
    EXPECT_EQ(verify.json()["email"], "ada@example.com");
    // The code is trimmed but keeps its letter case, unlike the address.
    EXPECT_EQ(verify.json()["token"], "AbC123");
    EXPECT_EQ(verify.json()["type"], "email");
    // The user has to be in place before the authenticated signal, so that a listener to the
    // latter can already read it. A repeated signal would also fail here.
    EXPECT_EQ(published, (QStringList{QStringLiteral("user"), QStringLiteral("auth")}));
    EXPECT_EQ(profileLoads, 1);
    EXPECT_EQ(shared.stringValue(QStringLiteral("current_user_id")), gatewayUserId.toLower());
    const auto tracked = analytics.tracked(QStringLiteral("sign_up_completed"));
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked[0].properties.value(QStringLiteral("method")), QStringLiteral("email_code"));
    EXPECT_EQ(tracked[0].properties.value(QStringLiteral("is_new_user")), true);
    // The user is identified before the sign-up event is tracked, which ties that event to the
    // right id.
    EXPECT_EQ(analytics.calls().first().name, gatewayUserId.toLower());
    // Neither token, the typed code nor the anon key may be written to the log.
    for (const QString &secret : {QStringLiteral("access-otp"), QStringLiteral("refresh-otp"), QStringLiteral("AbC123"), gatewayAnonKey})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

TEST_F(EmailSignInTest, OlderAccountIsNotNewAndAFailedCodeChangesNothing)
{
    Json reply = gatewaySessionJson("a", "r", nowSecs() + 3600);
    reply["user"] = userJson(clock.now().addSecs(-300));
    backend.on("POST", "/auth/v1/verify", ScriptedReply::json(200, reply));
    runTask(signIn.verifyEmailCode(QStringLiteral("ada@example.com"), QStringLiteral("1")));
    EXPECT_EQ(analytics.tracked(QStringLiteral("sign_up_completed")).value(0).properties.value(QStringLiteral("is_new_user")), false);

    // The first half left a user signed in. Without signing out here, the check after the refused
    // code could not tell an old session from a new one.
    service.publishSignedOut();
    // Cleared after the sign-out, so that nothing from the first half or from signing out remains
    // in the list that must be empty.
    analytics.clear();
    backend.on("POST", "/auth/v1/verify", ScriptedReply::json(403, {{"error_code", "otp_expired"}, {"msg", "expired"}}));
    EXPECT_TRUE(errorOf<BackendError>(signIn.verifyEmailCode(QStringLiteral("ada@example.com"), QStringLiteral("2"))).has_value());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_TRUE(analytics.calls().isEmpty());
}

TEST_F(EmailSignInTest, SignUpSendsNameOnlyWhenGivenAndABareUserCountsAsSignedIn)
{
    // The reply is a plain user object without any tokens, and the service must still publish that
    // user as signed in.
    backend.on("POST", "/auth/v1/signup", ScriptedReply::json(200, userJson(clock.now())));
    runTask(signIn.signUp(QStringLiteral(" New@Example.com"), QStringLiteral("pw-secret")));
    runTask(signIn.signUp(QStringLiteral("new@example.com"), QStringLiteral("pw-secret"), QStringLiteral("Ada")));
    const auto sent = backend.requestsTo("POST", "/auth/v1/signup");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].json()["email"], "new@example.com");
    // Without a name the whole data object is left out, not sent empty or with a null name.
    EXPECT_FALSE(sent[0].json().contains("data"));
    EXPECT_EQ(sent[1].json()["data"], (Json{{"full_name", "Ada"}}));
    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(service.currentUserIdText(), gatewayUserId.toLower());
}

} // namespace
} // namespace quorvel::test
