// The executable signed in on a private Xvfb with openbox and "--demo-island-card": the island shows and
// the demonstrated card is presented under it, as the coach's trace tells.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "StoredSession.h"


#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ScriptedReply;

namespace {

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000c4d1";

TEST(IslandCardDemoLaunchTest, TheDemonstratedCardHangsUnderTheIslandOfASignedInLaunch)
{
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "card@example.test"}}));
    AppLaunch launch;
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
    ASSERT_TRUE(launch.start(
        {QStringLiteral("--demo-island-card"), QStringLiteral("dictate:reacting"), QStringLiteral("--debug-island-trace")}))
        << launch.problem().toStdString();
    const QString prefix = QStringLiteral("🏝️ [IslandOnboarding] ");
    EXPECT_TRUE(quorvel::test::waitUntil(
        [&] { return launch.output().contains(prefix + QStringLiteral("present available=true beat=dictate trials=true anchor={")); },
        120000))
        << launch.output().toStdString();
    // The card's own panel was asked to show at that anchor.
    EXPECT_TRUE(quorvel::test::waitUntil(
        [&] { return launch.output().contains(QStringLiteral("[HangingPanel onboarding-card] presentIfAnchored wants=true")); }, 30000))
        << launch.output().toStdString();
    launch.stop();
    EXPECT_TRUE(launch.output().contains(prefix + QStringLiteral("begin dictate (active=none)"))) << launch.output().toStdString();
}

} // namespace
