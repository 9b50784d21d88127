// The app launched with a sign-in kept in its keyring: it starts signed in as that user and asks the backend
// with the stored bearer; without one it starts signed out and asks for nothing of a user.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"
#include "EventWait.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ScriptedReply;

namespace {

const char *const launchUserId = "4f1c2d3e-0000-4000-8000-00000000a11c";


bool askedAsTheUser(const BackendDouble &backend)
{
    for (const auto &request : backend.requests())
        if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
            return true;
    return false;
}

} // namespace

TEST(SignedInLaunchTest, AStoredSignInStartsTheAppSignedIn)
{
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user",
               ScriptedReply::json(200, {{"id", launchUserId}, {"email", "launch@example.test"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url(), quorvel::test::storedSession(launchUserId));
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

    EXPECT_TRUE(quorvel::test::waitUntil([&] { return askedAsTheUser(backend); }, 60000)) << launch.output().toStdString();
    if (const auto *wallet = launch.wallet())
        EXPECT_TRUE(wallet->calls().contains(QStringLiteral("readEntry")) || wallet->calls().contains(QStringLiteral("readPassword")))
            << wallet->calls().join(u' ').toStdString();
    launch.stop();
    EXPECT_FALSE(launch.output().contains(QStringLiteral("could not be read from the system keyring")))
        << launch.output().toStdString();
}

TEST(SignedInLaunchTest, WithoutAStoredSignInTheAppAsksNothingAsAUser)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url());
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    // Once the gateway has settled its start-up state, a signed-in start would have asked as the user.
    ASSERT_TRUE(quorvel::test::waitUntil(
        [&] { return launch.output().contains(QStringLiteral("Auth initialization complete - isAuthenticated: false")); },
        60000))
        << launch.output().toStdString();
    if (const auto *wallet = launch.wallet())
        EXPECT_FALSE(wallet->calls().isEmpty()) << "the keyring was asked";
    launch.stop();
    EXPECT_FALSE(askedAsTheUser(backend));
    EXPECT_FALSE(launch.output().contains(QStringLiteral("could not be read from the system keyring")))
        << launch.output().toStdString();
}
