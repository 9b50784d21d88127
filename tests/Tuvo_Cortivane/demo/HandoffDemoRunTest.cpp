// The hand-off demonstration in the app as it is launched, signed in, light and dark: every check of its
// report passes and the RESULT line counts them, its pictures show the page in the appearance asked for,
// nothing reaches the backend but the sign-in and the app keeps running.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "NotePageDemoRequests.h"
#include "QmlHarness.h"
#include "TestOutput.h"
#include "ProbeRunHelpers.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <gtest/gtest.h>


using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The order counts: the images are loaded in this order and later matched with their names by
// index.
const QStringList handoffPictures{u"entry-handoff-1-made"_s, u"entry-handoff-2-typed"_s, u"entry-handoff-3-send-to"_s,
                                  u"entry-handoff-4-report"_s, u"entry-handoff-5-shared"_s, u"entry-handoff-snapshot"_s};

// The mean lightness (0–255) of a strip down the middle of the page, where the window's background shows
// between the lines.
int meanLightness(const QImage &picture)
{
    // Covers the middle half of the width at every seventh pixel. For a picture of 900 by 900, x
    // runs from 225 to 673 and y from 0 to 896, which gives 65 by 129 samples.
    qint64 sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4; x += 7, ++count)
            sum += QColor(picture.pixel(x, y)).lightness();
    // A null picture has no width or height, so nothing is sampled and the result is 0 instead of
    // a division by zero.
    return count ? int(sum / count) : 0;
}

