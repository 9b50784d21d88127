// The note page probe in the launched app, signed in against the backend double serving one note opened at launch:
// every step line reaches the disk as it begins, and the page survives them all.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "NoteRowFixtures.h"
#include "StoredSession.h"

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ScriptedReply;

// Runs the whole path from stored session to opened note, then reads the report as text, since the
// file is what a crash in the middle of a step would leave behind.
TEST(NotePageClicksProbeRunTest, TheOpenedNoteSurvivesEveryStep)
{
    const nlohmann::ordered_json note = quorvel::test::journalEntryRow();
    // Taken from the note's row, so that the signed-in user, the stored session and the note's
    // owner are one and the same.
    const std::string userId = note.at("user_id").get<std::string>();
    const QString noteId = QString::fromStdString(note.at("id").get<std::string>());
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "probe@example.test"}}));
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, nlohmann::ordered_json::array({note})));

    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url(), quorvel::test::storedSession(userId.c_str()));
    // One round instead of the default two keeps the run short; each step still happens.
    launch.setEnvironment(QStringLiteral("PROBE_ROUNDS"), QStringLiteral("1"));
    // The id is passed in capitals, while the report's first line is expected to show its first
    // eight characters as the row spells them.
    ASSERT_TRUE(launch.start({QStringLiteral("--probe-note-page-clicks"), QStringLiteral("--open-entry"), noteId.toUpper()}))
        << launch.problem().toStdString();
    const QString report = QStringLiteral("note-page-clicks.txt");
    // A FAIL line ends the wait as well, so a failed run is reported at once instead of at the
    // timeout. The wait's success therefore does not prove survival; the checks on the text do.
    const bool survived = launch.waitForReportLine(report, [](const QString &line) {
        return line.endsWith(QStringLiteral(" DONE survived")) || line.contains(QStringLiteral(" FAIL "));
    });
    const QString text = AppLaunch::contents(launch.snapshot(report));
    ASSERT_TRUE(survived) << text.toStdString() << launch.output().toStdString();
    EXPECT_EQ(launch.app().state(), QProcess::Running) << "the probe leaves the app running";
    launch.stop();

    QStringList lines = text.split(u'\n');
    // Splitting text that ends in a line end gives an empty last piece. It proves the last line
    // was written whole, and is then dropped so the loop sees only real lines.
    ASSERT_TRUE(lines.constLast().isEmpty()) << "every line ends with a line end";
    lines.removeLast();
    // Each line: the seconds of the wall clock modulo 1000, with three decimals, then the step.
    QStringList steps;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype space = line.indexOf(u' ');
        bool number = false;
        const double seconds = line.left(space).toDouble(&number);
        // For "482.017 start ab" the number is 482.017 and the part behind the point is "017",
        // three characters long.
        EXPECT_TRUE(number && seconds >= 0 && seconds < 1000 && line.left(space).section(u'.', 1).size() == 3)
            << line.toStdString();
        steps << line.mid(space + 1);
    }
    // Start, page up, tab switches, the four named steps and the end make eight, and the checks
    // below index the first three.
    ASSERT_GE(steps.size(), 8) << text.toStdString();
    EXPECT_EQ(steps[0], QStringLiteral("start ") + noteId.left(8));
    EXPECT_TRUE(steps[1].startsWith(QStringLiteral("page up, source="))) << text.toStdString();
    EXPECT_TRUE(steps[2].startsWith(QStringLiteral("tab switches animated=true order=["))) << text.toStdString();
    // Looked up by text and not by position, so the number and order of the steps between them
    // stay free.
    for (const char *step : {"step ask open", "step ask close", "step player bar show", "step player bar close"})
        EXPECT_TRUE(steps.contains(QString::fromLatin1(step))) << step << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FAIL"))) << text.toStdString();
    EXPECT_EQ(steps.constLast(), QStringLiteral("DONE survived"));
}
