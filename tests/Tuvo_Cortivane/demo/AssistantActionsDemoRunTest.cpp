// The assistant-actions demonstration in the app as it is launched: every check passes, the report ends
// with its RESULT line, and nothing of the demonstration reaches the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QRegularExpression resultLine(u"^RESULT (\\d+) PASS, (\\d+) FAIL$"_s);

TEST(AssistantActionsDemoRunTest, EveryCheckPassesAndTheReportEndsWithItsResult)
{
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000002";
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"actions"_s})) << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-actions.txt"_s,
                                                [](const QString &line) { return resultLine.match(line).hasMatch(); });
    const QString text = AppLaunch::contents(launch.snapshot(u"entry-actions.txt"_s));
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "the demonstration leaves the app running";
    EXPECT_FALSE(text.endsWith(u'\n')) << "no line feed after the last line";

    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.first(), u"Tuvo Actions on this computer, in memory only (light appearance)."_s);
    qsizetype passes = 0;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith(u"  FAIL"_s)) << line.toStdString() << "\n" << text.toStdString();
        passes += line.startsWith(u"  PASS "_s);
    }
    for (const QString &check : {u"  PASS a burst of three signals reloads the task list once (1 reads)"_s,
                                 u"  PASS and it posts nothing of its own: three signals in, three heard (3)"_s,
                                 u"  PASS a later signal reloads it again"_s,
                                 u"  PASS Core turns only an actions_ready row into the signal, never a reminder (3 rows decoded)"_s})
        EXPECT_TRUE(lines.contains(check)) << check.toStdString() << "\n" << text.toStdString();
    const QRegularExpressionMatch result = resultLine.match(lines.last());
    ASSERT_TRUE(result.hasMatch()) << lines.last().toStdString();
    EXPECT_EQ(result.captured(1).toLongLong(), passes);
    EXPECT_EQ(result.captured(2), u"0"_s);

    // The app's own services read on any signed-in launch; the demonstration changes nothing there.
    for (const RecordedRequest &request : backend.requests()) {
        const bool taskOrActionTable
            = request.path.startsWith("/rest/v1/tuvo_actions") || request.path.startsWith("/rest/v1/journal_tasks");
        EXPECT_FALSE(taskOrActionTable && request.method != "GET")
            << "the demonstration's tasks and actions live in memory: " << request.method.toStdString() << ' '
            << request.path.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
