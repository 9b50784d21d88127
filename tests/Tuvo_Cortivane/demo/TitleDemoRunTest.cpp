// The title demonstration in the app as it is launched: the fictional note's title wraps, takes the caret on
// a click, saves what is titleTyped and pasted, ends on Return and keeps the caret through a fresh row, offscreen
// and in a managed X11 window; a real note is read once and edited in memory only; the report is named only
// from a note id.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "ProbeRunHelpers.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The tests here launch the app with the title demonstration's arguments, wait for a closing line
// in its report file, copy the lines and stop the app before they judge the run. Stopping first
// matters because a failed ASSERT leaves the test at once. The predicate below decides when the
// wait may end: it takes a PASS or FAIL followed by a dash, a bare FAIL, or FAILED with a dash. A
// single check such as "PASS typing reaches the title save" has no dash after PASS, so it does not
// end the wait early.
bool endsTheTitleRun(const QString &line)
{
    return line.startsWith(u"PASS \u2014"_s) || line == u"FAIL"_s || line.startsWith(u"FAILED \u2014"_s)
           || line.startsWith(u"FAIL \u2014"_s);
}

// The bare prefix also catches "FAILED" and a closing "FAIL", so single checks and the verdict are
// both covered. Callers compare the result with an empty list, which makes a failure print the
// offending lines.
QStringList titleFailLines(const QStringList &lines)
{
    QStringList fails;
    for (const QString &line : lines)
        if (line.startsWith(u"FAIL"_s))
            fails.append(line);
    return fails;
}

// Compared whole with the last report line, for the fictional note and for the real one alike.
const QString titleVerdict = u"PASS \u2014 the title wraps, a click puts a caret in it, typing saves it, Return ends it"_s;
// This must equal the text the demonstration types, since the report quotes it and the expected
// lines are built from it.
const QString titleTyped = u"Renamed by the entry page probe"_s;

// An ASSERT in here returns from this helper alone, so a picture that cannot be read ends these
// checks and the caller goes on.
void expectATitlePagePicture(const AppLaunch &launch, const QString &name)
{
    const QImage picture(launch.snapshot(name));
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    std::set<QRgb> colours;
    // Looking at one pixel in seven both ways is enough to tell a drawn page from a blank one: a
    // 700 by 700 picture costs 100 × 100 lookups instead of 490,000.
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the picture shows the page, not an empty window";
    // Kept beside the other test pictures, for a person to look at.
    const QString output = testOutputFolder();
    // The earlier picture goes first, so a save that fails cannot leave an old one standing for
    // this run.
    QFile::remove(output + u"/"_s + name);
    picture.save(output + u"/"_s + name);
}

TEST(TitleDemoRunTest, TheFictionalNotesTitlePassesEveryCheckOffscreenAndInAManagedWindow)
{
    for (const AppLaunch::Display display : {AppLaunch::Display::Offscreen, AppLaunch::Display::WindowManaged}) {
        SCOPED_TRACE(display == AppLaunch::Display::Offscreen ? "offscreen" : "Xvfb with openbox");
        AppLaunch launch(display);
        // GTEST_SKIP leaves the whole test, not just this round. With offscreen first in the list,
        // its checks have already run when the managed display turns out to lack a tool.
        if (launch.missingTool())
            GTEST_SKIP() << launch.problem().toStdString();
        ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
        // "--demo-entry-id" as the last argument names no note: the fictional one.
        ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"title"_s, u"--demo-entry-id"_s})) << launch.problem().toStdString();
        const bool ended = launch.waitForReportLine(u"entry-title.txt"_s, endsTheTitleRun);
        const QStringList lines = reportLines(launch, u"entry-title.txt"_s);
        // The state has to be taken before stop, which ends the process whatever the demonstration
        // did.
        const bool stillRunning = launch.app().state() == QProcess::Running;
        launch.stop();
        ASSERT_TRUE(ended) << launch.output().toStdString();
        EXPECT_TRUE(stillRunning) << "no demonstration quits the app";
        // The colon after the file name is how a QML message gives its place, so the name alone in
        // other output does not count.
        for (const char16_t *view : {u"MacTitleEditor.qml:", u"EntryPageDemoWindow.qml:", u"ChatDetailView.qml:"})
            EXPECT_FALSE(launch.output().contains(QString::fromUtf16(view))) << "a QML warning: " << launch.output().toStdString();
        EXPECT_EQ(titleFailLines(lines), QStringList()) << lines.join(u'\n').toStdString();
        // first and last need a list that is not empty; the ASSERT on the wait above stands before
        // them for that reason.
        EXPECT_EQ(lines.last(), titleVerdict) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.first(), u"entry source=voice status=completed hasTitle=true ownedByMe=true inMemory=true"_s);
        // value(1) gives an empty string when the report has one line, so a short report fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(lines.value(1), u"canModifyEntry=true canEditTitle=true canEditManualEntry=false"_s);
        EXPECT_TRUE(lines.contains(u"PASS typing reaches the title save (\u201c"_s + titleTyped + u"\u201d)"_s));
        // The space before the closing quotation mark belongs to the expected text: a line break
        // at the very end becomes a space too and is not trimmed.
        EXPECT_TRUE(lines.contains(u"PASS pasted line breaks become spaces (\u201c"_s + titleTyped + u" second line third line \u201d)"_s))
            << lines.join(u'\n').toStdString();
        const QStringList written = QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files);
        // entryList sorts by name, so the picture comes before the report. The whole list is
        // compared, and one extra file would fail it.
        EXPECT_EQ(written, (QStringList{u"entry-title.png"_s, u"entry-title.txt"_s}));
        expectATitlePagePicture(launch, u"entry-title.png"_s);
    }
}

