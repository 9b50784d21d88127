// The note page demonstrations in the app as it is launched: the to-do clicks end in a report without a
// failure and a picture of the ticked page; the focus probe names its report only from a note id.
#include "AppLaunch.h"
#include "ProbeRunHelpers.h"
#include "BackendDouble.h"
#include "NotePageDemoRequests.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Starts the real app offscreen with the note page's demonstration switches and judges each run
// from outside: by the report lines, pictures and files it leaves, and by the requests a scripted
// backend received. What the app finds at launch (backend replies, stored session, preferences) is
// put in place before the start. Each test then waits until a predicate accepts a report line,
// reads the report and stops the app, and only after that asserts on the outcome, so a failed run
// leaves no process behind. The predicates differ because a failure line with a reason may come
// early in one report and close another.
bool endsTheRun(const QString &line)
{
    return line.startsWith(u"PASS \u2014"_s) || line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s);
}

TEST(NotePageDemoRunTest, TheToDoClicksShowOnTheRowAndAreSavedInMemoryOnly)
{
    const char *const userId = "9b2c1f00-0000-4000-8000-000000000001";
    BackendDouble backend;
    // The same id goes into the stored session, so the account the backend confirms is the one the
    // app starts with.
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Signed in, so the made-up note is the user's own and every save of the page is a real one of the page.
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"todos"_s})) << launch.problem().toStdString();
    // The result is kept, not asserted here, so that the report is read and the app stopped even
    // when the wait failed.
    const bool ended = launch.waitForReportLine(u"entry-todos.txt"_s, endsTheRun);
    const QStringList lines = reportLines(launch, u"entry-todos.txt"_s);
    // Must be read before stop(), which ends the process.
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
    // The lines are trimmed first, so an indented failure of a single step counts too. The closing
    // line alone would not show it.
    for (const QString &line : lines)
        EXPECT_FALSE(line.trimmed().startsWith(u"FAIL"_s)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), u"PASS \u2014 each click showed on the row at once and was saved"_s);
    EXPECT_TRUE(lines.contains(u"the note's capture note survived the clicks: true"_s));
    // Reads of the note tables do not count here; noteWrites lists only their non-GET requests,
    // besides storage and the named server functions.
    EXPECT_EQ(noteWrites(backend), QStringList()) << "the demonstration's note lives in memory";

    // The page as the first click left it: a real page, not an empty window.
    const QImage picture(launch.snapshot(u"entry-todos-ticked.png"_s));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(900, 820));
    // Samples every seventh pixel both ways, 129 by 118 points of the 900 by 820 picture. A blank
    // window would yield a single colour.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the picture shows the page's text and controls";
}

TEST(NotePageDemoRunTest, TheFocusProbeNamesItsReportOnlyFromANoteId)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // A value that would lead out of the report folder if it named the file.
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, u"/../../x"_s}))
        << launch.problem().toStdString();
    // The report opens with a "FAIL —" line about the rejected value, so a predicate taking every
    // such line would end the wait at once. Only "FAIL — the page" or one of the two general
    // failure lines closes this run.
    const bool ended = launch.waitForReportLine(u"entry-focus-none.txt"_s, [](const QString &line) {
        return line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s) || line.startsWith(u"FAIL \u2014 the page"_s);
    });
    const QStringList lines = reportLines(launch, u"entry-focus-none.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_EQ(lines.first(), u"FAIL \u2014 the value after --open-entry is not a note id, so this report is entry-focus-none.txt"_s);
    const QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
    // Comparing the whole listing also catches a second report or a picture under another name.
    EXPECT_EQ(written, QStringList{u"entry-focus-none.txt"_s}) << "nothing else is written";
    // The listing above sees only the snapshots folder; this looks for a file that escaped from
    // it.
    EXPECT_FALSE(QFile::exists(launch.homeFile(u"x"_s)));
}

// Runs the focus probe on a note served by the backend. The id is passed in capitals while the
// backend holds it in lower case, so the run also shows that case does not matter.
TEST(NotePageDemoRunTest, TheCaretStaysInTheTitleThroughAListReload)
{
    const QString userId = u"9b2c1f00-0000-4000-8000-000000000001"_s;
    const QString noteId = u"ABCDEF12-1111-4111-8111-111111111111"_s;
    BackendDouble backend;
    const nlohmann::ordered_json user{{"id", userId.toStdString()}, {"email", "greta@example.org"}, {"aud", "authenticated"}};
    const nlohmann::ordered_json note{{"id", noteId.toLower().toStdString()},
                                      {"user_id", userId.toStdString()},
                                      {"title", "Harbour offer follow-ups"},
                                      {"timestamp", "2026-01-05T09:00:00Z"},
                                      {"created_at", "2026-01-05T09:00:00Z"},
                                      {"updated_at", "2026-01-05T09:00:00Z"},
                                      {"raw_content", "Notes from Tuesday's call with the harbour group."},
                                      {"all_raw_content", {"Notes from Tuesday's call with the harbour group."}},
                                      {"ai_summary", "The offer goes out on Friday."},
                                      {"generated_tasks", nlohmann::ordered_json::array()},
                                      {"processing_status", "completed"},
                                      {"source_type", "text"}};
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, user));
    // The handler holds its own copy of the note and picks the reply's shape from the Accept
    // header, because the app's single-row and list requests share one path.
    backend.on("GET", "/rest/v1/journal_entries", [note](const RecordedRequest &request) {
        // One row asked for as an object, a list otherwise.
        if (request.header("Accept").contains("vnd.pgrst.object"))
            return ScriptedReply::json(200, note);
        return ScriptedReply::json(200, nlohmann::ordered_json::array({note}));
    });

    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Signed in from an earlier run: the keyring holds the session.
    launch.useBackend(backend.url(), storedSession("9b2c1f00-0000-4000-8000-000000000001", "greta@example.org"));
    // The user answered the first-run questions on an earlier day: no dialog over the note.
    QDir().mkpath(launch.homeFile(u"xdg_config_home/Quorvel"_s));
    QFile preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write("[General]\nanalytics_consent_granted=false\nmac.analyticsConsent.answered=true\n"
                      "dictation.axSetupDismissed=true\nmacRecordingLanguageAsked=true\n");
    // Closing flushes the text to disk, where the launched process can read it.
    preferences.close();
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"focus"_s, u"--open-entry"_s, noteId})) << launch.problem().toStdString();
    // The name is made of the id's first eight characters in lower case: ABCDEF12-1111-… gives
    // abcdef12.
    const QString report = u"entry-focus-abcdef12.txt"_s;
    // With a valid id no opening complaint is expected, so here a "FAIL —" line with a reason does
    // end the wait.
    const bool ended = launch.waitForReportLine(report, [](const QString &line) {
        return line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s) || line.startsWith(u"PASS \u2014"_s)
               || line.startsWith(u"FAIL \u2014"_s);
    });
    const QStringList lines = reportLines(launch, report);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_TRUE(lines.contains(u"still in the title 4s after a list reload: true"_s)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), u"PASS \u2014 clicking the title puts a caret in it"_s) << launch.output().toStdString();
    // Without this the test could pass on a note that never came through the backend.
    EXPECT_FALSE(backend.requestsTo("GET", "/rest/v1/journal_entries").isEmpty()) << "the note came from the backend";
}

} // namespace
} // namespace quorvel::test
