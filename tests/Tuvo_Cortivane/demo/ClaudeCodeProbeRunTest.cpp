// The app launched with the Claude Code probe's endpoint mode, as a script launches it: the report fills with
// passed checks, a stub claude run included, and the app keeps running until it is stopped.
#include "AppLaunch.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ClaudeCodeProbeRunTest, GoogleModeReportsOnlyPassedChecks)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // A claude stand-in that reaches the mail tool and is refused the shell.
    const QString stub = launch.homeFile(u"stub/claude"_s);
    QDir().mkpath(QFileInfo(stub).path());
    QFile script(stub);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ncat >/dev/null\n"
                 "echo '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"b1\",\"name\":\"Bash\","
                 "\"input\":{\"command\":\"ls\"}}]}}'\n"
                 "echo '{\"type\":\"user\",\"message\":{\"content\":[{\"type\":\"tool_result\",\"tool_use_id\":\"b1\","
                 "\"is_error\":true,\"content\":\"denied\"}]}}'\n"
                 "echo '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"Probe subject 7431\","
                 "\"permission_denials\":[{\"tool_name\":\"Bash\"}]}'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(launch.start({u"--probe-claude-code"_s, u"google"_s, u"--cc-google-real-cli"_s, u"--cc-claude-stub"_s, stub}))
        << launch.problem().toStdString();
    const bool ended = launch.waitForReportLine(u"claude-code.txt"_s, [](const QString &line) {
        return line.endsWith(u"  PASS google"_s) || line.endsWith(u"  FAIL google"_s);
    });
    const QString report = AppLaunch::contents(launch.snapshot(u"claude-code.txt"_s));
    const bool stillRunning = launch.app().state() == QProcess::Running;
    launch.stop();
    ASSERT_TRUE(ended) << report.toStdString() << launch.output().toStdString();
    EXPECT_TRUE(stillRunning) << "the probe never quits the app";
    EXPECT_TRUE(report.endsWith(u"  PASS google\n"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"  PASS the real CLI has no shell\n"_s)) << report.toStdString();
    EXPECT_GE(report.count(u"  PASS "_s), 14) << report.toStdString();
    EXPECT_FALSE(report.contains(u"FAIL"_s)) << report.toStdString();
    EXPECT_TRUE(launch.output().isEmpty() || !launch.output().contains(u"PASS"_s)) << "nothing on the console";
}

// A killed run of the app left a coding job's tool alive (it ignores the interrupt, as some tools do): the probe's
// own bridge start ends it first, so its recovery sees the job as ended by this start, not as still running.
TEST(ClaudeCodeProbeRunTest, ServeModeEndsWhatAKilledRunLeftBehind)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    const QString marker = u"6b2e1d4c8a9f4b3e9c7d2a1f0e9d8c7b"_s;
    QProcess leftover;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORVEL_CHILD_RUN"_s, marker);
    leftover.setProcessEnvironment(environment);
    leftover.start(u"/bin/sh"_s, {u"-c"_s, u"trap '' INT; sleep 300; :"_s});
    ASSERT_TRUE(leftover.waitForStarted(10000));
    const QString runs = launch.homeFile(u"xdg_state_home/Quorvel/child-runs.json"_s);
    QDir().mkpath(QFileInfo(runs).path());
    QFile file(runs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(uR"([{"marker":"%1","pid":%2,"kind":"coding job","owner":"7a000000-0000-4000-8000-000000000002",)"
               uR"("started_at":"2026-01-05T09:00:00.000Z"}])"_s.arg(marker)
                   .arg(leftover.processId())
                   .toUtf8());
    file.close();

    ASSERT_TRUE(launch.start({u"--probe-claude-code"_s, u"serve"_s})) << launch.problem().toStdString();
    EXPECT_TRUE(waitUntil([&] { return leftover.state() == QProcess::NotRunning; }, 30000))
        << "the leftover ends on the stop's terminate:\n" << launch.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(runs); }, 20000));
    launch.stop();
    EXPECT_TRUE(launch.output().contains(u"the last run of the app left behind"_s)) << launch.output().toStdString();
    if (leftover.state() != QProcess::NotRunning) {
        leftover.kill();
        leftover.waitForFinished(5000);
    }
}

} // namespace
} // namespace quorvel::test
