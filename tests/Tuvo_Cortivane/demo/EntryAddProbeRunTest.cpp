// The add-to-a-note probe in the launched app, signed in against the backend double: three follow-ups reach the
// probe's own scratch note, which is deleted again, and the app quits after its report; the signed-in account is
// never written to: no note is made, continued or deleted on the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::RecordedRequest;
using quorvel::test::ScriptedReply;

namespace {

const char *const runUserId = "4f1c2d3e-0000-4000-8000-00000000b0b1";

} // namespace

TEST(EntryAddProbeRunTest, ThreeFollowUpsReachTheProbesOwnScratchNoteAndNothingReachesTheAccount)
{
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", runUserId}, {"email", "probe@example.test"}}));
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply::json(201, nlohmann::ordered_json::object()));
    backend.on("POST", "/functions/v1/continue-entry",
               ScriptedReply::json(200, {{"summaryUpdated", false}, {"newTasks", nlohmann::ordered_json::array()}}));
    backend.on("DELETE", "/rest/v1/journal_entries", ScriptedReply::oneRowChanged());

    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url(), quorvel::test::storedSession(runUserId));
    ASSERT_TRUE(launch.start({QStringLiteral("--probe-entry-add")})) << launch.problem().toStdString();
    ASSERT_TRUE(launch.waitForQuit(120000)) << launch.output().toStdString();

    const QString report = AppLaunch::contents(launch.snapshot(QStringLiteral("entry-add.txt")));
    const QStringList lines = report.split(u'\n');
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("scratch note "))) << report.toStdString() << launch.output().toStdString();
    EXPECT_EQ(report.count(QStringLiteral("add[")), 3) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("add[explicit]: 2 new, 1 on Actions, summaryUpdated=true")))
        << report.toStdString();
    EXPECT_EQ(lines.constLast(), QStringLiteral("scratch note deleted")) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("FAILED"))) << report.toStdString();
    for (const RecordedRequest &request : backend.requests()) {
        const bool reads = request.method == "GET" || request.path.startsWith("/auth/");
        EXPECT_TRUE(reads) << "sent to the account: " << request.method.toStdString() << ' ' << request.path.toStdString();
    }
}
