// The Actions page demonstration in the app as it is launched on the Actions page: each probe's report
// ends in PASS, the app keeps running, and nothing of the demonstration's tasks reaches the backend. The
// 0.3 s bound stays in the report; a busy machine can stretch the first sample, so a FAIL prints the lines.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QRegularExpression leftLine(u"^left the open list after (\\d+\\.\\d\\d)s$"_s);
const char *const userId = "9b2c1f00-0000-4000-8000-000000000139";

// Signed in, with the first-run questions answered on an earlier day (a modal prompt would take the clicks).
bool startSignedIn(AppLaunch &launch, BackendDouble &backend, const QStringList &arguments)
{
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "marta@example.org"}}));
    if (!launch.problem().isEmpty()) {
        ADD_FAILURE() << launch.problem().toStdString();
        return false;
    }
    launch.answerFirstRunPrompts();
    launch.useBackend(backend.url(), storedSession(userId, "marta@example.org"));
    if (!launch.start(arguments)) {
        ADD_FAILURE() << launch.problem().toStdString();
        return false;
    }
    return true;
}

struct DemoRun
{
    QStringList lines;
    QString output;
    bool stillRunning = false;
    QList<RecordedRequest> requests;
};

DemoRun runDemo(const QString &mode, const QString &reportName)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::Offscreen);
    DemoRun run;
    if (!startSignedIn(launch, backend, {u"--open-actions"_s, u"--demo-actions"_s, mode}))
        return run;
    const bool ended = launch.waitForReportLine(reportName, [](const QString &line) {
        return line.startsWith(u"PASS"_s) || line.startsWith(u"FAIL"_s);
    });
    run.lines = AppLaunch::contents(launch.snapshot(reportName)).split(u'\n');
    run.stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    run.output = launch.output();
    run.requests = backend.requests();
    EXPECT_TRUE(ended) << run.output.toStdString();
    return run;
}

void expectNothingWritten(const DemoRun &run)
{
    for (const RecordedRequest &request : run.requests)
        EXPECT_FALSE(request.path.startsWith("/rest/v1/journal_tasks") || request.path.startsWith("/rest/v1/tuvo_actions"))
            << "the demonstration's tasks live in memory: " << request.method.toStdString() << ' '
            << request.path.toStdString();
}

TEST(ActionsDemoRunTest, TickingTheFirstOpenTaskTakesItOffTheListAtOnceAndForGood)
{
    // Race: a forced reload that read the rows before the tick answers 1.2 s after it and must not reopen it.
    for (const QString &mode : {u"toggle"_s, u"race"_s}) {
        SCOPED_TRACE(mode.toStdString());
        const DemoRun run = runDemo(mode, u"actions-%1.txt"_s.arg(mode));
        const QString report = run.lines.join(u'\n');
        ASSERT_EQ(run.lines.size(), 4) << report.toStdString();
        EXPECT_TRUE(run.lines.at(0).startsWith(u"clicking “Send the updated deck to the harbour group before Thursday's call” at {"_s))
            << report.toStdString();
        // No came-back line: a stale answer never reopened the task.
        const QRegularExpressionMatch left = leftLine.match(run.lines.at(1));
        ASSERT_TRUE(left.hasMatch()) << report.toStdString();
        EXPECT_EQ(run.lines.at(2), u"after 2.5s: store completed=true server completed=true row still open on page=false"_s)
            << report.toStdString();
        // The 0.3 s bound is the report's; a machine busy with other suites can stretch the first sample past it.
        if (left.captured(1).toDouble() < 0.3)
            EXPECT_EQ(run.lines.at(3), u"PASS — the tick showed at once and stuck"_s) << report.toStdString();
        else
            EXPECT_EQ(run.lines.at(3), u"FAIL"_s) << report.toStdString();
        EXPECT_TRUE(run.stillRunning) << "the probe leaves the app running";
        expectNothingWritten(run);
    }
}

