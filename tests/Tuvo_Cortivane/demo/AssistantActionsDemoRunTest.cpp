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
    // Steps 15 to 21, in order, right before the result.
    const QStringList laterSteps{
        u"15. Reminders on this computer"_s,
        u"  PASS Call Greta waits in the notification center for its time"_s,
        u"  PASS keyed by the task's lowercase id, so a re-sync replaces it"_s,
        u"  PASS nothing for a task someone else owns or one already done"_s,
        u"  PASS a second sync adds nothing"_s,
        u"16. Snooze, online then offline"_s,
        u"  PASS Snooze puts it an hour from now on this computer at once"_s,
        u"  PASS and tells the server (task_snooze, 60 minutes)"_s,
        u"  PASS an offline snooze stands through a task reload that still carries the old time"_s,
        u"17. Done"_s,
        u"  PASS Done takes the reminder down and tells the server (task_done)"_s,
        u"  PASS a Done that can't reach the server asks again in 15 minutes on this computer"_s,
        u"  PASS a Done the server refuses for good (the task is gone, 404) takes the reminder down and asks nothing again"_s,
        u"  PASS a Snooze the server refuses for good (already done, 409) takes back the hour it set on this computer"_s,
        u"18. The category on this computer"_s,
        u"  PASS Core's registry gives TASK_REMINDER its Done and Snooze here too (read back from the app's own centre: "
        "desktop notifications keep no categories)"_s,
        u"18b. Launch and offline leave the waiting reminders alone"_s,
        u"  PASS a task list that has not loaded (no network) removes nothing: both waiting reminders stay"_s,
        u"  PASS once it loads the sync runs: the one for a task that is gone comes down, the real one stays"_s,
        u"  PASS before the session is restored a computer that looks signed out removes nothing"_s,
        u"  PASS signed out for real, every reminder comes down"_s,
        u"19. The reminder on a task row"_s,
        u"  PASS later today: its time (16:00)"_s,
        u"  PASS tomorrow: Tomorrow and the time"_s,
        u"  PASS more than two hours past and never sent: Missed (painted orange), and the screen reader hears it once"_s,
        u"  PASS one that went off: its time, not Missed"_s,
        u"  PASS a done task, or one with no reminder: nothing"_s,
        u"  PASS a compact row (an overdue, high priority task) fits a 230pt card without a reminder (*"_s,
        u"  PASS and with a reminder missed days ago the row still fits, the reminder truncating last (*"_s,
        u"20. Actions: what Tuvo completed today stays in view, with Undo"_s,
        u"  PASS a task Tuvo completed today sits under Done by Tuvo today, not folded into Completed"_s,
        u"  PASS one you ticked yourself stays in Completed, with no chip"_s,
        u"  PASS a completion Tuvo can't take back (no undo data) gets no chip"_s,
        u"  PASS a task you reopen yourself leaves Done by Tuvo today for its date section and loses its chip, though "
        "Tuvo's row is still listed"_s,
        u"  PASS a second click on Undo while the first is in flight does nothing: one request, the task open, no note "
        "(1 request)"_s,
        u"  PASS an Undo already made on the other device is refused, and the page just shows it handled: chip gone, task "
        "open, no error note"_s,
        u"  PASS an Undo that really fails (no network) still says so, and the chip stays to try again"_s,
        u"  PASS Undo there goes through tuvo-action: the task is open again and leaves the group"_s,
        u"  PASS an Undo refused because the task changed since says so, and its chip does not come back"_s,
        u"21. Settings → Tuvo Actions"_s,
        u"  PASS a read that fails says so, and nothing is saved before a read has landed"_s,
        u"  PASS the next read lands: the switch shows the server's setting (off)"_s,
        u"  PASS the switch reads the server's setting (on)"_s,
        u"  PASS turning it off saves off (settings_set false)"_s,
        u"  PASS a save that fails puts the switch back and says so"_s,
    };
    const qsizetype firstLater = lines.indexOf(laterSteps.first());
    ASSERT_GE(firstLater, 0) << text.toStdString();
    ASSERT_EQ(lines.size(), firstLater + laterSteps.size() + 1) << text.toStdString();
    for (qsizetype i = 0; i < laterSteps.size(); ++i) {
        const QString &want = laterSteps.at(i);
        const QString &got = lines.at(firstLater + i);
        // A measured width ends its line: only the words before it are fixed.
        const bool same = want.endsWith(u'*') ? got.startsWith(want.chopped(1)) && got.endsWith(u"pt)"_s) : got == want;
        EXPECT_TRUE(same) << "want: " << want.toStdString() << "\ngot:  " << got.toStdString();
    }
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
