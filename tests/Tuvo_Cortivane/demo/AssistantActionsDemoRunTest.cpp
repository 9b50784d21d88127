// The assistant-actions demonstration in the app as it is launched: every check passes, the report ends
// with its RESULT line, the pill's pictures show the page and its popover, and nothing of the
// demonstration reaches the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QRegularExpression resultLine(u"^RESULT (\\d+) PASS, (\\d+) FAIL$"_s);

// Kept beside the other test pictures, for a person to look at.
void keepPicture(const QImage &picture, const QString &name)
{
    const QString output = qEnvironmentVariable("TUVO_TEST_OUTPUT", QDir::currentPath() + u"/test-output"_s);
    QDir().mkpath(output);
    QFile::remove(output + u"/"_s + name);
    picture.save(output + u"/"_s + name);
}

// The share of sampled pixels that differ between two pictures of one size, over the given rows.
double changedShare(const QImage &a, const QImage &b, int fromRow, int toRow)
{
    int changed = 0;
    int sampled = 0;
    for (int y = fromRow; y < toRow; y += 4)
        for (int x = 0; x < a.width(); x += 4, ++sampled)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return sampled ? double(changed) / sampled : 0;
}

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
    const QImage waiting(launch.snapshot(u"entry-actions-pill-waiting.png"_s));
    const QImage withPopover(launch.snapshot(u"entry-actions-pill-popover.png"_s));
    const QImage actionsPage(launch.snapshot(u"entry-actions-page.png"_s));
    const QImage settingsPage(launch.snapshot(u"entry-actions-settings.png"_s));
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    // The demonstration's windows go while the app still exists, so it quits cleanly afterwards.
    EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit) << launch.output().toStdString();
    EXPECT_FALSE(launch.output().contains(u"Must construct a QGuiApplication"_s)) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "the demonstration leaves the app running";
    EXPECT_FALSE(text.endsWith(u'\n')) << "no line feed after the last line";
    for (const char16_t *view : {u"MacActionsPill.qml:", u"MacActionsPillSlot.qml:", u"MacActionsPopover.qml:",
                                 u"ClickTarget.qml:", u"ChatDetailView.qml:", u"ActionsView.qml:", u"TaskRowView.qml:",
                                 u"TuvoActionsSettingsPage.qml:"})
        EXPECT_FALSE(launch.output().contains(QString::fromUtf16(view))) << "a QML warning: " << launch.output().toStdString();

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
                                 u"  PASS Core turns only an actions_ready row into the signal, never a reminder (3 rows decoded)"_s,
                                 u"2. The pill above the Ask bar, and nothing of Tuvo's above the tabs"_s,
                                 u"  PASS the page read the note's 7 actions (7)"_s,
                                 u"  PASS from the demo's backend, not TuvoActionsService.shared"_s,
                                 u"  PASS Core's strip model: 5 lines (3 done, a missed reminder, one Tuvo couldn't place) and 2 waiting"_s,
                                 u"  PASS the three Tuvo did offer Undo"_s,
                                 u"  PASS the one Tuvo couldn't place says so, with no buttons"_s,
                                 u"  PASS the pill reads “✦ 3 done · • 2 to approve”, Core's words, with the pink dot"_s,
                                 u"  PASS and VoiceOver hears one button: “Tuvo did 3 things on this note, 2 waiting for your approval”"_s,
                                 u"  PASS the popover is closed when the page opens: nothing of Tuvo's is drawn on the page but the pill"_s,
                                 u"  PASS 8pt above the Ask bar (8pt), centred over the reading column"_s,
                                 u"  (picture: snapshots/entry-actions-pill-waiting.png)"_s,
                                 u"  PASS a click on the pill opens the popover"_s,
                                 u"  PASS it holds the 5 lines and both waiting items, each with its own Approve and Skip"_s,
                                 u"  PASS the popover opens above the pill, its arrow on the pill"_s,
                                 u"  (picture: snapshots/entry-actions-pill-popover.png, the popover open)"_s,
                                 u"  PASS a second click on the pill closes it"_s,
                                 u"  PASS and a third opens it again"_s})
        EXPECT_TRUE(lines.contains(check)) << check.toStdString() << "\n" << text.toStdString();
    for (const QString &start : {u"  PASS the missed reminder offers Dismiss, not Undo (“"_s,
                                 u"  PASS nothing under the title: the pill sits at the bottom of the page (title ends at "_s})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(start); }))
            << start.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(lines.filter(u"   line: "_s).size(), 5) << text.toStdString();
    EXPECT_EQ(lines.filter(u"   asks: "_s).size(), 2) << text.toStdString();

    // The page with its pill, then the same page with the popover open above the pill on a grey canvas.
    ASSERT_FALSE(waiting.isNull());
    ASSERT_FALSE(withPopover.isNull());
    keepPicture(waiting, u"entry-actions-pill-waiting.png"_s);
    keepPicture(withPopover, u"entry-actions-pill-popover.png"_s);
    EXPECT_EQ(waiting.size(), QSize(900, 900));
    ASSERT_GE(withPopover.width(), waiting.width());
    ASSERT_GE(withPopover.height(), waiting.height());
    if (withPopover.size() == waiting.size()) {
        EXPECT_GT(changedShare(waiting, withPopover, 0, waiting.height()), 0.05) << "the popover is drawn over the page";
        EXPECT_LT(changedShare(waiting, withPopover, waiting.height() - 30, waiting.height()), 0.05)
            << "the Ask bar at the foot stays as it was";
    }
    // The Actions page and the Tuvo Actions settings, each in its own window of the size it was given.
    ASSERT_FALSE(actionsPage.isNull());
    ASSERT_FALSE(settingsPage.isNull());
    keepPicture(actionsPage, u"entry-actions-page.png"_s);
    keepPicture(settingsPage, u"entry-actions-settings.png"_s);
    EXPECT_EQ(actionsPage.size(), QSize(900, 1400));
    EXPECT_EQ(settingsPage.size(), QSize(620, 460));
    for (const QImage *picture : {&actionsPage, &settingsPage})
        EXPECT_GT(changedShare(*picture, picture->copy(QRect(QPoint(0, 0), QSize(1, 1))).scaled(picture->size()), 0,
                               picture->height()),
                  0.02)
            << "something is drawn, not one flat colour";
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
        u"  (picture: snapshots/entry-actions-page.png)"_s,
        u"21. Settings → Tuvo Actions"_s,
        u"  PASS a read that fails says so, and nothing is saved before a read has landed"_s,
        u"  PASS the next read lands: the switch shows the server's setting (off)"_s,
        u"  PASS the switch reads the server's setting (on)"_s,
        u"  PASS turning it off saves off (settings_set false)"_s,
        u"  PASS a save that fails puts the switch back and says so"_s,
        u"  (picture: snapshots/entry-actions-settings.png)"_s,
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