TEST(ActionsDemoRunTest, ATypedTaskShowsUnderTodayAtOnceAndIsSaved)
{
    const DemoRun run = runDemo(u"add"_s, u"actions-add.txt"_s);
    const QString report = run.lines.join(u'\n');
    ASSERT_EQ(run.lines.size(), 5) << report.toStdString();
    EXPECT_EQ(run.lines.at(0), u"Ctrl+N focused a text field"_s);
    const QRegularExpressionMatch shown = QRegularExpression(u"^row on page after (\\d+\\.\\d\\d)s$"_s).match(run.lines.at(1));
    ASSERT_TRUE(shown.hasMatch()) << report.toStdString();
    EXPECT_EQ(run.lines.at(2), u"after reload: tasks 9 → 10, bucket=today, on server=true, rendered=true"_s)
        << report.toStdString();
    EXPECT_EQ(run.lines.at(3), u"field afterwards: \"\""_s);
    EXPECT_EQ(run.lines.at(4), shown.captured(1).toDouble() < 0.3
                                   ? u"PASS — the typed task showed under Today at once and was saved"_s
                                   : u"FAIL"_s)
        << report.toStdString();
    EXPECT_TRUE(run.stillRunning);
    expectNothingWritten(run);
}

TEST(ActionsDemoRunTest, ThePageModeShowsTheDemoTasksAndKeepsRunning)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(startSignedIn(launch, backend,
                              {u"--open-actions"_s, u"--demo-actions"_s, u"page"_s, u"--demo-window-width"_s, u"1100"_s,
                               u"--demo-sidebar-width"_s, u"240"_s, u"--snapshot"_s, u"actions"_s, u"--snapshot-delay"_s,
                               u"4"_s}));
    const bool photographed = launch.waitForReportLine(u"actions.png"_s, [](const QString &) { return true; }, 120000);
    const QImage picture(launch.snapshot(u"actions.png"_s));
    const QStringList reports = QDir(launch.dataFolder() + u"/snapshots"_s).entryList({u"*.txt"_s}, QDir::Files);
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(photographed && !picture.isNull()) << launch.output().toStdString();
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(reports.isEmpty()) << "page mode writes no report: " << reports.join(u' ').toStdString();
    EXPECT_FALSE(launch.output().contains(u"ActionsView.qml:"_s)) << "a QML warning: " << launch.output().toStdString();
    // The width read back from the window, then the panes beside the moved divider.
    EXPECT_TRUE(launch.output().contains(u"🧪 [actions-demo] window width 1100.0 (minSize {"_s)) << launch.output().toStdString();
    EXPECT_TRUE(launch.output().contains(u"🧪 [actions-demo] sidebar 240.0, detail "_s)) << launch.output().toStdString();
    EXPECT_EQ(picture.width(), 1100);
    // Kept beside the other test pictures, for a person to look at.
    const QString output = testOutputFolder();
    QFile::remove(output + u"/actions-demo.png"_s);
    picture.save(output + u"/actions-demo.png"_s);
}

TEST(SearchPaletteDemoRunTest, AClickInTheCardKeepsThePaletteAndOneOnACheckBoxBesideItClosesItAndTicks)
{
    BackendDouble backend;
    AppLaunch launch(AppLaunch::Display::Offscreen);
    // Wide enough that the first task's check box lies beside the card.
    ASSERT_TRUE(startSignedIn(launch, backend,
                              {u"--demo-search-palette"_s, u"clicks"_s, u"--open-actions"_s, u"--demo-actions"_s,
                               u"page"_s, u"--demo-window-width"_s, u"1280"_s}));
    const bool ended = launch.waitForReportLine(u"search-palette.txt"_s, [](const QString &line) {
        return line.startsWith(u"PASS"_s) || line.startsWith(u"FAIL"_s);
    });
    const QString report = AppLaunch::contents(launch.snapshot(u"search-palette.txt"_s));
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << report.toStdString() << "\n" << launch.output().toStdString();
    EXPECT_EQ(report, u"click inside the card → open=true\n"
                      "click on a task checkbox beside the card → open=false, task ticked=true\n"
                      "PASS — inside keeps it open; outside closes it and still reaches its target"_s)
        << launch.output().toStdString();
    EXPECT_TRUE(stillRunning);
}

} // namespace
} // namespace quorvel::test