TEST(TitleDemoRunTest, AValueThatIsNoNoteIdEndsTheRunInTheDefaultReport)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // A value that would lead out of the report folder if it named the file.
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"title"_s, u"--demo-entry-id"_s, u"/../../x"_s}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-title.txt"_s, endsTheTitleRun, 60000);
    const QStringList lines = reportLines(launch, u"entry-title.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    // The refusal is the entire report: no entry line comes before it, and the file keeps the name
    // without an id.
    EXPECT_EQ(lines, QStringList{u"FAIL \u2014 the value after --demo-entry-id is not a note id"_s});
    EXPECT_EQ(QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files), QStringList{u"entry-title.txt"_s});
    EXPECT_FALSE(QFile::exists(launch.homeFile(u"x"_s)));
}

// The report is named from the id's first eight digits in lower case: ABCDEF12-1111-... gives
// entry-title-abcdef12.txt. It is written although no note could be read.
TEST(TitleDemoRunTest, ANoteIdWithNobodySignedInSaysSoInItsOwnLowerCaseReport)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"title"_s, u"--demo-entry-id"_s,
                              u"ABCDEF12-1111-4111-8111-111111111111"_s}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-title-abcdef12.txt"_s, endsTheTitleRun, 120000);
    const QStringList lines = reportLines(launch, u"entry-title-abcdef12.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_EQ(lines, QStringList{u"FAILED \u2014 not signed in"_s});
    EXPECT_EQ(QDir(launch.dataFolder() + u"/snapshots"_s).entryList(QDir::Files), QStringList{u"entry-title-abcdef12.txt"_s});
}

TEST(TitleDemoRunTest, ARealNoteIsReadOnceAndItsEditsStayInMemory)
{
    const QString userId = u"9b2c1f00-0000-4000-8000-000000000001"_s;
    const QString noteId = u"abcdef12-1111-4111-8111-111111111111"_s;
    // Declared before the launch, so the backend is destroyed after it and is there for as long as
    // the app may call.
    BackendDouble backend;
    const nlohmann::ordered_json user{{"id", userId.toStdString()}, {"email", "greta@example.org"}, {"aud", "authenticated"}};
    const nlohmann::ordered_json note{{"id", noteId.toStdString()},
                                      {"user_id", userId.toStdString()},
                                      {"title", "Harbour offer follow-ups"},
                                      {"timestamp", "2026-01-05T09:00:00Z"},
                                      {"created_at", "2026-01-05T09:00:00Z"},
                                      {"updated_at", "2026-01-05T09:00:00Z"},
                                      {"raw_content", "Notes from Tuesday's call with the harbour group."},
                                      {"all_raw_content", {"Notes from Tuesday's call with the harbour group."}},
                                      {"generated_tasks", nlohmann::ordered_json::array()},
                                      {"processing_status", "completed"},
                                      {"source_type", "text"}};
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, user));
    // A request that accepts PostgREST's single-object type gets the bare note, others an array
    // holding it. The note is captured by value, so the handler does not depend on the local
    // variable.
    backend.on("GET", "/rest/v1/journal_entries", [note](const RecordedRequest &request) {
        if (request.header("Accept").contains("vnd.pgrst.object"))
            return ScriptedReply::json(200, note);
        return ScriptedReply::json(200, nlohmann::ordered_json::array({note}));
    });
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // The session's user id equals the note's user_id, which is what the report's ownedByMe=true
    // rests on. It is set up before start, so the app finds it when it launches.
    launch.useBackend(backend.url(), storedSession("9b2c1f00-0000-4000-8000-000000000001", "greta@example.org"));
    ASSERT_TRUE(launch.start({u"--demo-entry-page"_s, u"title"_s, u"--demo-entry-id"_s, noteId.toUpper()}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"entry-title-abcdef12.txt"_s, endsTheTitleRun);
    const QStringList lines = reportLines(launch, u"entry-title-abcdef12.txt"_s);
    launch.stop();
    ASSERT_TRUE(ended) << launch.output().toStdString();
    EXPECT_EQ(lines.first(), u"entry source=text status=completed hasTitle=true ownedByMe=true inMemory=false"_s);
    EXPECT_EQ(titleFailLines(lines), QStringList()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), titleVerdict);
    // The fictional note is long enough to wrap; for a real one the report must leave that check
    // out rather than fail it.
    EXPECT_FALSE(lines.join(u'\n').contains(u"a long title wraps"_s)) << "a real note's title may be short";
    // A GET passes at once, and other methods pass when they go elsewhere: a POST under /auth/v1
    // is fine, a PATCH on /rest/v1/journal_entries fails.
    for (const RecordedRequest &request : backend.requests())
        EXPECT_TRUE(request.method == "GET" || !request.path.startsWith("/rest/v1/journal_"))
            << "the backend copy is never written: " << request.method.toStdString() << ' ' << request.path.toStdString();
    EXPECT_TRUE(QFile::exists(launch.snapshot(u"entry-title-abcdef12.png"_s)));
}

} // namespace
} // namespace quorvel::test
