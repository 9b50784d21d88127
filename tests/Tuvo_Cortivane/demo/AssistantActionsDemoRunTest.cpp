// The assistant-actions demonstration in the app as it is launched: every check passes, the report ends
// with its RESULT line, the pill's pictures show the page and its popover, and nothing of the
// demonstration reaches the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Group 1 is the number of passes and group 2 the number of failures. The same pattern tells the
// wait that the report is finished and later checks the last line, so a change in the wording of
// the result affects both.
const QRegularExpression resultLine(u"^RESULT (\\d+) PASS, (\\d+) FAIL$"_s);

// Kept beside the other test pictures, for a person to look at.
void keepPicture(const QImage &picture, const QString &name)
{
    const QString output = testOutputFolder();
    // Removing the old file first means that a picture which can't be written leaves a gap in the
    // folder, not one from an earlier run that looks current. The name has to carry its suffix,
    // since QImage picks the file format from it.
    QFile::remove(output + u"/"_s + name);
    picture.save(output + u"/"_s + name);
}

// The share of sampled pixels that differ between two pictures of one size, over the given rows.
double changedShare(const QImage &a, const QImage &b, int fromRow, int toRow)
{
    // Every fourth pixel of every fourth row is compared, so 900 × 900 takes 225 × 225 = 50625
    // samples. The width comes from the first picture and toRow is exclusive; the second picture
    // must cover the same area, because pixel() has no meaningful answer outside an image.
    int changed = 0;
    int sampled = 0;
    for (int y = fromRow; y < toRow; y += 4)
        for (int x = 0; x < a.width(); x += 4, ++sampled)
            changed += a.pixel(x, y) != b.pixel(x, y);
    // An empty row range or a picture with no width gives 0 instead of dividing by zero.
    return sampled ? double(changed) / sampled : 0;
}

// The report line as wanted, each "*" a measured whole number (negative on a screen left or above).
bool sameLine(const QString &want, const QString &got)
{
    // Most wanted lines hold no measurement and must match to the letter, so only those with a
    // star go through a pattern.
    if (!want.contains(u'*'))
        return got == want;
    // Escaping comes first so that brackets, dots and plus signs in the wanted line stay literal.
    // It also turns each star into a backslash and a star, which is the text replaced next.
    // "(*pt)" thus accepts "(212pt)" and "(-3pt)", but not "(212.5pt)" or "(pt)".
    QString pattern = QRegularExpression::escape(want);
    pattern.replace(u"\\*"_s, u"-?\\d+"_s);
    // The anchors make the pattern cover the whole line, so extra words before or after the wanted
    // text are a mismatch.
    return QRegularExpression(u"^"_s + pattern + u"$"_s).match(got).hasMatch();
}