// Everything is collected from the running app first, then the app is stopped, and only then are
// the report and pictures judged. It returns void because the ASSERT macros need it.
void runTheHandoffDemonstration(bool dark)
{
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000003";
    BackendDouble backend;
    // The id here and the one in the stored session below must be the same, so that the app and
    // the double speak of one user.
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Signed in, so the fictional note is the user's own and the shared note someone else's.
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    QStringList arguments{u"--demo-entry-page"_s, u"handoff"_s};
    if (dark)
        arguments += {u"--appearance"_s, u"dark"_s};
    ASSERT_TRUE(launch.start(arguments)) << launch.problem().toStdString();
    const QString suffix = dark ? u"-dark"_s : QString();
    const QString reportName = u"entry-handoff"_s + suffix + u".txt"_s;
    // Waits for the closing line whatever its counts are, so a run with failed checks ends the
    // wait too and is judged below with its full report.
    const bool ended = launch.waitForReportLine(reportName, [](const QString &line) { return line.startsWith(u"RESULT "_s); });
    // Read as one raw text and not as lines, because the check for a closing line feed needs the
    // very last character.
    const QString text = AppLaunch::contents(launch.snapshot(reportName));
    QList<QImage> pictures;
    // A picture that cannot be loaded is still appended, as a null image, which keeps the indexes
    // in step with the names. The loop at the end reports it.
    for (const QString &name : handoffPictures)
        pictures.append(QImage(launch.snapshot(name + suffix + u".png"_s)));
    // Taken before stop(), which ends the process and would make this false in every run.
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    const QString output = launch.output();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit) << output.toStdString();
    // The colon after the file name is what follows it in a QML message with a position, so the
    // bare name of a view in the output does not count as a warning.
    for (const char16_t *view : {u"MacHandoffTab.qml:", u"MacArtifactTab.qml:", u"ChatDetailView.qml:", u"EntryPageDemoWindow.qml:"})
        EXPECT_FALSE(output.contains(QString::fromUtf16(view))) << "a QML warning: " << output.toStdString();

    // Every check passed, and the result line counts them.
    EXPECT_FALSE(text.endsWith(u'\n')) << "no line feed after the last line";
    // With no line feed at the end, the last element is the RESULT line. With one, it would be an
    // empty string and the comparison with lines.last() would fail.
    const QStringList lines = text.split(u'\n');
    const std::string report = text.toStdString();
    int passes = 0;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith(u"  FAIL"_s)) << line.toStdString() << "\n" << report;
        // The passes are counted from the report itself. With 52 such lines the last line has to
        // read "RESULT 52 PASS, 0 FAIL".
        passes += line.startsWith(u"  PASS "_s) ? 1 : 0;
    }
    EXPECT_EQ(lines.last(), u"RESULT %1 PASS, 0 FAIL"_s.arg(passes)) << report;
    // The comparison above would also hold for a short run that counts itself correctly, such as
    // 12 lines and "RESULT 12 PASS". This floor catches steps that were left out.
    EXPECT_GE(passes, 50) << report;
    EXPECT_EQ(lines.first(), u"The Hand-off tab on this computer, in memory only ("_s + (dark ? u"dark"_s : u"light"_s)
                                 + u" appearance)."_s);
    // Each heading must match a whole line, so a change of wording in the demonstration has to be
    // made here as well.
    for (const char16_t *heading :
         {u"1. \"+\" \u2192 Hand off", u"2. Typing into the brief", u"3. \u2026 \u2192 Regenerate Hand-off, right after more typing",
          u"4. \u2026 \u2192 Remove Hand-off", u"5. \"+\" \u2192 Hand off, offline",
          u"6. Looking at the brief tells the server the owner has seen it", u"7. Send to your AI",
          u"7b. Open while a save is still on the wire", u"7c. A brief that cannot be saved is never opened",
          u"8. Your AI reports back", u"9. Undo in Done by Tuvo", u"10. A note shared with you",
          u"11. A brief written after the page opened", u"12. A headless snapshot opens the tab and tells the server nothing"})
        EXPECT_TRUE(lines.contains(QString::fromUtf16(heading))) << QString::fromUtf16(heading).toStdString() << "\n" << report;
    for (const char16_t *check :
         {u"  PASS an over-long brief is refused with its own line, and nothing is written",
          u"  PASS Open waits for the save on the wire: no link yet, and the note still holds the older brief",
          u"  PASS a save that outlasts the wait opens nothing and shows the save error",
          u"  PASS a brief changed since Tuvo wrote it stays, and its line says \u201cChanged since.\u201d",
          u"  PASS the brief reads as text: no editor, no Send to row, no report",
          u"  PASS a list row read before the brief existed leaves the tab and the brief: an echo, not an edit",
          u"  PASS the tab opened under --snapshot sends no handoff_reviewed, not even forced"})
        EXPECT_TRUE(lines.contains(QString::fromUtf16(check))) << QString::fromUtf16(check).toStdString() << "\n" << report;
    // Matched by its beginning only: whatever the report prints after the dot is left open, which
    // the exact matches above could not allow.
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(u"  PASS headed by Core's words (\u201cFrom your AI \u00b7 "_s);
    })) << report;
    EXPECT_EQ(noteWrites(backend), QStringList()) << "the demonstration's notes live in memory";

    const QString kept = testOutputFolder();
    for (qsizetype index = 0; index < handoffPictures.size(); ++index) {
        const QString name = handoffPictures.at(index) + suffix;
        // Adds the picture's name to each failure in this pass of the loop, so the checks below
        // need no message of their own to tell which picture failed.
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(lines.contains(u"  (picture: snapshots/%1.png)"_s.arg(name)));
        const QImage &picture = pictures.at(index);
        // Ends the whole run and not just this pass, so the pictures after a missing one are
        // neither checked nor kept.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(900, 900));
        EXPECT_GT(sampledColourCount(picture), 8) << "drawn, not an empty window";
        // Both sides are truths: a dark run needs a mean below 128, a light run one of 128 or
        // more.
        EXPECT_EQ(meanLightness(picture) < 128, dark);
        // Kept beside the other test pictures, for a person to look at.
        QFile::remove(kept + u'/' + name + u".png"_s);
        picture.save(kept + u'/' + name + u".png"_s);
    }
}

TEST(HandoffDemoRunTest, EveryStepPassesInTheLightAppearance)
{
    runTheHandoffDemonstration(false);
}

TEST(HandoffDemoRunTest, EveryStepPassesInTheDarkAppearanceWithDarkNames)
{
    // The dark run differs from the light one in the appearance arguments, the "-dark" names, the
    // first report line and the lightness expected. Both are signed in.
    runTheHandoffDemonstration(true);
}

} // namespace
} // namespace quorvel::test
