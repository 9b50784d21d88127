// The add-to-a-note probe in the launched app, signed in against the backend double: three follow-ups reach
// "continue-entry" for the one scratch note, the note is deleted on the wire, and the app quits after its report.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::RecordedRequest;
using quorvel::test::ScriptedReply;

namespace {

const char *const runUserId = "4f1c2d3e-0000-4000-8000-00000000b0b1";


} // namespace

TEST(EntryAddProbeRunTest, ThreeFollowUpsReachTheScratchNoteWhichIsDeletedAfterwards)
{
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", runUserId}, {"email", "probe@example.test"}}));
    // The note as inserted comes back as the stored row.
    nlohmann::ordered_json stored;
    backend.on("POST", "/rest/v1/journal_entries", [&](const RecordedRequest &request) {
        stored = request.json().is_array() ? request.json()[0] : request.json();
        return ScriptedReply::json(201, stored);
    });
    backend.on("GET", "/rest/v1/journal_entries",
               [&](const RecordedRequest &) { return ScriptedReply::json(200, stored); });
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
    const QString noteId = lines[0].mid(13);
    const QList<RecordedRequest> continued = backend.requestsTo("POST", "/functions/v1/continue-entry");
    ASSERT_EQ(continued.size(), 3) << report.toStdString();
    for (const RecordedRequest &request : continued)
        EXPECT_EQ(QString::fromStdString(request.json().value("entryId", "")), noteId);
    const QList<RecordedRequest> deletes = backend.requestsTo("DELETE", "/rest/v1/journal_entries");
    ASSERT_EQ(deletes.size(), 1) << report.toStdString();
    EXPECT_TRUE(deletes[0].rawQuery.toLower().contains(noteId.toUtf8())) << deletes[0].rawQuery.toStdString();
    EXPECT_EQ(lines.constLast(), QStringLiteral("scratch note deleted")) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("FAILED"))) << report.toStdString();
}
