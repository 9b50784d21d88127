// The extras demonstration in the app as it is launched, signed in: every check of its report passes, its
// seven pictures show the page (and the alert), nothing reaches the backend and the app keeps running.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "ProbeRunHelpers.h"
#include "NotePageDemoRequests.h"
#include "TestOutput.h"
#include "QmlHarness.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>


using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Runs the app as a separate process, waits for its report to end, gathers all the evidence while
// it is up, stops it, and only then judges what was gathered.
TEST(ExtrasDemoRunTest, MakesTypesRegeneratesRemovesTranslatesAndSurvivesSlowAndFailingExtras)
{
    // The same id goes into the backend's user reply and the stored session; the note counts as
    // the user's own only while the two agree on who is signed in.
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000001";
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Signed in, so the fictional note is the user's own and the page may make its extras.
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"extras"_s})) << launch.problem().toStdString();
    // Either closing line ends the wait. Accepting the FAILED line lets a run that gives up be
    // reported at once instead of after the timeout; it still fails below, where the last line
    // must be a RESULT line.
    const bool ended = launch.waitForReportLine(u"entry-extras.txt"_s, [](const QString &line) {
        return line.startsWith(u"RESULT "_s) || line.startsWith(u"FAILED \u2014"_s);
    });
    const QStringList lines = reportLines(launch, u"entry-extras.txt"_s);
    // Has to be read before stop(), after which the process would no longer count as running.
    const bool stillRunning = launch.app().state() == QProcess::Running;
    const QString output = launch.output();
    QList<QImage> pictures;
    const QStringList names{u"entry-extras-1-linkedin"_s,         u"entry-extras-2-listen"_s,
                            u"entry-extras-3-typed"_s,            u"entry-extras-4-regenerate-alert"_s,
                            u"entry-extras-5-spanish"_s,          u"entry-extras-6-reopened-pending"_s,
                            u"entry-extras-7-failure-shown"_s};
    // Filled in the order of names, so that one index serves both lists later. A missing file
    // gives a null image here without complaint and is reported only in the picture loop.
    for (const QString &name : names)
        pictures.append(QImage(launch.snapshot(name + u".png"_s)));
    // Comes before the assertions on the results, because a failed ASSERT returns from the test at
    // once and would skip it.
    launch.stop();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    const std::string report = lines.join(u'\n').toStdString();

    // Every check passed, and the result line counts them.
    int passes = 0;
    for (const QString &line : lines) {
        // Trimming catches the indented check lines, and the bare prefix also matches a line that
        // begins with FAILED.
        EXPECT_FALSE(line.trimmed().startsWith(u"FAIL"_s)) << line.toStdString() << "\n" << report;
        passes += line.startsWith(u"  PASS "_s) ? 1 : 0;
    }
    // Ties the app's own total to the lines counted here: with 40 PASS lines the report must end
    // in "RESULT 40 PASS, 0 FAIL". A check that is printed but not counted, or the reverse, shows
    // up as a mismatch.
    EXPECT_EQ(lines.last(), u"RESULT %1 PASS, 0 FAIL"_s.arg(passes)) << report;
    EXPECT_EQ(lines.first(), u"A fictional voice note, in memory only. Stub OpenAI and stub voice, 0.2s per store call."_s);
    // Each heading must equal a whole report line; their order in the report is not checked.
    for (const char16_t *heading : {u"1. \"+\" \u2192 LinkedIn post", u"2. \"+\" \u2192 Email draft", u"3. \"+\" \u2192 Listen",
                                    u"4. Typing into the LinkedIn post", u"5. \u2026 \u2192 Regenerate LinkedIn, right after more typing",
                                    u"6. \u2026 \u2192 Remove Email, right after typing",
                                    u"7. \"+\" \u2192 Translate \u25b8 Spanish, then \u2026 \u2192 Translate Again",
                                    u"8. Leaving the page while a slow Listen is made", u"9. A Listen that fails while no page is open",
                                    u"10. An email that fails while its page is open"})
        EXPECT_TRUE(lines.contains(QString::fromUtf16(heading))) << QString::fromUtf16(heading).toStdString() << "\n" << report;
    // Also whole lines, so the quoted wording and the numbers are part of the check. The stub
    // totals follow from the steps: LinkedIn is made and regenerated (2), email is made and later
    // fails (2), and Listen runs in steps 3, 8 and 9 (3), of which the failing one hands out no
    // mp3 path (2).
    for (const char16_t *check :
         {u"  PASS linked_in_post holds the post, Markdown taken out (\u201cThree pages beat thirty (take 1).  We se\u2026\u201d)",
          u"  PASS the editor's accessibility label is \u201cLinkedIn post\u201d",
          u"  PASS it reads \u201cRegenerate the LinkedIn post?\u201d / \u201cYour edits to this post will be replaced.\u201d",
          u"  alert buttons: Cancel (Esc), Regenerate (Return)",
          u"  PASS Remove asks first (\u201cRemove the email draft?\u201d, a destructive Remove)",
          u"  PASS the text typed just before the Regenerate never reaches the note",
          u"  PASS email_draft is cleared, and the typed text never reaches the note",
          u"  PASS with no page open, the failure waits for the next one (\u201cCouldn't make the audio summary. The summary is 5120 "
          u"characters, too long for one audio file. The limit is 4000.\u201d)",
          u"  PASS once: it is no longer kept",
          u"  PASS the failure shows on the open page, and nothing is kept for later",
          u"Stubs: OpenAI LinkedIn 2, email 2, translate 2; voice 3; mp3 paths handed out 2, nothing uploaded",
          u"  PASS every page's extras (3 pages) went through the demo's own service"})
        EXPECT_TRUE(lines.contains(QString::fromUtf16(check))) << QString::fromUtf16(check).toStdString() << "\n" << report;
    // Only the start and the end of this line are fixed; the part of the path in between is left
    // open.
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(u"  PASS audio_summary_url holds the made-up path of an mp3 kept nowhere ("_s) && line.endsWith(u"summary.mp3)"_s);
    })) << report;
    for (const QString &name : names)
        EXPECT_TRUE(lines.contains(u"  (picture: snapshots/%1.png)"_s.arg(name))) << name.toStdString();
    EXPECT_EQ(noteWrites(backend), QStringList()) << "the demonstration's note lives in memory";
    // QML warnings name their source as file and line, so the file name with its colon is enough
    // to find one. Warnings from other QML files are not looked for.
    EXPECT_FALSE(output.contains(u"ChatDetailView.qml:"_s)) << "a QML warning: " << output.toStdString();

    // The window pictures show a drawn page; the alert's picture is the alert alone.
    const QString kept = testOutputFolder();
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QImage &picture = pictures.at(index);
        SCOPED_TRACE(names.at(index).toStdString());
        // A null picture ends the test here, before its size and colours are read, and the
        // pictures after it are then not saved either.
        ASSERT_FALSE(picture.isNull());
        // Matches the fourth name only. The alert is checked by a width range, 201 to 899, while
        // every window picture must be exactly 900 by 820.
        if (names.at(index).endsWith(u"alert"_s)) {
            EXPECT_LT(picture.width(), 900);
            EXPECT_GT(picture.width(), 200);
        } else {
            EXPECT_EQ(picture.size(), QSize(900, 820));
        }
        EXPECT_GT(sampledColourCount(picture), 8) << "drawn, not an empty window";
        // Kept beside the other test pictures, for a person to look at.
        QFile::remove(kept + u'/' + names.at(index) + u".png"_s);
        // Runs even when the size or colour expectations above have failed, so a wrong picture is
        // still there to be looked at.
        picture.save(kept + u'/' + names.at(index) + u".png"_s);
    }
}

} // namespace
} // namespace quorvel::test
