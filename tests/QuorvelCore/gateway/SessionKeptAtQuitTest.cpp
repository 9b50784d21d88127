// A quit right after a refresh: the refresh token the server rotated to is in the keyring before the quit ends,
// so the next start refreshes with it instead of being signed out.
#include "SignedInGatewayFixture.h"
#include "EventWait.h"

#include "support/ExitWork.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

class SessionKeptAtQuitTest : public SignedInGatewayTest
{
protected:
    void SetUp() override { signIn(); }
};

TEST_F(SessionKeptAtQuitTest, AQuitRightAfterARefreshEndsWithTheNewRefreshTokenInTheKeyring)
{
    ExitWork exit(clock);
    service.keepSessionAtExit(exit);
    nlohmann::ordered_json rotated = sessionJson(clock.now().toSecsSinceEpoch() + 3600);
    rotated["access_token"] = "access-secret-2";
    rotated["refresh_token"] = "refresh-secret-2";
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, rotated));

    // The keyring does not take the refreshed session as it lands (locked for a moment).
    secrets.setFailing(true);
    runTask(client.auth().refreshSession());
    EXPECT_TRUE(secrets.contents().value(u"session"_s).contains("refresh-secret-1"));
    secrets.setFailing(false);

    // The quit comes at once, before the keyring is tried again in the background.
    auto quit = std::make_shared<TaskOutcome>();
    QCoro::Task<> quitting = trackOutcome(exit.finish(5s), quit);
    ASSERT_TRUE(waitUntil([&] { return quit->done; }, 10000));
    EXPECT_TRUE(secrets.contents().value(u"session"_s).contains("refresh-secret-2"))
        << "the quit ended with a spent refresh token in the keyring";

    // The next start restores that session and refreshes with the newest refresh token.
    backend.clearRequests();
    BackendClient next(backend.url(), anonKey, sessions, clock,
                       BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s});
    runTask(next.auth().refreshSession());
    const QList<RecordedRequest> refreshes = backend.requestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes.first().json()["refresh_token"], "refresh-secret-2");
}

} // namespace
} // namespace quorvel::test
