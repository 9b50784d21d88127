// A measurement, run by hand (--gtest_also_run_disabled_tests): the launched app under openbox, signed in to an
// account of 4,531 notes in 50 projects of 10 folders with 10,000 links, flies to the fullest project and back
// through the flight probe while the scene graph reports each frame; prints the longest gap between frames.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "DodorAccountBackend.h"
#include "StoredSession.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;

TEST(DodorMapLargeAccountUnderXvfbTest, DISABLED_LongestFrameGapWhileCentring)
{
    BackendDouble backend;
    quorvel::test::dodor_account::serveLarge(backend, 50, 10, 4531, 10000);
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("1920x1080x24"));
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession("4f1c2d3e-0000-4000-8000-0000000b16a0"));
    launch.setEnvironment(QStringLiteral("QSG_RENDER_TIMING"), QStringLiteral("1"));
    launch.setEnvironment(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-dodor"), QStringLiteral("--probe-dodor-flight")}))
        << launch.problem().toStdString();
    ASSERT_TRUE(launch.waitForQuit(300000)) << launch.output().toStdString();

    // The frames from the first centring to the report.
    const QString output = launch.output();
    const qsizetype from = output.indexOf(QStringLiteral("[dodor-flight-probe] centring"));
    ASSERT_GE(from, 0) << output.right(4000).toStdString();
    // The threaded render loop logs the time between two frames it starts, and the UI thread's share of each.
    static const QRegularExpression gap(QStringLiteral("elapsed since last call: (\\d+) ms"));
    static const QRegularExpression polish(QStringLiteral("polish=(\\d+) ms"));
    const QString flight = output.mid(from);
    int longest = 0;
    int frames = 0;
    for (auto match = gap.globalMatch(flight); match.hasNext();) {
        longest = std::max(longest, match.next().captured(1).toInt());
        ++frames;
    }
    int longestPolish = 0;
    for (auto match = polish.globalMatch(flight); match.hasNext();)
        longestPolish = std::max(longestPolish, match.next().captured(1).toInt());
    std::printf("frames while centring: %d, longest gap between frames: %d ms, longest UI-thread polish: %d ms\n",
                frames, longest, longestPolish);
    // The probe samples every 50 ms on the UI thread: a longer step between samples is time the thread was held.
    const QString report = AppLaunch::contents(launch.snapshot(QStringLiteral("dodor-flight.txt")));
    static const QRegularExpression sample(QStringLiteral("^\\s*(\\d+) ms  scale"), QRegularExpression::MultilineOption);
    int previous = -1;
    int longestStep = 0;
    for (auto match = sample.globalMatch(report); match.hasNext();) {
        const int ms = match.next().captured(1).toInt();
        if (previous >= 0)
            longestStep = std::max(longestStep, ms - previous);
        previous = ms;
    }
    std::printf("longest step between the probe's 50 ms samples during the first flight: %d ms\n%s\n", longestStep,
                qPrintable(report.section(u'\n', 0, 2)));
    EXPECT_GT(frames, 0) << output.right(4000).toStdString();
}

// The four actions a user takes on the map (a project, one of its records, Escape back, the whole dodor), each
// given 1.5 s: the longest time the UI thread was held and the longest gap between the frames the window swapped.
TEST(DodorMapLargeAccountUnderXvfbTest, DISABLED_LongestFrameGapOverTheFourActions)
{
    BackendDouble backend;
    quorvel::test::dodor_account::serveLarge(backend, 50, 10, 4531, 10000);
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("1920x1080x24"));
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession("4f1c2d3e-0000-4000-8000-0000000b16a0"));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-dodor"), QStringLiteral("--probe-dodor-actions")}))
        << launch.problem().toStdString();
    ASSERT_TRUE(launch.waitForQuit(300000)) << launch.output().toStdString();

    const QString report = AppLaunch::contents(launch.snapshot(QStringLiteral("dodor-actions.txt")));
    std::printf("%s\n", qPrintable(report));
    EXPECT_TRUE(report.contains(QStringLiteral("PASS"))) << launch.output().right(4000).toStdString();
}

// While the project boards arrive, three at a time: a project centred and the whole dodor again in turn, 0.7 s
// each, with the same two figures per action.
TEST(DodorMapLargeAccountUnderXvfbTest, DISABLED_LongestFrameGapWhileTheBoardsLoad)
{
    BackendDouble backend;
    quorvel::test::dodor_account::serveLarge(backend, 50, 10, 4531, 10000);
    AppLaunch launch(AppLaunch::Display::WindowManaged, QStringLiteral("1920x1080x24"));
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    launch.useBackend(backend.url(), quorvel::test::storedSession("4f1c2d3e-0000-4000-8000-0000000b16a0"));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-dodor"), QStringLiteral("--probe-dodor-loading")}))
        << launch.problem().toStdString();
    ASSERT_TRUE(launch.waitForQuit(300000)) << launch.output().toStdString();

    const QString report = AppLaunch::contents(launch.snapshot(QStringLiteral("dodor-loading.txt")));
    std::printf("%s\n", qPrintable(report));
    EXPECT_TRUE(report.contains(QStringLiteral("PASS"))) << launch.output().right(4000).toStdString();
}
