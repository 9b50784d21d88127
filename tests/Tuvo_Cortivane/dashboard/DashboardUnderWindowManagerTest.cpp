// The app started as a signed-in user does, in a window openbox manages: it opens on the dashboard, whose
// page loads its figures from the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "StoredSession.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ScriptedReply;

// Used in both the backend's user reply and the stored session, so the two agree on who is signed
// in.
const char *const dashboardUserId = "4f1c2d3e-0000-4000-8000-00000000d45b";

TEST(DashboardUnderWindowManagerTest, TheAppStartsOnTheDashboard)
{
    // Declared before the launch and so destroyed after it: the backend outlasts the app. Its
    // replies are set before the app starts asking.
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", dashboardUserId}, {"email", "dash@example.test"}}));
    backend.on("POST", "/rest/v1/rpc/get_capture_stats",
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"total_words", 12345}, {"spoken_words", 900},
                                                                        {"spoken_seconds", 600}, {"words_per_minute", 90},
                                                                        {"current_streak", 3}, {"active_days", 20}}})));
    // Empty lists are valid answers: a user without activity or notes.
    backend.on("POST", "/rest/v1/rpc/get_composite_activity_stats", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, nlohmann::ordered_json::array()));

    AppLaunch launch;
    // A missing tool skips the test, while any other problem fails it below.
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Points PulseAudio clients at a path of the test's own, away from the machine's sound server.
    launch.setEnvironment(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + launch.homeFile(QStringLiteral("no-sound-server")));
    launch.useBackend(backend.url(), quorvel::test::storedSession(dashboardUserId));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-dashboard"), QStringLiteral("--snapshot"), QStringLiteral("dashboard"), QStringLiteral("--snapshot-delay"),
                              QStringLiteral("5")}))
        << launch.problem().toStdString();

    const QString picturePath = launch.snapshot(QStringLiteral("dashboard.png"));
    // An app that ends early also ends the wait, instead of using up the two minutes. That is why
    // the file is checked again below.
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || launch.app().state() == QProcess::NotRunning; }, 120000);
    // Stopped before the output is read, so the failure messages carry the whole run.
    launch.stop();
    const QString output = launch.output();
    ASSERT_TRUE(written && QFile::exists(picturePath)) << output.toStdString();
    EXPECT_FALSE(QImage(picturePath).isNull());
    // The page itself asked for the user's figures: a stand-in asks for nothing.
    EXPECT_FALSE(backend.requestsTo("POST", "/rest/v1/rpc/get_capture_stats").isEmpty()) << output.toStdString();
    // QML warnings name their source file, so this path would show up if a dashboard file had
    // complained.
    EXPECT_FALSE(output.contains(QStringLiteral("Dashboard/"))) << output.toStdString();
    // Keeps the picture for viewing only when a folder is given; QFile::copy does not overwrite an
    // existing file.
    if (qEnvironmentVariableIsSet("TUVO_TEST_OUTPUT"))
        QFile::copy(picturePath, qEnvironmentVariable("TUVO_TEST_OUTPUT") + QStringLiteral("/dashboard-app.png"));
}

} // namespace
