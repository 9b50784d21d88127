// The window's one-time sentences about the keyring over the real sign-in client: a start whose keyring
// could not be read says so, a sign-in makes that sentence wrong and it goes, and a later one that the
// keyring did not keep the sign-in is seen at once, not behind the stale one.
#include "GatewayTestFixture.h"

#include "backend/AuthClient.h"
#include "shell/AppNotices.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The window's notices, one of their own for the test.
class WindowNotices final : public AppNotices
{
};

class AppNoticesKeyring : public GatewayTest
{
protected:
    void advance(std::chrono::seconds by)
    {
        for (auto passed = 0s; passed < by; passed += 1s) {
            clock.advance(1s);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(AppNoticesKeyring, aSignInPutsAwayTheUnreadableKeyringSentenceAndTheNextOneShowsAtOnce)
{
    WindowNotices notices;
    storeSession("access-stored");
    secrets.setFailing(true);
    notices.follow(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isAuthInitialized(); }));
    EXPECT_TRUE(notices.text().startsWith(QStringLiteral("Your saved sign-in could not be read"))) << notices.text().toStdString();

    // The keyring still keeps nothing; the user signs in anyway.
    signInClient();
    ASSERT_TRUE(waitUntil([&] { return service.isAuthenticated(); }));
    EXPECT_EQ(notices.text(), QString()) << "signed in: \"sign in again\" no longer holds";

    advance(std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionStoreGiveUp) + 35s);
    EXPECT_EQ(notices.text(), AuthClient::sessionNotKeptSentence) << "seen without dismissing anything first";
}

// A sign-out the keyring holds back is signed out at once and says so in the window until the keyring has removed
// the sign-in; the next one it holds back is said again.
TEST_F(AppNoticesKeyring, aSignOutTheKeyringHoldsBackIsSaidUntilTheKeyringRemovesItEachTime)
{
    WindowNotices notices;
    notices.follow(service);
    service.start();
    ASSERT_TRUE(waitUntil([&] { return service.isAuthInitialized(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        signInClient();
        ASSERT_TRUE(waitUntil([&] { return service.isAuthenticated(); }));
        secrets.setFailing(true);
        runTask(service.signOut());
        EXPECT_FALSE(service.isAuthenticated());
        ASSERT_TRUE(waitUntil([&] { return notices.text() == AuthClient::signOutHeldSentence; })) << notices.text().toStdString();

        secrets.setFailing(false);
        advance(std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionStoreRetryDelay(0)) + 1s);
        EXPECT_EQ(notices.text(), QString()) << "the keyring has removed it: the sentence no longer holds";
    }
}

} // namespace
} // namespace quorvel::test
