// The failed-notes demonstration in the app as it is launched: all nineteen checks pass, light and dark,
// with the seven pictures named for the appearance; a signed-in run's Retry never reaches the backend.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "ProbeRunHelpers.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The dash right after the word marks the verdict of the whole run. A single failed check is
// printed indented, as "  FAIL", so it does not end the wait early.
bool endsTheFailedRun(const QString &line)
{
    return line.startsWith(u"PASS \u2014"_s) || line.startsWith(u"FAIL \u2014"_s);
}

// Base names only: the run adds "-dark" where it applies, then ".png". The snapshots folder is
// compared with this list exactly, so a picture added to the demonstration has to be added here
// too.
const QStringList failedPictureNames{u"entry-failed-rows"_s,          u"entry-failed-page-quota"_s,
                               u"entry-failed-page-noaudio"_s,  u"entry-failed-page-notetaker"_s,
                               u"entry-failed-page-summary"_s,  u"entry-failed-retrying"_s,
                               u"entry-failed-again"_s};

// The mean lightness (0–255) of the picture's top left corner, where only the window background shows.
int failedCornerLightness(const QImage &picture)
{
    // Samples a grid of 25 pixels, at 0, 4, 8, 12 and 16 each way, so the picture must be at least
    // 17 pixels wide and high.
    qint64 sum = 0;
    int count = 0;
    for (int y = 0; y < 20; y += 4)
        for (int x = 0; x < 20; x += 4, ++count)
            sum += QColor(picture.pixel(x, y)).lightness();
    return count ? int(sum / count) : 0;
}

struct FailedRun
{
    // Chooses the launch arguments, the "-dark" in the file names and the lightness expected of
    // the pictures.
    bool dark;
    bool signedIn;
};

// Returns void because the ASSERT macros need it. A fatal failure leaves only this function, so a
// test should do nothing after the call that relies on its success.
void runTheFailedDemonstration(const FailedRun &run)
{
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000001";
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Only the signed-in run is pointed at the double. The stored session carries the same user id
    // as the scripted reply above.
    if (run.signedIn) {
        launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    }
    QStringList arguments{u"--demo-entry-page"_s, u"failed"_s};
    if (run.dark)
        arguments += {u"--appearance"_s, u"dark"_s};
    ASSERT_TRUE(launch.start(arguments)) << launch.problem().toStdString();
    const QString suffix = run.dark ? u"-dark"_s : QString();
    const QString report = u"entry-failed"_s + suffix + u".txt"_s;
    // The outcome is kept, not asserted here, so the report is read and the app stopped before a
    // failure can leave the function.
    const bool ended = launch.waitForReportLine(report, endsTheFailedRun);
    const QStringList lines = reportLines(launch, report);
    // Has to be read before stop(), after which the process no longer runs in either case.
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    // Quitting after the demonstration is a normal exit: its windows go while the app still exists.
    EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit) << launch.output().toStdString();
    for (const char16_t *view : {u"FailedNotesRowsWindow.qml:", u"EntryListRow.qml:", u"ChatPreviewRow.qml:",
                                 u"EntryPageDemoWindow.qml:", u"ChatDetailView.qml:", u"MacNoteFailureBlock.qml:"})
        EXPECT_FALSE(launch.output().contains(QString::fromUtf16(view))) << "a QML warning: " << launch.output().toStdString();
    EXPECT_EQ(lines.first(), u"Fictional failed notes, in memory only ("_s + (run.dark ? u"dark"_s : u"light"_s) + u" appearance)."_s);
    // The count is part of the comparison: a run that passes but makes 18 or 20 checks fails here.
    EXPECT_EQ(lines.last(), u"PASS \u2014 19 checks"_s) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(launch.output().contains(u"🧪 [failed-notes] PASS \u2014 19 checks"_s));
    // One information line per failure, counted by neither tally.
    EXPECT_TRUE(lines.contains(u"     Couldn't transcribe this meeting \u00b7 Transcription failed \u00b7 remedy retry(transcription)"_s));
    EXPECT_TRUE(lines.contains(u"     No audio in this recording \u00b7 No audio \u00b7 remedy deleteEntry"_s));
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(u"  FAIL"_s)) << line.toStdString();

    // The report lies in the same folder as the pictures, so a light run expects eight files: this
    // one and seven pictures.
    QStringList expected{report};
    for (const QString &name : failedPictureNames) {
        expected.append(name + suffix + u".png"_s);
        EXPECT_TRUE(lines.contains(u"  (picture: snapshots/"_s + name + suffix + u".png)"_s)) << name.toStdString();
        const QImage picture(launch.snapshot(name + suffix + u".png"_s));
        // Fatal, since the size and the pixels below mean nothing for a picture that is missing or
        // cannot be read.
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_EQ(picture.size(), name == u"entry-failed-rows"_s ? QSize(820, 660) : QSize(900, 700)) << name.toStdString();
        // Compares two truths, so one line serves both appearances: a mean of 30 passes the dark
        // run and fails the light one, and 240 does the reverse.
        EXPECT_EQ(failedCornerLightness(picture) < 128, run.dark) << name.toStdString();
        const QString output = testOutputFolder();
        QFile::remove(output + u"/"_s + name + suffix + u".png"_s);
        picture.save(output + u"/"_s + name + suffix + u".png"_s);
    }
    QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
    // List equality depends on order, so both sides are sorted the same way. A file too many fails
    // as surely as one missing.
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const RecordedRequest &request : backend.requests()) {
        EXPECT_NE(request.path, "/functions/v1/transcribe-audio") << "Retry stays in the demonstration's store";
        EXPECT_FALSE(request.rawQuery.startsWith("select=metadata")) << "a fictional meeting's details are not asked for";
        // Reads may go to any path, while other methods are refused only on paths that begin with
        // the journal prefix: a POST to an /auth/ path would pass.
        EXPECT_TRUE(request.method == "GET" || !request.path.startsWith("/rest/v1/journal_"))
            << request.method.toStdString() << ' ' << request.path.toStdString();
    }
}

TEST(FailedNotesDemoRunTest, EveryCheckPassesLightSignedIn)
{
    // The order is dark, then signedIn. The two tests cover each value of each flag once, not all
    // four combinations.
    runTheFailedDemonstration({false, true});
}

TEST(FailedNotesDemoRunTest, EveryCheckPassesDarkSignedOutWithDarkNames)
{
    runTheFailedDemonstration({true, false});
}

} // namespace
} // namespace quorvel::test