TEST(AssistantActionsDemoRunTest, EveryCheckPassesAndTheReportEndsWithItsResult)
{
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000002";
    BackendDouble backend;
    // The account id and address here are the same as in the stored session below, so the user the
    // backend reports is the one the app starts with. The reply is scripted before the launch,
    // ready for the first request.
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"actions"_s})) << launch.problem().toStdString();
    // The wait ends at the result line, which is checked further down to be the last one, so the
    // report read next is complete. A run that never gets there gives false, which is asserted
    // only after the app has been stopped and its output can be printed.
    const bool ended = launch.waitForReportLine(u"entry-actions.txt"_s,
                                                [](const QString &line) { return resultLine.match(line).hasMatch(); });
    const QString text = AppLaunch::contents(launch.snapshot(u"entry-actions.txt"_s));
    // The pictures are loaded into memory while the app is still up, and judged after it has
    // stopped. A file that is missing or unreadable gives a null image here and no failure yet;
    // the null checks below report it.
    const QImage waiting(launch.snapshot(u"entry-actions-pill-waiting.png"_s));
    const QImage withPopover(launch.snapshot(u"entry-actions-pill-popover.png"_s));
    const QImage actionsPage(launch.snapshot(u"entry-actions-page.png"_s));
    const QImage settingsPage(launch.snapshot(u"entry-actions-settings.png"_s));
    // The later page steps' pictures, kept for a person to look at: each page 900 × 900, more with its popover.
    const QStringList pagePictures{u"pill-failed"_s,         u"pill-failed-popover"_s,       u"changed"_s,
                                   u"approve-all"_s,         u"race"_s,                      u"pill-shared"_s,
                                   u"pill-answered"_s,       u"pill-answered-popover"_s,     u"pill-handoff"_s,
                                   u"pill-handoff-popover"_s, u"pill-handoff-open"_s,        u"pill-bottom"_s,
                                   u"pill-bottom-popover"_s, u"pill-long-popover"_s,         u"pill-long-popover-end"_s,
                                   u"pill-kept-popover"_s,   u"pill-failed-widths"_s};
    QList<QImage> pagePictureImages;
    for (const QString &name : pagePictures)
        pagePictureImages.append(QImage(launch.snapshot(u"entry-actions-"_s + name + u".png"_s)));
    // This has to be sampled before stop(), which ends the process and would make the answer false
    // on every run.
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    // The demonstration's windows go while the app still exists, so it quits cleanly afterwards.
    EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit) << launch.output().toStdString();
    // Qt prints this text when something that needs the application object is created without one,
    // so it would show up here if a window were made too early or too late.
    EXPECT_FALSE(launch.output().contains(u"Must construct a QGuiApplication"_s)) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "the demonstration leaves the app running";
    // A trailing line feed would also give the split below an empty last element, which would
    // upset both the line count and the check of the result line.
    EXPECT_FALSE(text.endsWith(u'\n')) << "no line feed after the last line";
    // QML warnings begin with the file name, a colon and the position, so the name with its colon
    // finds a warning from that view without matching a plain mention of it.
    for (const char16_t *view : {u"MacActionsPill.qml:", u"MacActionsPillSlot.qml:", u"MacActionsPopover.qml:",
                                 u"ClickTarget.qml:", u"ChatDetailView.qml:", u"ActionsView.qml:", u"TaskRowView.qml:",
                                 u"TuvoActionsSettingsPage.qml:"})
        EXPECT_FALSE(launch.output().contains(QString::fromUtf16(view))) << "a QML warning: " << launch.output().toStdString();

    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.first(), u"Tuvo Actions on this computer, in memory only (light appearance)."_s);
    // Passes are counted from the lines themselves and later compared with the number the app
    // claims, so a result line that disagrees with its own report is caught.
    qsizetype passes = 0;
    for (const QString &line : lines) {
        // The two leading spaces belong to the check lines; the result line has FAIL in the middle
        // and so is not taken for a failed check.
        EXPECT_FALSE(line.startsWith(u"  FAIL"_s)) << line.toStdString() << "\n" << text.toStdString();
        passes += line.startsWith(u"  PASS "_s);
    }
    // These lines of the opening steps are looked for anywhere in the report, so their order is
    // not checked and other lines may stand among them. From step 3 on the comparison is strict,
    // line by line.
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
    // The rest of these two lines varies, by a quoted text or a measured position, so only the
    // beginning is compared.
    for (const QString &start : {u"  PASS the missed reminder offers Dismiss, not Undo (“"_s,
                                 u"  PASS nothing under the title: the pill sits at the bottom of the page (title ends at "_s})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(start); }))
            << start.toStdString() << "\n" << text.toStdString();
    // The five and the two are the same numbers the strip model line above announces: five lines,
    // and two items waiting for an answer.
    EXPECT_EQ(lines.filter(u"   line: "_s).size(), 5) << text.toStdString();
    EXPECT_EQ(lines.filter(u"   asks: "_s).size(), 2) << text.toStdString();

    // The page with its pill, then the same page with the popover open above the pill on a grey canvas.
    ASSERT_FALSE(waiting.isNull());
    // These are assertions because the size and pixel comparisons that follow mean nothing on a
    // null image.
    ASSERT_FALSE(withPopover.isNull());
    keepPicture(waiting, u"entry-actions-pill-waiting.png"_s);
    keepPicture(withPopover, u"entry-actions-pill-popover.png"_s);
    EXPECT_EQ(waiting.size(), QSize(900, 900));
    // The picture with the popover may be larger than the page alone, since the popover can reach
    // past the page's edge, but it can't be smaller.
    ASSERT_GE(withPopover.width(), waiting.width());
    ASSERT_GE(withPopover.height(), waiting.height());
    // Pixels can be compared by position only when both pictures have the same size; on a larger
    // canvas the page may sit elsewhere, so the two checks are left out.
    if (withPopover.size() == waiting.size()) {
        // Of the 50625 samples of a 900 × 900 page, at least 2532 must differ.
        EXPECT_GT(changedShare(waiting, withPopover, 0, waiting.height()), 0.05) << "the popover is drawn over the page";
        // The last 30 rows, 870 to 899, give 8 sampled rows of 225 pixels, so fewer than 90 of
        // 1800 samples may differ. That leaves room for small changes while an overlay across the
        // foot would fail.
        EXPECT_LT(changedShare(waiting, withPopover, waiting.height() - 30, waiting.height()), 0.05)
            << "the Ask bar at the foot stays as it was";
    }
    for (qsizetype i = 0; i < pagePictures.size(); ++i) {
        const QImage &picture = pagePictureImages.at(i);
        EXPECT_FALSE(picture.isNull()) << pagePictures.at(i).toStdString();
        // One missing picture is reported and passed over, so the others are still checked and
        // kept in the same run.
        if (picture.isNull())
            continue;
        keepPicture(picture, u"entry-actions-"_s + pagePictures.at(i) + u".png"_s);
        // Only a lower bound, because a picture taken with the popover open can be larger than the
        // page.
        EXPECT_GE(picture.width(), 900) << pagePictures.at(i).toStdString();
        EXPECT_GE(picture.height(), 900) << pagePictures.at(i).toStdString();
    }
    // The Actions page and the Tuvo Actions settings, each in its own window of the size it was given.
    ASSERT_FALSE(actionsPage.isNull());
    ASSERT_FALSE(settingsPage.isNull());
    keepPicture(actionsPage, u"entry-actions-page.png"_s);
    keepPicture(settingsPage, u"entry-actions-settings.png"_s);
    EXPECT_EQ(actionsPage.size(), QSize(900, 1400));
    EXPECT_EQ(settingsPage.size(), QSize(620, 460));
    // The top left pixel, stretched to the full size, gives a flat picture to compare with. A page
    // painted in one colour has a share of 0. The 620 × 460 settings give 155 × 115 = 17825
    // samples, of which at least 357 must differ from that corner.
    for (const QImage *picture : {&actionsPage, &settingsPage})
        EXPECT_GT(changedShare(*picture, picture->copy(QRect(QPoint(0, 0), QSize(1, 1))).scaled(picture->size()), 0,
                               picture->height()),
                  0.02)
            << "something is drawn, not one flat colour";
    // Steps 3 to 14d, in order, right after step 2 and before step 15; "*" stands for a measured number.
    const QStringList pageSteps{
        u"3. Approve the first, in the popover"_s,
        u"  PASS clicked Approve on “Book the photographer for the pricing page”"_s,
        u"  PASS Approve asked the backend once, for that action"_s,
        u"  PASS the task it completes is ticked off in the task list (the signal reloaded TaskStore)"_s,
        u"  PASS the popover stays open: 6 lines, and the one left waiting"_s,
        u"  PASS one read after the Approve, though Core's signal and the page both asked (1)"_s,
        u"  PASS the pill: “✦ 4 done · • 1 to approve”"_s,
        u"4. Skip the other"_s,
        u"  PASS clicked Skip on “Draft the autumn campaign brief”"_s,
        u"  PASS Skip told the backend, and Needs your yes is gone"_s,
        u"  PASS the last one answered, the pill loses its dot: “✦ 4 done · 2 didn't work”"_s,
        u"  (picture: snapshots/entry-actions-pill-failed.png)"_s,
        u"  (picture: snapshots/entry-actions-pill-failed-popover.png, the popover open)"_s,
        u"5. Undo the completed invoice, in the popover"_s,
        u"  PASS clicked Undo on the invoice"_s,
        u"  PASS Undo asked the backend, which put it back"_s,
        u"  PASS the invoice task is open again in the task list"_s,
        u"  PASS its line is struck out, with no Undo"_s,
        u"  PASS the pill counts it out of done: “✦ 3 done · 2 didn't work”"_s,
        u"6. Undo a move whose task changed since"_s,
        u"  PASS clicked Undo on the move"_s,
        u"  PASS “Changed since.” under that line, and its Undo is gone"_s,
        u"  PASS and Open goes to the task it moved"_s,
        u"  (picture: snapshots/entry-actions-changed.png, the popover open)"_s,
        u"7. A failure"_s,
        u"  PASS clicked Undo on the reminder, offline"_s,
        u"  PASS one line in the popover says so, in Core's words (“Couldn’t undo that. Try again.”)"_s,
        u"  PASS and the pill does not change for it"_s,
        u"8. Dismiss the missed reminder"_s,
        u"  PASS clicked Dismiss on the missed reminder"_s,
        u"  PASS Dismiss skips it, and the line goes"_s,
        u"9. A new Add's actions arrive"_s,
        u"  PASS another note's signal reads nothing"_s,
        u"  PASS this note's signal reloads it: the Add's two wait for a yes"_s,
        u"  PASS and the pill has its dot again: “✦ 3 done · • 2 to approve”"_s,
        u"10. Approve all"_s,
        u"  PASS clicked Approve all"_s,
        u"  PASS Approve all asked once for each waiting item, and Needs your yes is gone"_s,
        u"  PASS both are listed as done"_s,
        u"  (picture: snapshots/entry-actions-approve-all.png, the popover open)"_s,
        u"11. The iPhone answered first"_s,
        u"  PASS the popover shows both as waiting"_s,
        u"  PASS Approve on one the iPhone already approved: a 409, read again, shown done, nothing said"_s,
        u"  PASS Skip on one the iPhone already skipped: the same, and Needs your yes is gone"_s,
        u"  (picture: snapshots/entry-actions-race.png, the popover open)"_s,
        u"12. A refusal that stands"_s,
        u"  PASS a 409 while the item still waits: one line says what happened"_s,
        u"14. A note shared with you"_s,
        u"  PASS reads nothing and shows nothing"_s,
        u"  PASS a note shared with you shows no pill, though its actions are not empty"_s,
        u"  (picture: snapshots/entry-actions-pill-shared.png)"_s,
        u"14c. Every pill state (waiting, didn't work and the popover are above)"_s,
        u"  PASS everything answered: “✦ 4”, every line counted (the undone one too), no dot"_s,
        u"  (picture: snapshots/entry-actions-pill-answered.png)"_s,
        u"  PASS its popover: no Needs your yes, and the undone line struck out"_s,
        u"  (picture: snapshots/entry-actions-pill-answered-popover.png, the popover open)"_s,
        u"  PASS a hand-off brief: “✦ 1”"_s,
        u"  (picture: snapshots/entry-actions-pill-handoff.png)"_s,
        u"  PASS its line, “Brief ready for your AI: Notes export”, offers Open"_s,
        u"  (picture: snapshots/entry-actions-pill-handoff-popover.png, the popover open)"_s,
        u"  PASS clicked Open"_s,
        u"  PASS Open closes the popover and selects the Hand-off tab"_s,
        u"  (picture: snapshots/entry-actions-pill-handoff-open.png)"_s,
        u"  PASS scrolled to the end, the last line (ends at *) clears the pill (from *) and the Ask bar"_s,
        u"  (picture: snapshots/entry-actions-pill-bottom.png)"_s,
        u"  (picture: snapshots/entry-actions-pill-bottom-popover.png, the popover open)"_s,
        u"14d. The popover over a long list, and the pill while the popover is open"_s,
        u"  PASS 16 lines and a waiting item: the popover is *pt tall, its list capped at 480pt"_s,
        u"  PASS and it fits in its window whole (popover *...*, window *...*)"_s,
        u"  PASS Needs your yes is at the top, its Approve on screen"_s,
        u"  PASS the last line is below the fold, reached by scrolling"_s,
        u"  (picture: snapshots/entry-actions-pill-long-popover.png, the popover open)"_s,
        u"  PASS the popover's list scrolls: at its end the last line's Undo is on screen"_s,
        u"  (picture: snapshots/entry-actions-pill-long-popover-end.png, the popover open)"_s,
        u"  PASS asked to step aside with the popover closed, the pill fades out"_s,
        u"  PASS with the popover open the same pill stays, so the popover never points at nothing"_s,
        u"  (picture: snapshots/entry-actions-pill-kept-popover.png, the popover open)"_s,
        u"  PASS the popover closed, it steps aside again"_s,
        u"  (picture: snapshots/entry-actions-pill-failed-widths.png)"_s,
    };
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
        u"  PASS a compact row (an overdue, high priority task) fits a 230pt card without a reminder (*pt)"_s,
        u"  PASS and with a reminder missed days ago the row still fits, the reminder truncating last (*pt)"_s,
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
    // Both searches compare whole lines exactly, so the first entry of either list can't contain a
    // star. A heading that is not found gives -1, which the assertions below turn into a failure
    // before it is used as an index.
    const qsizetype firstPage = lines.indexOf(pageSteps.first());
    const qsizetype firstLater = lines.indexOf(laterSteps.first());
    ASSERT_GT(firstPage, lines.indexOf(u"  PASS and a third opens it again"_s)) << text.toStdString();
    // The second block must start on the very line after the first ends, so a check added to the
    // app's report needs its entry in the lists here, at the same place.
    ASSERT_EQ(firstLater, firstPage + pageSteps.size()) << text.toStdString();
    // The one extra line is the result. With this settled, every index the loop below uses lies
    // inside the report.
    ASSERT_EQ(lines.size(), firstLater + laterSteps.size() + 1) << text.toStdString();
    // Both lists are walked as one, the second starting where the index passes the end of the
    // first. Each line is an expectation and not an assertion, so one run shows all the lines that
    // differ.
    for (qsizetype i = 0; i < pageSteps.size() + laterSteps.size(); ++i) {
        const QString &want = i < pageSteps.size() ? pageSteps.at(i) : laterSteps.at(i - pageSteps.size());
        const QString &got = lines.at(firstPage + i);
        EXPECT_TRUE(sameLine(want, got)) << "want: " << want.toStdString() << "\ngot:  " << got.toStdString();
    }
    const QRegularExpressionMatch result = resultLine.match(lines.last());
    ASSERT_TRUE(result.hasMatch()) << lines.last().toStdString();
    // The app's own count has to equal the number of PASS lines found above, including those that
    // neither list names.
    EXPECT_EQ(result.captured(1).toLongLong(), passes);
    EXPECT_EQ(result.captured(2), u"0"_s);

    // The app's own services read on any signed-in launch; the demonstration changes nothing there.
    for (const RecordedRequest &request : backend.requests()) {
        // Matching the start of the path also covers requests with a query after the table name.
        const bool taskOrActionTable
            = request.path.startsWith("/rest/v1/tuvo_actions") || request.path.startsWith("/rest/v1/journal_tasks");
        // Reads of these two tables are allowed, since an ordinary signed-in launch makes them;
        // any other method on them would mean that a tick, an undo or an approval of the
        // demonstration had left its memory.
        EXPECT_FALSE(taskOrActionTable && request.method != "GET")
            << "the demonstration's tasks and actions live in memory: " << request.method.toStdString() << ' '
            << request.path.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
